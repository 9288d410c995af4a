#pragma once

namespace quorvel::ui {

// When the project window moves or resizes by itself: the start screen is centred once and the
// workspace is expanded to the screen once; afterwards the operator's own size and place stay,
// whatever changes in the title. A window that starts afresh (its project was closed) may do
// each once more.
class ProjectWindowFrameRule {
public:
    enum class Action { none, centre, expand };

    Action update(bool isProjectOpen);
    void startAfresh();

private:
    bool m_centredStartWindow = false;
    bool m_expandedProjectWindow = false;
};

} // namespace quorvel::ui
