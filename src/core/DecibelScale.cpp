/*
 * Converts between linear amplitude factors and decibels, and pins each control's range around
 * those two conversions. The gain functions turn a stored factor into what a fader shows and the
 * volume functions go back, with both directions meeting at −60 dB and 0.001.
 */
#include "DecibelScale.h"

#include <algorithm>
#include <cmath>

namespace quorvel::DecibelScale {

double decibels(double factor)
{
    return 20.0 * std::log10(factor);
}

double factor(double decibels)
{
    return std::pow(10.0, decibels / 20.0);
}

double cueGainDecibels(double volume)
{
    // The negated test also catches NaN, which volume <= 0 would let through to the clamp.
    if (!(volume > 0))
        return minimumGainDecibels;
    return std::clamp(decibels(volume), minimumGainDecibels, maximumCueDecibels);
}

double cueVolume(double value)
{
    if (value <= minimumGainDecibels)
        return minimumGainFactor;
    return factor(std::min(value, maximumCueDecibels));
}

double roundedCueGainDecibels(double value)
{
    if (value <= minimumGainDecibels)
        return minimumGainDecibels;
    // Scaling by ten keeps one decimal: −6.04 becomes −60.4, rounds to −60 and ends as −6.0.
    return std::round(std::min(value, maximumCueDecibels) * 10.0) / 10.0;
}

double masterGainDecibels(double masterVolume)
{
    if (!(masterVolume > 0))
        return minimumGainDecibels;
    return std::max(decibels(masterVolume), minimumGainDecibels);
}

double masterVolume(double value)
{
    if (value <= minimumGainDecibels)
        return minimumGainFactor;
    return factor(std::min(value, maximumMasterDecibels));
}

float levelWithGain(float level, float gain, float floor)
{
    if (level <= floor || gain <= 0)
        return floor;
    // A gain of 0.5 adds about −6.02 dB, so a level of −10 becomes −16.02.
    const float result = level + float(decibels(gain));
    return result <= floor ? floor : result;
}

std::optional<double> parseTyped(const QString& text)
{
    QString normalized = text.trimmed();
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    normalized.replace(QChar(0x2212), QLatin1Char('-'));
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString formatted(double decibels)
{
    return QString::asprintf("%.1f", decibels);
}

} // namespace quorvel::DecibelScale
