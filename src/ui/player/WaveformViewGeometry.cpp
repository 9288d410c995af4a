/*
 * Pure functions that turn samples and a view size into bar lines, played area and playhead, and
 * an x back into a fraction.
 */
#include "WaveformViewGeometry.h"

#include "WaveformDisplaySampler.h"

#include <algorithm>

namespace quorvel::ui::WaveformViewGeometry {

int barCount(double width)
{
    // A width of 400 gives 100 bars, while 200 would give 50 and is raised to 60.
    return std::clamp(int(width * 0.25), 60, 600);
}

QList<float> barValues(const QList<float>& samples, double width)
{
    QList<float> values = WaveformDisplaySampler::resample(samples, barCount(width));
    if (values.isEmpty())
        values = QList<float>(emptyBarCount, emptyBarValue);
    return values;
}

QList<QLineF> bars(const QList<float>& samples, const QSizeF& size)
{
    const QList<float> values = barValues(samples, size.width());
    const double w = size.width();
    const double h = size.height();
    // At least 1, so that a single value does not divide by zero and lands at x 0.
    const double last = std::max<qsizetype>(values.size(), 2) - 1;
    QList<QLineF> lines;
    lines.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double x = w * double(i) / last;
        // At a height of 58 a value of 0 gives a bar 8 long and 1 gives 46, leaving 6 free above
        // and below.
        const double length = (h - 20) * values[i] + 8;
        lines.append(QLineF(x, (h - length) / 2, x, (h + length) / 2));
    }
    return lines;
}

QRectF playedRect(double progress, const QSizeF& size)
{
    return QRectF(0, 0, size.width() * progress, size.height());
}

QRectF playheadRect(double progress, const QSizeF& size)
{
    return QRectF(size.width() * progress, 0, playheadWidth, size.height());
}

double seekFraction(double x, double width)
{
    return x / (width <= 1 ? 1.0 : width);
}

} // namespace quorvel::ui::WaveformViewGeometry
