#pragma once

#include <QRectF>
#include <QString>

namespace quorvel::ui {

// Where the parts of one cue list row go: the number, the colour bar, the name with the playing
// icon after it, the file name below the name, and the length at the right end. Rows are 52 points
// high: a 42-point colour bar padded 5 points above and below.
struct CueRowLayout {
    static constexpr double rowHeight = 52;
    static constexpr double verticalPadding = 5;
    static constexpr double horizontalPadding = 10;
    static constexpr double spacing = 9;
    static constexpr double colorBarWidth = 7;
    static constexpr double colorBarHeight = 42;
    static constexpr double colorBarRadius = 3;
    static constexpr double textSpacing = 3;
    static constexpr double nameFontSize = 17;
    static constexpr double detailFontSize = 13;
    static constexpr double iconSize = 17;
    static constexpr double iconGap = 6;
    // Text boxes are this many times their font size high (the font's own line gap left out).
    static constexpr double lineHeightFactor = 1.2;

    QRectF number;
    QRectF colorBar;
    QRectF name;
    QRectF playingIcon;  // empty when not playing
    QRectF fileName;
    QRectF length;

    // The number shown for the row at `index` (from 0): at least two digits, never cut.
    static QString numberText(int index);
    // How many digits the number column needs for `rowCount` rows (at least two).
    static int numberDigits(int rowCount);

    // `numberWidth` fits the widest number of the list, `lengthWidth` this row's length text and
    // `nameWidth` its full name; the name is given what is left and is cut at the tail beyond it.
    static CueRowLayout compute(const QRectF& row, double numberWidth, double lengthWidth, double nameWidth,
                                bool isPlaying);
};

} // namespace quorvel::ui
