#pragma once

#include <QString>

namespace quorvel::ui {

// Times of the trim editor: every boundary is held to the nearest hundredth of a second and the
// kept part is never shorter than one hundredth.
namespace TrimTime {

inline constexpr double minimumKeptLength = 0.01;

// `seconds` to the nearest 0.01.
double roundedToHundredths(double seconds);

} // namespace TrimTime

// "00:01:05" for a whole number of seconds (within 5 ms), else "00:01:05.25"; negative counts as 0.
QString trimHMSString(double seconds);

} // namespace quorvel::ui
