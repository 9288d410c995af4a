/*
 * Fits a list of peaks to a given number of points, taking maxima when it shrinks the list and
 * interpolating when it stretches it.
 */
#include "WaveformDisplaySampler.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

QList<float> WaveformDisplaySampler::resample(const QList<float>& values, int targetCount)
{
    const qint64 n = values.size();
    const qint64 c = targetCount;
    if (n == 0 || c <= 0)
        return {};
    if (c == n)
        return values;

    QList<float> result;
    result.reserve(c);
    if (c < n) {
        for (qint64 i = 0; i < c; ++i) {
            // Ten values for four points give the parts 0-2, 2-5, 5-7 and 7-10, ends excluded:
            // they meet without gaps or overlap.
            const qint64 lo = n * i / c;
            const qint64 hi = std::min(n, std::max(n * (i + 1) / c, lo + 1));
            float peak = 0.0f;
            if (lo < hi)
                peak = *std::max_element(values.begin() + lo, values.begin() + hi);
            result.append(peak);
        }
        return result;
    }
    if (n == 1)
        return QList<float>(c, values.front());

    for (qint64 i = 0; i < c; ++i) {
        // Three values on five points step by 0.5, so the first and last points fall exactly on
        // the first and last values. There k + 1 would pass the end, hence the limit on k2.
        const double x = double(n - 1) * double(i) / double(c - 1);
        const qint64 k = qint64(std::floor(x));
        const qint64 k2 = std::min(n - 1, k + 1);
        result.append(float(values[k] + (values[k2] - values[k]) * (x - double(k))));
    }
    return result;
}

} // namespace quorvel
