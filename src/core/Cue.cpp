/*
 * Keeps a cue's trim points inside its file, once on construction and again on each read, because
 * the fields are public and can change afterwards. The effective duration and the trim test both
 * build on the normalized points.
 */
#include "Cue.h"

#include <algorithm>

namespace quorvel {

namespace {
constexpr double trimTolerance = 0.0005;
}

Cue::Cue(QUuid id_, QString name_, QString fileName_, double duration_, QString notes_, QString colorHex_, double volume_,
         bool volumeLocked_, QString outputChannels_, double trimStart_, std::optional<double> trimEnd_)
    : id(id_)
    , name(std::move(name_))
    , fileName(std::move(fileName_))
    , duration(duration_)
    , notes(std::move(notes_))
    , colorHex(std::move(colorHex_))
    , volume(volume_)
    , volumeLocked(volumeLocked_)
    , outputChannels(std::move(outputChannels_))
{
    const double d = std::max(duration_, 0.0);
    trimStart = std::min(std::max(trimStart_, 0.0), d);
    // With duration 10 and start 2, a missing end becomes 10 and an end of 1 is raised to 2.
    trimEnd = std::min(d, std::max(trimStart, trimEnd_.value_or(duration_)));
}

double Cue::normalizedTrimStart() const
{
    const double d = std::max(duration, 0.0);
    return std::min(std::max(trimStart, 0.0), d);
}

double Cue::normalizedTrimEnd() const
{
    const double d = std::max(duration, 0.0);
    const double end = trimEnd > 0 ? trimEnd : duration;
    return std::min(std::max(end, normalizedTrimStart()), d);
}

double Cue::effectiveDuration() const
{
    return std::max(normalizedTrimEnd() - normalizedTrimStart(), 0.0);
}

bool Cue::hasTrim() const
{
    // The tolerance keeps rounding residue from counting as a trim: with duration 10, an end of
    // 9.9997 is no trim.
    return normalizedTrimStart() > trimTolerance || normalizedTrimEnd() < duration - trimTolerance;
}

} // namespace quorvel
