/*
 * Converts between seconds and the text of a number field. format() keeps one decimal, so 12.34
 * becomes "12.3" and parsing that does not give 12.34 back.
 */
#include "FadeTimeText.h"

namespace quorvel::ui::FadeTimeText {

QString format(double seconds, const QLocale& locale)
{
    return locale.toString(seconds, 'f', 1);
}

std::optional<double> parse(const QString& text, const QLocale& locale)
{
    QString typed = text.trimmed();
    typed.replace(QChar(0x2212), QLatin1Char('-'));
    if (typed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The locale's reading wins; the C locale is tried only when it fails.
    double value = locale.toDouble(typed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(typed, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace quorvel::ui::FadeTimeText
