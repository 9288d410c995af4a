/*
 * Converts one part of a time between a number and the text of its field.
 */
#include "TrimTimeComponentFormatStyle.h"

#include <cmath>

namespace quorvel::ui {

QString TrimTimeComponentFormatStyle::format(double value) const
{
    const double x = std::isfinite(value) && value >= 0 ? value : 0.0;
    return m_includesFraction ? QString::asprintf("%05.2f", x) : QString::asprintf("%02.0f", x);
}

std::optional<double> TrimTimeComponentFormatStyle::parse(const QString& text) const
{
    QString cleaned = text.trimmed();
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace quorvel::ui
