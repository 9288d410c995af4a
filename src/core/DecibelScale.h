#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// Gains are linear amplitude factors (1.0 = 0 dB) in the document and the player, decibels on
// every control and meter. This is the one place that converts between them and knows the
// ranges: a cue's gain reaches +30 dB, the master 0 dB, and both faders end at −60 dB, which is
// stored as 0.001 rather than silence.
namespace DecibelScale {

// +30 dB, the largest cue gain.
constexpr double maximumCueVolume = 31.622776601683793;
constexpr double maximumCueDecibels = 30;
constexpr double maximumMasterDecibels = 0;
// The bottom of the gain controls and the factor it is stored as.
constexpr double minimumGainDecibels = -60;
constexpr double minimumGainFactor = 0.001;

// 20·log10(factor); −inf for 0, NaN for negative factors.
double decibels(double factor);
// 10^(decibels / 20).
double factor(double decibels);

// A cue's gain as its controls show it: −60 for a factor of 0 or less, else its decibels within
// −60…+30.
double cueGainDecibels(double volume);
// The factor a cue gain control stores: 0.001 at −60 dB or below, the factor of at most +30 dB
// above. The caller has rejected values that are not finite.
double cueVolume(double decibels);
// A typed cue gain made a setting: −60 at or below −60, else at most +30, rounded to 0.1 dB (half
// away from zero).
double roundedCueGainDecibels(double decibels);

// The master gain as the master fader shows it: −60 for a factor of 0 or less, else at least −60.
double masterGainDecibels(double masterVolume);
// The factor the master fader stores: 0.001 at −60 dB or below, the factor of at most 0 dB above.
double masterVolume(double decibels);

// A peak level in dBFS after a gain: `floor` when the level is at or below it or the gain is 0 or
// less, and never below `floor`.
float levelWithGain(float level, float gain, float floor);

// Typed decibels: white space around it is ignored, a decimal comma and the minus sign (U+2212)
// are read as "." and "-". None when it is no number or not finite.
std::optional<double> parseTyped(const QString& text);
// One decimal place with an ASCII minus: "-6.0", "0.0".
QString formatted(double decibels);

} // namespace DecibelScale

} // namespace quorvel
