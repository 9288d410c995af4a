#pragma once

#include <QStyledItemDelegate>

namespace quorvel::ui {

// Paints a playlist row: on a blue rounded rectangle while active, the list icon, the name (bold
// while active) and the speaker while the player plays from it.
class PlaylistRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 42;
    static constexpr int rowGap = 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace quorvel::ui
