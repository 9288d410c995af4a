#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace quorvel::ui::ClockStripText {

// Year, month and day without padding, "2026年  12月  15日" (two spaces after 年 and 月); 0 for
// each part of an invalid date.
QString currentDateText(const QDate& date);
// Hours, minutes and seconds as the locale writes a time, without a time-zone name.
QString currentTimeText(const QTime& time, const QLocale& locale = QLocale::system());

} // namespace quorvel::ui::ClockStripText
