/*
 * Maps each clock colour to its stored string, its picker texts and its drawing colours. Stored
 * strings pass through fromRawValue, and the two functions for stored values turn an unknown one
 * into a usable pair, white on black.
 */
#include "FullscreenClockColor.h"

namespace quorvel::ui::FullscreenClockColors {

namespace {

// A grey from 0.0 (black) to 1.0 (white), with all three channels equal.
QColor whiteLevel(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

} // namespace

// These strings are what settings hold, so renaming one makes values already saved under it
// unknown.
QString rawValue(FullscreenClockColor color)
{
    switch (color) {
    case FullscreenClockColor::white:
        return QStringLiteral("white");
    case FullscreenClockColor::red:
        return QStringLiteral("red");
    case FullscreenClockColor::blue:
        return QStringLiteral("blue");
    case FullscreenClockColor::green:
        return QStringLiteral("green");
    case FullscreenClockColor::black:
        return QStringLiteral("black");
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return QStringLiteral("white");
}

std::optional<FullscreenClockColor> fromRawValue(const QString& value)
{
    // Searches through rawValue, so both directions share one table; a new colour must also be
    // added to allCases to be found. The match is exact: "Black" gives none.
    for (FullscreenClockColor color : allCases)
        if (rawValue(color) == value)
            return color;
    return std::nullopt;
}

QString pickerName(FullscreenClockColor color)
{
    switch (color) {
    case FullscreenClockColor::white:
        return QStringLiteral("白");
    case FullscreenClockColor::red:
        return QStringLiteral("赤");
    case FullscreenClockColor::blue:
        return QStringLiteral("青");
    case FullscreenClockColor::green:
        return QStringLiteral("緑");
    case FullscreenClockColor::black:
        return QStringLiteral("黒");
    }
    return {};
}

QColor textColor(FullscreenClockColor color)
{
    switch (color) {
    case FullscreenClockColor::white:
        return whiteLevel(1.0);
    case FullscreenClockColor::red:
        return QColor::fromRgbF(0.72f, 0.08f, 0.10f);
    case FullscreenClockColor::blue:
        return QColor::fromRgbF(0.05f, 0.25f, 0.58f);
    case FullscreenClockColor::green:
        return QColor(57, 200, 74);  // the colour of playback
    case FullscreenClockColor::black:
        return whiteLevel(0.0);
    }
    return whiteLevel(1.0);
}

QColor selectedRingColor(FullscreenClockColor color)
{
    switch (color) {
    case FullscreenClockColor::white:
        return whiteLevel(0.45);  // a light ring would vanish into the white button
    case FullscreenClockColor::black:
        return whiteLevel(1.0);
    // Red, blue and green share this light grey, about 209 of 255.
    default:
        return whiteLevel(0.82);
    }
}

QString helpText(FullscreenClockColor color)
{
    // Builds on pickerName, so a changed name shows up here and in accessibleName alike.
    return QStringLiteral("文字色：") + pickerName(color);
}

QString accessibleName(FullscreenClockColor color)
{
    return QStringLiteral("文字色を") + pickerName(color) + QStringLiteral("に変更");
}

QColor textColorForStoredValue(const QString& storedValue)
{
    return textColor(fromRawValue(storedValue).value_or(FullscreenClockColor::white));
}

QColor backgroundColorForStoredValue(const QString& storedValue)
{
    // An empty optional never equals black, so unknown strings get the dark background. "black"
    // gives black text on a grey of about 235 of 255; "purple" gives white on black.
    return fromRawValue(storedValue) == FullscreenClockColor::black ? whiteLevel(0.92) : whiteLevel(0.0);
}

} // namespace quorvel::ui::FullscreenClockColors
