/*
 * Answers each update with the move the current screen has not yet had, keeping one flag per
 * screen until startAfresh clears both.
 */
#include "ProjectWindowFrameRule.h"

namespace quorvel::ui {

ProjectWindowFrameRule::Action ProjectWindowFrameRule::update(bool isProjectOpen)
{
    bool& done = isProjectOpen ? m_expandedProjectWindow : m_centredStartWindow;
    if (done)
        return Action::none;
    done = true;
    return isProjectOpen ? Action::expand : Action::centre;
}

void ProjectWindowFrameRule::startAfresh()
{
    m_centredStartWindow = false;
    m_expandedProjectWindow = false;
}

} // namespace quorvel::ui
