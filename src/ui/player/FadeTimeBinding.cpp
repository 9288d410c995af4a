/*
 * Reads and writes one of three project fields, picked by a kind, while the value itself stays in
 * the store. Reading caps the result without touching the project; writing goes through the
 * store's editProject() under a key of that field.
 */
#include "FadeTimeBinding.h"

#include "CueProjectStore.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

// The writable counterpart of storedValue(). Both must map a kind to the same field, or setValue()
// would compare one fade time and write another.
double& field(CueProject& project, FadeTimeBinding::Kind kind)
{
    switch (kind) {
    case FadeTimeBinding::Kind::fadeIn:
        return project.fadeInDuration;
    case FadeTimeBinding::Kind::crossfade:
        return project.crossfadeDuration;
    case FadeTimeBinding::Kind::fadeOut:
        break;
    }
    return project.fadeOutDuration;
}

} // namespace

FadeTimeBinding::FadeTimeBinding(CueProjectStore& store, Kind kind)
    : m_store(store)
    , m_kind(kind)
{
}

QString FadeTimeBinding::coalescingKey() const
{
    switch (m_kind) {
    case Kind::fadeIn:
        return QStringLiteral("project.fadeInDuration");
    case Kind::crossfade:
        return QStringLiteral("project.crossfadeDuration");
    case Kind::fadeOut:
        break;
    }
    return QStringLiteral("project.fadeOutDuration");
}

double FadeTimeBinding::storedValue(const CueProject& project, Kind kind)
{
    switch (kind) {
    case Kind::fadeIn:
        return project.fadeInDuration;
    case Kind::crossfade:
        return project.crossfadeDuration;
    case Kind::fadeOut:
        break;
    }
    return project.fadeOutDuration;
}

double FadeTimeBinding::value() const
{
    return std::min(storedValue(m_store.project(), m_kind), longest);
}

void FadeTimeBinding::setValue(double value)
{
    // Infinity is dropped here too, not clamped to 20.
    if (!std::isfinite(value))
        return;
    const double clamped = std::clamp(value, 0.0, longest);
    // Compared with the uncapped value: for a stored 25, value() gives 20, yet setValue(20) still
    // writes 20.
    if (clamped == storedValue(m_store.project(), m_kind))
        return;
    m_store.editProject(coalescingKey(), [this, clamped](CueProject& project) { field(project, m_kind) = clamped; });
}

} // namespace quorvel::ui
