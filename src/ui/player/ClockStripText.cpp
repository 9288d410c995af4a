#include "ClockStripText.h"

namespace quorvel::ui::ClockStripText {

namespace {

// The locale's short time format with the seconds added after the minutes, joined by the same
// separator as hours and minutes ("H:mm" gives "H:mm:ss", "h:mm AP" gives "h:mm:ss AP"): the time
// as the locale writes it, to the second, without the time-zone name its long format carries.
QString timeFormatWithSeconds(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (format.contains(u's'))
        return format;
    const qsizetype minutes = format.indexOf(QStringLiteral("mm"));
    if (minutes < 0)
        return QStringLiteral("HH:mm:ss");
    qsizetype separatorStart = minutes;
    while (separatorStart > 0 && !QStringLiteral("hHm").contains(format[separatorStart - 1]))
        --separatorStart;
    QString separator = format.mid(separatorStart, minutes - separatorStart);
    if (separator.isEmpty())
        separator = QStringLiteral(":");
    format.insert(minutes + 2, separator + QStringLiteral("ss"));
    return format;
}

} // namespace

QString currentDateText(const QDate& date)
{
    const bool valid = date.isValid();
    return QStringLiteral("%1年  %2月  %3日")
        .arg(valid ? date.year() : 0)
        .arg(valid ? date.month() : 0)
        .arg(valid ? date.day() : 0);
}

QString currentTimeText(const QTime& time, const QLocale& locale)
{
    return locale.toString(time, timeFormatWithSeconds(locale));
}

} // namespace quorvel::ui::ClockStripText
