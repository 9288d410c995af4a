#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace quorvel::ui {

// The text colours of the clock window, in picker order. The raw value is what the user settings
// keep.
enum class FullscreenClockColor { white, red, blue, green, black };

namespace FullscreenClockColors {

// The user-settings key of the chosen colour and its value when nothing is stored.
inline const QString settingsKey = QStringLiteral("QuorvelPlayer.fullscreenClockColor");
inline const QString defaultRawValue = QStringLiteral("white");

inline constexpr std::array<FullscreenClockColor, 5> allCases{
    FullscreenClockColor::white, FullscreenClockColor::red, FullscreenClockColor::blue,
    FullscreenClockColor::green, FullscreenClockColor::black};

QString rawValue(FullscreenClockColor color);
// None for a string that names no colour (the stored value is kept as it is all the same).
std::optional<FullscreenClockColor> fromRawValue(const QString& rawValue);

QString pickerName(FullscreenClockColor color);
QColor textColor(FullscreenClockColor color);
// The ring around the picker button of the chosen colour.
QColor selectedRingColor(FullscreenClockColor color);
// "文字色：白"
QString helpText(FullscreenClockColor color);
// "文字色を白に変更"
QString accessibleName(FullscreenClockColor color);

// What a stored string shows: a string that names no colour draws white text on the dark
// background; only black text gets the light background.
QColor textColorForStoredValue(const QString& storedValue);
QColor backgroundColorForStoredValue(const QString& storedValue);

} // namespace FullscreenClockColors

} // namespace quorvel::ui
