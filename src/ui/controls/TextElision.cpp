#include "TextElision.h"

#include <QFontMetricsF>

namespace quorvel::ui {

namespace {

// Layout arithmetic (sums of rounded margins, scaled boxes) can land a hair under the advance it
// was measured from; a thousandth of a pixel is no visible overflow.
constexpr double fitTolerance = 1e-3;

} // namespace

bool TextElision::fits(const QFontMetricsF& metrics, const QString& text, double width)
{
    return fits(metrics.horizontalAdvance(text), width);
}

bool TextElision::fits(double advance, double width)
{
    return advance <= width + fitTolerance;
}

QString TextElision::elided(const QFontMetricsF& metrics, const QString& text, double width)
{
    if (fits(metrics, text, width))
        return text;
    return metrics.elidedText(text, Qt::ElideRight, width);
}

} // namespace quorvel::ui
