/*
 * Paints one playlist row from left to right: padding, icon, spacing, name, then the speaker.
 * paint() shrinks the item to rowRect(), elides the name in the font it draws with, and passes the
 * elided text to speakerRect(), which measures it to place the speaker. These geometry helpers are
 * static and take what they need as arguments, so they give the same answers outside painting. The
 * left edge of the name is worked out separately in elidedName(), speakerRect() and paint(), so a
 * change to it must be made in all three.
 */
#include "PlaylistRowDelegate.h"

#include "Appearance.h"
#include "IconCatalogue.h"
#include "PlaylistListModel.h"
#include "SystemFont.h"
#include "TextElision.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel::ui {

namespace {

constexpr double padding = 10;
constexpr double spacing = 8;
constexpr double iconSize = 20;

} // namespace

QFont PlaylistRowDelegate::nameFont(bool isActive)
{
    return SystemFont::font(15, isActive ? QFont::Bold : QFont::Medium);
}

QString PlaylistRowDelegate::elidedName(const QRectF& row, const QString& name, bool isActive, bool isPlayingFrom)
{
    const double left = row.left() + padding + iconSize + spacing;
    // Room for the disc is kept on inactive rows too, where it is not drawn. In a 200 wide row
    // starting at 0 the name begins at 38 and may reach 190, or 160 while playing, which leaves it
    // 152 or 122.
    const double right = row.right() - padding - (isPlayingFrom ? speakerBacking + spacing : 0);
    // A row narrower than its fixed parts gives a width of 0, not a negative one.
    return TextElision::elided(QFontMetricsF(nameFont(isActive)), name, std::max(0.0, right - left));
}

QRectF PlaylistRowDelegate::speakerRect(const QRectF& row, const QString& elidedName, bool isActive)
{
    const double nameLeft = row.left() + padding + iconSize + spacing;
    // Measured from the elided name in the weight it is drawn in: the full name would push the
    // speaker out of the row.
    const double backingLeft = nameLeft + QFontMetricsF(nameFont(isActive)).horizontalAdvance(elidedName) + spacing;
    // (22 - 16) / 2 = 3 on each side centres the speaker in its disc.
    const double inset = (speakerBacking - speakerSize) / 2;
    return QRectF(backingLeft + inset, row.center().y() - speakerSize / 2, speakerSize, speakerSize);
}

QRectF PlaylistRowDelegate::rowRect(const QRect& itemRect)
{
    // Half the gap comes off the top and half off the bottom: a 44 high item holds a 42 high row,
    // and neighbouring rows end up 2 apart.
    return QRectF(itemRect).adjusted(0, rowGap / 2.0, 0, -rowGap / 2.0);
}

QSize PlaylistRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), rowHeight + rowGap);
}

void PlaylistRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Appearance appearance = Appearance::fromPalette(option.palette);
    const bool isActive = index.data(PlaylistListModel::isActiveRole).toBool();
    const bool isPlayingFrom = index.data(PlaylistListModel::isPlayingFromRole).toBool();
    const QRectF row = rowRect(option.rect);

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

    const QFont font = nameFont(isActive);
    const QFontMetricsF metrics(font);
    const QString name = elidedName(row, index.data().toString(), isActive, isPlayingFrom);
    painter->setFont(font);
    painter->setPen(foreground);
    // drawText() takes the baseline, so it is lowered from the centre: with an ascent of 12 and a
    // descent of 4 it lies 4 below, and the text spans 8 above to 8 below the centre.
    painter->drawText(QPointF(x, row.center().y() + (metrics.ascent() - metrics.descent()) / 2), name);
    if (isPlayingFrom) {
        const QRectF speaker = speakerRect(row, name, isActive);
        if (isActive) {
            // The speaker is blue like the active row: a white disc keeps it apart.
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::white);
            painter->drawEllipse(speaker.center(), speakerBacking / 2, speakerBacking / 2);
        }
        IconCatalogue::icon(QStringLiteral("speaker.wave.2.fill"), appearance.accent()).paint(painter, speaker.toRect());
    }
    painter->restore();
}

} // namespace quorvel::ui
