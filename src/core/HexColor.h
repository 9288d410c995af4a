#pragma once

#include <QString>

namespace quorvel {

// sRGB components 0...1 of a cue colour.
struct RgbComponents {
    double red = 0;
    double green = 0;
    double blue = 0;
    friend bool operator==(const RgbComponents&, const RgbComponents&) = default;
};

// Colour from hex text: leading and trailing "#" stripped, the rest read as an unsigned hex
// integer (an optional leading "+" accepted); empty, non-hex or overflowing text gives
// 0x4A90E2. Only the lowest 24 bits take part.
RgbComponents rgbFromHex(const QString& hex);

} // namespace quorvel
