/*
 * Turns a width into rectangles by plain arithmetic, with no state and no required call order.
 * Vertical positions come from constants that start each section where the one above ends plus a
 * gap; horizontal ones come from equalRow() or are measured back from the right edge. Fade and
 * repeat parts are relative to their own section, not to the whole panel.
 */
#include "TransportPanelLayout.h"

#include <algorithm>

namespace quorvel::ui::TransportPanelLayout {

namespace {

constexpr double sliderHeight = 22;
// With the header's values the sections start at 10, 120 (10 + 98 + 12), 252 and 406, and the
// repeat panel's 108 ends at the design height of 514. A new section has to enter both this chain
// and designHeight.
constexpr double playTop = topGap + navigationHeight + rowSpacing;
constexpr double fadeTop = playTop + playHeight + rowSpacing;
constexpr double repeatTop = fadeTop + fadePanelHeight + repeatGap;
constexpr double editorValueTop = lockHeight + editorLineSpacing;

} // namespace

QList<QRectF> equalRow(const QRectF& area, int count, double spacing)
{
    QList<QRectF> rects;
    if (count <= 0)
        return rects;
    // The gaps come off first: 436 wide with 4 items 12 apart gives (436 - 36) / 4 = 100, at 0,
    // 112, 224 and 336. Too narrow an area gives zero widths, though the left edges still step by
    // the spacing.
    const double each = std::max(0.0, (area.width() - spacing * (count - 1)) / count);
    for (int i = 0; i < count; ++i)
        rects.append(QRectF(area.left() + i * (each + spacing), area.top(), each, area.height()));
    return rects;
}

QList<QRectF> navigationButtons(double width)
{
    return equalRow(QRectF(0, topGap, width, navigationHeight), 4, rowSpacing);
}

QList<QRectF> playButtons(double width)
{
    return equalRow(QRectF(0, playTop, width, playHeight), 3, rowSpacing);
}

QRectF fadePanel(double width)
{
    return QRectF(0, fadeTop, width, fadePanelHeight);
}

QRectF repeatPanel(double width)
{
    return QRectF(0, repeatTop, width, repeatPanelHeight);
}

QList<QRectF> fadeButtons(double width)
{
    const QRectF area(fadePanelHorizontalPadding, fadePanelVerticalPadding, width - 2 * fadePanelHorizontalPadding,
                      fadeButtonHeight);
    return equalRow(area, 3, rowSpacing);
}

QList<QRectF> fadeEditors(double width)
{
    QList<QRectF> editors = fadeButtons(width);
    // The button's bottom is 6 + 70 = 76, so the editor runs from 86 to 142 and leaves the 6 of
    // bottom padding in the 148-high panel.
    for (QRectF& editor : editors)
        editor = QRectF(editor.left(), editor.bottom() + fadeColumnSpacing, editor.width(), editorHeight);
    return editors;
}

QRectF editorTitle(double width)
{
    return QRectF(0, 0, std::max(0.0, width - lockWidth - editorItemSpacing), lockHeight);
}

QRectF editorLock(double width)
{
    return QRectF(width - lockWidth, 0, lockWidth, lockHeight);
}

QRectF editorUnit(double width, double unitWidth)
{
    return QRectF(width - unitWidth, editorValueTop, unitWidth, editorValueLineHeight);
}

QRectF editorField(double width, double unitWidth)
{
    return QRectF(width - unitWidth - editorItemSpacing - fieldWidth,
                  editorValueTop + (editorValueLineHeight - fieldHeight) / 2, fieldWidth, fieldHeight);
}

QRectF editorSlider(double width, double unitWidth)
{
    // The slider takes what the field, the unit and two gaps leave: 200 wide with a unit of 20
    // gives 110, and the field starts at 116.
    const double sliderWidth = std::max(0.0, width - unitWidth - 2 * editorItemSpacing - fieldWidth);
    return QRectF(0, editorValueTop + (editorValueLineHeight - sliderHeight) / 2, sliderWidth, sliderHeight);
}

QRectF repeatTitle(double width)
{
    return QRectF(repeatPadding, repeatPadding, std::max(0.0, width - 2 * repeatPadding - lockWidth - repeatSpacing),
                  lockHeight);
}

QRectF repeatLock(double width)
{
    return QRectF(width - repeatPadding - lockWidth, repeatPadding, lockWidth, lockHeight);
}

QList<QRectF> repeatButtons(double width)
{
    const QRectF area(repeatPadding, repeatPadding + lockHeight + repeatSpacing, width - 2 * repeatPadding,
                      repeatButtonHeight);
    return equalRow(area, 3, repeatSpacing);
}

} // namespace quorvel::ui::TransportPanelLayout
