/*
 * Puts text in double quotes and writes control characters, line breaks and invisible or
 * reordering marks as escapes, so that the result stays on one line and shows what the text holds.
 */
#include "OscLogText.h"

#include <QList>

namespace quorvel::OscLogText {

namespace {

bool needsEscape(char32_t c)
{
    if (c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f))
        return true;
    // Line and paragraph separators, and the marks that reorder or hide text.
    return c == 0x2028 || c == 0x2029 || (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069) || c == 0xfeff;
}

} // namespace

QString quoted(QStringView text)
{
    QString out;
    out.reserve(std::min(text.size(), maximumCharacters) + 8);
    out += QLatin1Char('"');
    qsizetype characters = 0;
    // Goes by whole code points, so the cut never splits a surrogate pair.
    for (const char32_t c : text.toUcs4()) {
        // Counts input characters, not escaped output. Text of exactly the maximum length stays
        // whole; one more closes the quote and puts the ellipsis outside it.
        if (characters++ == maximumCharacters) {
            out += QStringLiteral("\"…");
            return out;
        }
        switch (c) {
        case '\\': out += QStringLiteral("\\\\"); continue;
        case '"': out += QStringLiteral("\\\""); continue;
        case '\n': out += QStringLiteral("\\n"); continue;
        case '\r': out += QStringLiteral("\\r"); continue;
        case '\t': out += QStringLiteral("\\t"); continue;
        default: break;
        }
        if (needsEscape(c))
            out += QStringLiteral("\\u{%1}").arg(uint(c), 0, 16);
        else
            out += QString::fromUcs4(&c, 1);
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace quorvel::OscLogText
