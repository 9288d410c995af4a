#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace quorvel::ui {

// The text of a fade-time field: one fractional digit in the locale, and what typed text means.
namespace FadeTimeText {

QString format(double seconds, const QLocale& locale = QLocale());
// The number typed, in the locale or with a plain "." decimal point, a typographic minus sign
// accepted; none for text that is not a number.
std::optional<double> parse(const QString& text, const QLocale& locale = QLocale());

} // namespace FadeTimeText

} // namespace quorvel::ui
