/*
 * Holds the trim editor's values in hundredths of a second and keeps them in range. Loading fills
 * START, END and the preview position, which can then be edited freely; the clamping methods
 * correct them only when called, and appliedTrim returns a valid pair without changing the draft.
 */
#include "TrimDraft.h"

#include "TrimTime.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

using TrimTime::minimumKeptLength;
using TrimTime::roundedToHundredths;

TrimDraft::TrimDraft(double initialZoom)
    : m_zoom(minimumZoom)
{
    setZoom(initialZoom);
}

void TrimDraft::setZoom(double zoom)
{
    // NaN would pass through std::clamp, so any non-finite zoom, infinity included, becomes the
    // minimum.
    m_zoom = std::isfinite(zoom) ? std::clamp(zoom, minimumZoom, maximumZoom) : minimumZoom;
}

void TrimDraft::loadDraft(const Cue& cue)
{
    // Loading the same cue again must not overwrite unapplied edits.
    if (m_loadedCueID == cue.id)
        return;
    m_loadedCueID = cue.id;
    trimStart = roundedToHundredths(cue.normalizedTrimStart());
    trimEnd = roundedToHundredths(cue.normalizedTrimEnd());
    previewPosition = trimStart;
}

void TrimDraft::normalizePreviewPosition()
{
    const double latest = std::max(trimStart, roundedToHundredths(trimEnd - minimumKeptLength));
    previewPosition = std::min(latest, std::max(trimStart, roundedToHundredths(previewPosition)));
}

double TrimDraft::previewSeekTarget(double currentTime) const
{
    // Falls back to START when END is too close or before it, because std::clamp needs its lower
    // bound no higher than its upper.
    const double latest = std::max(trimStart, roundedToHundredths(trimEnd - minimumKeptLength));
    return std::clamp(roundedToHundredths(currentTime), trimStart, latest);
}

bool TrimDraft::canPreview() const
{
    // Compared in hundredths: the difference of two such times carries rounding noise.
    return std::llround(trimEnd * 100) - std::llround(previewPosition * 100) >= 1;
}

bool TrimDraft::canApply() const
{
    return std::llround(trimEnd * 100) - std::llround(trimStart * 100) >= 1;
}

void TrimDraft::reset(double duration)
{
    // The loaded cue ID stays, so a later loadDraft for this cue keeps these values.
    trimStart = 0;
    trimEnd = duration;
    previewPosition = 0;
}

std::pair<double, double> TrimDraft::appliedTrim(double duration) const
{
    // With a duration of 10, START 12 and END 3 become 9.99 and 10. A file shorter than the
    // minimum length starts at 0.
    const double latestStart = duration - minimumKeptLength;
    const double start = roundedToHundredths(latestStart >= 0 ? std::min(latestStart, std::max(trimStart, 0.0)) : 0.0);
    const double end = roundedToHundredths(std::min(duration, std::max(trimEnd, start + minimumKeptLength)));
    return {start, end};
}

} // namespace quorvel::ui
