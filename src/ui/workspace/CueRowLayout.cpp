/*
 * Places the parts of a row by arithmetic alone, from text widths the caller has measured. The
 * number and colour bar are set from the left, the length from the right, and the name and file
 * name share what remains between them.
 */
#include "CueRowLayout.h"

#include <algorithm>

namespace quorvel::ui {

QString CueRowLayout::numberText(int index)
{
    return QString::asprintf("%02d", index + 1);
}

int CueRowLayout::numberDigits(int rowCount)
{
    // No rows count as one; 99 rows need 2 digits, 100 need 3.
    return std::max(2, int(QString::number(std::max(rowCount, 1)).size()));
}

CueRowLayout CueRowLayout::compute(const QRectF& row, double numberWidth, double lengthWidth, double nameWidth,
                                   bool isPlaying)
{
    CueRowLayout layout;
    const double left = row.left() + horizontalPadding;
    const double right = row.right() - horizontalPadding;
    const double centre = row.center().y();

    layout.number = QRectF(left, row.top(), numberWidth, row.height());
    layout.colorBar = QRectF(layout.number.right() + spacing, centre - colorBarHeight / 2, colorBarWidth, colorBarHeight);
    // For a row from 0 to 300 with number width 20 and length width 40, the bar spans 39 to 46,
    // the length 250 to 290, and the texts get 55 to 241. In a narrow row the length shrinks, down
    // to 0, before it can overlap the bar.
    layout.length = QRectF(std::max(right - lengthWidth, layout.colorBar.right() + spacing), row.top(),
                           std::min(lengthWidth, std::max(0.0, right - layout.colorBar.right() - spacing)),
                           row.height());

    const double textLeft = layout.colorBar.right() + spacing;
    const double textWidth = std::max(0.0, layout.length.left() - spacing - textLeft);
    const double nameHeight = nameFontSize * lineHeightFactor;
    const double fileHeight = detailFontSize * lineHeightFactor;
    const double textTop = centre - (nameHeight + textSpacing + fileHeight) / 2;
    const double iconSpace = isPlaying ? iconGap + iconSize : 0;
    // Only the name gives up room for the icon, 23 points. A short name keeps its own width, so
    // the icon follows the text directly.
    layout.name = QRectF(textLeft, textTop, std::clamp(nameWidth, 0.0, std::max(0.0, textWidth - iconSpace)), nameHeight);
    if (isPlaying)
        layout.playingIcon = QRectF(layout.name.right() + iconGap, textTop + (nameHeight - iconSize) / 2, iconSize, iconSize);
    layout.fileName = QRectF(textLeft, textTop + nameHeight + textSpacing, textWidth, fileHeight);
    return layout;
}

} // namespace quorvel::ui
