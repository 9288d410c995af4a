#include "PlaylistRowDelegate.h"

#include "Appearance.h"
#include "IconCatalogue.h"
#include "PlaylistListModel.h"
#include "SystemFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace quorvel::ui {

namespace {

constexpr double padding = 10;
constexpr double spacing = 8;
constexpr double iconSize = 20;
constexpr double speakerSize = 16;

} // namespace

QSize PlaylistRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), rowHeight + rowGap);
}

void PlaylistRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Appearance appearance = Appearance::fromPalette(option.palette);
    const bool isActive = index.data(PlaylistListModel::isActiveRole).toBool();
    const bool isPlayingFrom = index.data(PlaylistListModel::isPlayingFromRole).toBool();
    const QRectF row = QRectF(option.rect).adjusted(0, rowGap / 2.0, 0, -rowGap / 2.0);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (isActive) {
        QPainterPath background;
        background.addRoundedRect(row, 7, 7);
        painter->fillPath(background, appearance.accent());
    } else if (option.state.testFlag(QStyle::State_MouseOver)) {
        QPainterPath background;
        background.addRoundedRect(row, 7, 7);
        painter->fillPath(background, appearance.separator());
    }
    const QColor foreground = isActive ? QColor(Qt::white) : appearance.primaryText();
    double x = row.left() + padding;
    IconCatalogue::icon(QStringLiteral("list.bullet"), foreground)
        .paint(painter, QRectF(x, row.center().y() - iconSize / 2, iconSize, iconSize).toRect());
    x += iconSize + spacing;

    const double right = row.right() - padding;
    const double speakerSpace = isPlayingFrom ? speakerSize + spacing : 0;
    const QFont font = SystemFont::font(15, isActive ? QFont::Bold : QFont::Medium);
    const QFontMetricsF metrics(font);
    const QString name = metrics.elidedText(index.data().toString(), Qt::ElideRight, std::max(0.0, right - speakerSpace - x));
    painter->setFont(font);
    painter->setPen(foreground);
    painter->drawText(QPointF(x, row.center().y() + (metrics.ascent() - metrics.descent()) / 2), name);
    if (isPlayingFrom) {
        // On the blue of the active row the blue speaker would vanish; it is white there.
        const QColor speaker = isActive ? QColor(Qt::white) : appearance.accent();
        const double speakerLeft = x + metrics.horizontalAdvance(name) + spacing;
        IconCatalogue::icon(QStringLiteral("speaker.wave.2.fill"), speaker)
            .paint(painter, QRectF(speakerLeft, row.center().y() - speakerSize / 2, speakerSize, speakerSize).toRect());
    }
    painter->restore();
}

} // namespace quorvel::ui
