#pragma once

#include <QFont>
#include <QRectF>
#include <QStyledItemDelegate>

namespace quorvel::ui {

// Paints a playlist row: on a blue rounded rectangle while active, the list icon, the name (bold
// while active) and the blue speaker while the player plays from it.
class PlaylistRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 42;
    static constexpr int rowGap = 2;
    static constexpr double speakerSize = 16;
    // The white disc under the speaker on the active row.
    static constexpr double speakerBacking = 22;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row's rounded rectangle inside the item's rectangle.
    static QRectF rowRect(const QRect& itemRect);
    static QFont nameFont(bool isActive);
    // The name as it fits beside the icon (and the speaker, while playing).
    static QString elidedName(const QRectF& row, const QString& name, bool isActive, bool isPlayingFrom);
    // Where the speaker goes after the name as drawn.
    static QRectF speakerRect(const QRectF& row, const QString& elidedName, bool isActive);
};

} // namespace quorvel::ui
