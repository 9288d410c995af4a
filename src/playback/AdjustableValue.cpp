#include "AdjustableValue.h"

#include "CueProjectStore.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

AdjustableValue::AdjustableValue(CueProjectStore& store, const Definition& definition, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_definition(definition)
    , m_seenValue(storedValue())
    , m_seenLocked(isLocked())
{
    connect(&m_store, &CueProjectStore::projectChanged, this, &AdjustableValue::followProject);
}

double AdjustableValue::storedValue() const
{
    return m_store.project().*m_definition.field;
}

double AdjustableValue::clamped(double value) const
{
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

void AdjustableValue::followProject()
{
    const double value = storedValue();
    const bool locked = isLocked();
    const bool valueMoved = value != m_seenValue;
    const bool lockMoved = locked != m_seenLocked;
    m_seenValue = value;
    m_seenLocked = locked;
    if (valueMoved)
        emit valueChanged();
    if (lockMoved)
        emit lockedChanged();
}

} // namespace quorvel
