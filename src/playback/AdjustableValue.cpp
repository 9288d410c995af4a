/*
 * Reads and writes one number and its lock through member pointers into the store's project, so no
 * copy is kept here that could go stale. Writes are handed to the store's editProject. The signals
 * are emitted in followProject, when the store's notice arrives, not by the setters themselves.
 */
#include "AdjustableValue.h"

#include "CueProjectStore.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

AdjustableValue::AdjustableValue(CueProjectStore& store, const Definition& definition, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_definition(definition)
{
    connect(&m_store, &CueProjectStore::projectChangedIn, this, &AdjustableValue::followProject);
}

double AdjustableValue::storedValue() const
{
    return m_store.project().*m_definition.field;
}

double AdjustableValue::clamped(double value) const
{
    // NaN is caught first because std::clamp only compares, which is false for NaN, and would hand
    // it back unchanged.
    return std::isnan(value) ? m_definition.minimum : std::clamp(value, m_definition.minimum, m_definition.maximum);
}

std::optional<double> AdjustableValue::accepted(double value) const
{
    if (!std::isfinite(value) || value < m_definition.minimum)
        return std::nullopt;
    return std::min(value, m_definition.maximum);
}

bool AdjustableValue::set(double value)
{
    if (!std::isfinite(value) || isLocked())
        return false;
    const double target = clamped(value);
    // Compared with the raw stored value: if 1.5 is stored and the maximum is 1, set(1.5) still
    // records an edit to 1.
    if (target == storedValue())
        return true;
    m_store.editProject(m_definition.undoKey,
                        [this, target](CueProject& project) { project.*m_definition.field = target; });
    return true;
}

bool AdjustableValue::isLocked() const
{
    return m_store.project().workspaceState.*m_definition.lock;
}

void AdjustableValue::setLocked(bool locked)
{
    if (isLocked() == locked)
        return;
    m_store.editProject(std::nullopt,
                        [this, locked](CueProject& project) { project.workspaceState.*m_definition.lock = locked; });
}

void AdjustableValue::followProject(const ProjectChangeNotice& change)
{
    if (change.touches(m_definition.changedValue))
        emit valueChanged();
    if (change.touches(m_definition.changedLock))
        emit lockedChanged();
}

} // namespace quorvel
