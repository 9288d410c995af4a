#pragma once

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>

namespace quorvel::ui {

// What the waveform view draws, in design units for a view of a given size: one vertical bar
// per value (a quarter as many bars as the view is wide, 60 to 600), the played part and the
// playhead, and how a click maps to a position in the cue.
namespace WaveformViewGeometry {

inline constexpr double height = 58;
inline constexpr double cornerRadius = 8;
inline constexpr double barWidth = 2;
inline constexpr double playheadWidth = 2;
// The row of short bars of a view with nothing to show.
inline constexpr int emptyBarCount = 60;
inline constexpr float emptyBarValue = 0.08f;

int barCount(double width);
// The samples resampled to the bar count, or the short bars when there are none.
QList<float> barValues(const QList<float>& samples, double width);
QList<QLineF> bars(const QList<float>& samples, const QSizeF& size);

QRectF playedRect(double progress, const QSizeF& size);
QRectF playheadRect(double progress, const QSizeF& size);

// The fraction of the width at x, not clamped (the player limits it); a view 1 wide or less
// counts as 1 wide.
double seekFraction(double x, double width);

} // namespace WaveformViewGeometry

} // namespace quorvel::ui
