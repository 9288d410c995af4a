#pragma once

#include "TrimMarker.h"

#include <optional>

namespace quorvel::ui {

// The times the trim waveform shows and edits (START, END, the preview position and the running
// preview's position) and how a pointer at x in a content `width` points wide moves them. START
// and END never cross and always keep 0.01 s between them.
class TrimWaveformMarkers {
public:
    double duration = 0;
    double trimStart = 0;
    double trimEnd = 0;
    double previewPosition = 0;
    // Present while a preview plays or is paused.
    std::optional<double> previewCurrentTime;

    // x of a time: its fraction of the duration (limited to 0…1) of the width.
    double xOfTime(double time, double width) const;
    // The time at x, to the nearest 0.01 s.
    double timeOfX(double x, double width) const;

    // The preview marker's time: the running preview's position, else the preview position,
    // inside the kept part.
    double previewDisplayTime() const;

    // The marker a drag starting at x picks: the nearer one, START on a tie.
    TrimMarker nearestMarker(double x, double width) const;
    void updateMarker(TrimMarker marker, double x, double width);
    // The preview position a drag of the preview marker to x sets: inside the kept part.
    double clampedPreviewTime(double x, double width) const;

    friend bool operator==(const TrimWaveformMarkers&, const TrimWaveformMarkers&) = default;
};

} // namespace quorvel::ui
