#pragma once

#include <QList>
#include <QRectF>

namespace quorvel::ui {

// Where every part of the transport panel sits, in design units, for the width it is given. The
// panel stacks the navigation row, the play row, the fade panel and the repeat panel; the two
// panels are sections of their own with their own origin, and so is each fade-time editor.
namespace TransportPanelLayout {

inline constexpr double rowSpacing = 12;
inline constexpr double navigationHeight = 98;
inline constexpr double playHeight = 120;
inline constexpr double fadeButtonHeight = 70;
inline constexpr double lockWidth = 32;
// The locks and the fade-time fields keep to their least heights (24): with them the panel leaves
// the player area the room for the 4-point space under the header at its design height of 900.
inline constexpr double lockHeight = 24;

inline constexpr double editorLineSpacing = 8;
inline constexpr double editorItemSpacing = 6;
inline constexpr double editorValueLineHeight = 24;
inline constexpr double editorHeight = lockHeight + editorLineSpacing + editorValueLineHeight;
inline constexpr double fieldWidth = 58;
inline constexpr double fieldHeight = 24;

inline constexpr double fadePanelHorizontalPadding = 8;
inline constexpr double fadePanelVerticalPadding = 6;
inline constexpr double fadeColumnSpacing = 10;
inline constexpr double fadePanelHeight =
    2 * fadePanelVerticalPadding + fadeButtonHeight + fadeColumnSpacing + editorHeight;

inline constexpr double repeatPadding = 10;
inline constexpr double repeatSpacing = 10;
inline constexpr double repeatButtonHeight = 54;
inline constexpr double repeatPanelHeight = 2 * repeatPadding + lockHeight + repeatSpacing + repeatButtonHeight;

inline constexpr double topGap = 10;
inline constexpr double repeatGap = 6;
inline constexpr double designHeight = topGap + navigationHeight + rowSpacing + playHeight + rowSpacing
                                       + fadePanelHeight + repeatGap + repeatPanelHeight;

// `count` rectangles of equal width side by side across `area`, `spacing` apart.
QList<QRectF> equalRow(const QRectF& area, int count, double spacing);

// The panel, `width` wide.
QList<QRectF> navigationButtons(double width);
QList<QRectF> playButtons(double width);
QRectF fadePanel(double width);
QRectF repeatPanel(double width);

// Inside the fade panel: the three columns' buttons and editors.
QList<QRectF> fadeButtons(double width);
QList<QRectF> fadeEditors(double width);

// Inside a fade-time editor `width` wide; `unitWidth` is the width of the unit text.
QRectF editorTitle(double width);
QRectF editorLock(double width);
QRectF editorSlider(double width, double unitWidth);
QRectF editorField(double width, double unitWidth);
QRectF editorUnit(double width, double unitWidth);

// Inside the repeat panel.
QRectF repeatTitle(double width);
QRectF repeatLock(double width);
QList<QRectF> repeatButtons(double width);

} // namespace TransportPanelLayout

} // namespace quorvel::ui
