/*
 * Turns hex text into red, green and blue fractions: the marks are stripped, the digits are
 * gathered into one integer, and three bytes are cut from it. Unreadable text yields a fixed
 * colour, so the caller gets no sign of the failure.
 */
#include "HexColor.h"

#include <cstdint>
#include <optional>

namespace quorvel {

namespace {

constexpr std::uint64_t fallbackColor = 0x4A90E2;

// Unsigned hexadecimal with an optional leading "+"; none on empty text, a non-hex character
// or a value that does not fit into 64 bits.
std::optional<std::uint64_t> parseUnsignedHex(QStringView text)
{
    if (text.startsWith(QLatin1Char('+')))
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar c : text) {
        int digit;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return std::nullopt;
        // Tested before the shift, which would otherwise drop the top four bits silently. Leading
        // zeros don't count towards the limit.
        if (value > (UINT64_MAX >> 4))
            return std::nullopt;
        value = (value << 4) | std::uint64_t(digit);
    }
    return value;
}

} // namespace

RgbComponents rgbFromHex(const QString& hex)
{
    QStringView text(hex);
    while (text.startsWith(QLatin1Char('#')))
        text = text.mid(1);
    while (text.endsWith(QLatin1Char('#')))
        text.chop(1);

    const std::uint64_t value = parseUnsignedHex(text).value_or(fallbackColor);
    // 4A90E2 gives 74, 144 and 226 over 255. Short text is not widened: FFF is 0x000FFF, so red is
    // 0, green 15/255 and blue 1.
    return RgbComponents{
        double((value >> 16) & 0xFF) / 255.0,
        double((value >> 8) & 0xFF) / 255.0,
        double(value & 0xFF) / 255.0,
    };
}

} // namespace quorvel
