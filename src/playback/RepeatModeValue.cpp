/*
 * Reads and writes the repeat mode and its lock directly in the project, keeping no copy. The
 * setters only edit the store; its change notice comes back through followProject, which emits the
 * signals, so edits made elsewhere reach listeners by the same path.
 */
#include "RepeatModeValue.h"

#include "CueProjectStore.h"

namespace quorvel {

RepeatModeValue::RepeatModeValue(CueProjectStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
    connect(&m_store, &CueProjectStore::projectChangedIn, this, &RepeatModeValue::followProject);
}

RepeatMode RepeatModeValue::mode() const
{
    return repeatModeFromRawValue(m_store.project().repeatMode).value_or(RepeatMode::off);
}

bool RepeatModeValue::set(RepeatMode mode)
{
    if (isLocked())
        return false;
    const QString raw = repeatModeRawValue(mode);
    // Compared as text, not as mode: an unknown stored string reads as off, yet setting off still
    // replaces it and records an edit.
    if (m_store.project().repeatMode == raw)
        return true;
    m_store.editProject(std::nullopt, [&raw](CueProject& project) { project.repeatMode = raw; });
    return true;
}

bool RepeatModeValue::isLocked() const
{
    return m_store.project().workspaceState.repeatLocked;
}

void RepeatModeValue::setLocked(bool locked)
{
    if (isLocked() == locked)
        return;
    m_store.editProject(std::nullopt, [locked](CueProject& project) { project.workspaceState.repeatLocked = locked; });
}

void RepeatModeValue::followProject(const ProjectChangeNotice& change)
{
    if (change.touches(ProjectChangeNotice::Value::repeatMode))
        emit modeChanged();
    if (change.touches(ProjectChangeNotice::Value::repeatLocked))
        emit lockedChanged();
}

} // namespace quorvel
