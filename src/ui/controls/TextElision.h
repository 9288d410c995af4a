#pragma once

#include <QString>

class QFontMetricsF;

namespace quorvel::ui {

// One line of text in a box of a given width: whole when it fits, else cut at the tail with an
// ellipsis. Advances are fractional; a box measured from the text itself must keep the text
// whole, so the width is never rounded down before the text is compared with it.
class TextElision {
public:
    static QString elided(const QFontMetricsF& metrics, const QString& text, double width);
    // Whether `text` fits `width` whole.
    static bool fits(const QFontMetricsF& metrics, const QString& text, double width);
    // Whether a text `advance` wide fits `width` whole.
    static bool fits(double advance, double width);
};

} // namespace quorvel::ui
