#include "RepeatModeValue.h"

#include "CueProjectStore.h"

namespace quorvel {

RepeatModeValue::RepeatModeValue(CueProjectStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_seenMode(mode())
    , m_seenLocked(isLocked())
{
    connect(&m_store, &CueProjectStore::projectChanged, this, &RepeatModeValue::followProject);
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

void RepeatModeValue::followProject()
{
    const RepeatMode current = mode();
    const bool locked = isLocked();
    const bool modeMoved = current != m_seenMode;
    const bool lockMoved = locked != m_seenLocked;
    m_seenMode = current;
    m_seenLocked = locked;
    if (modeMoved)
        emit modeChanged();
    if (lockMoved)
        emit lockedChanged();
}

} // namespace quorvel
