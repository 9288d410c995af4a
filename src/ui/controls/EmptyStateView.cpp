/*
 * Paints an icon, a title and an optional description as one block, stacked from the top down. The
 * block's height is added up first to find where it starts, and a running top position then moves
 * past each part as it is drawn.
 */
#include "EmptyStateView.h"

#include "Appearance.h"
#include "IconCatalogue.h"
#include "SystemFont.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quorvel::ui {

namespace {

constexpr double iconSize = 40;
constexpr double titleSize = 17;
constexpr double descriptionSize = 13;
constexpr double gap = 10;

} // namespace

EmptyStateView::EmptyStateView(QString iconName, QString title, QString description, QWidget* parent)
    : QWidget(parent)
    , m_iconName(std::move(iconName))
    , m_title(std::move(title))
    , m_description(std::move(description))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The texts are only painted, not held in child labels, so assistive technology learns of them
    // through these properties.
    setAccessibleName(m_title);
    setAccessibleDescription(m_description);
}

QSize EmptyStateView::sizeHint() const
{
    // A fixed suggestion that does not measure the texts.
    return QSize(220, 140);
}

void EmptyStateView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read again on each paint, so the colours follow the widget's current palette.
    const Appearance appearance = Appearance::of(*this);
    const QFont titleFont = SystemFont::font(titleSize, QFont::Bold);
    const QFont descriptionFont = SystemFont::font(descriptionSize);
    const double titleHeight = QFontMetricsF(titleFont).height();
    // Without a description this adds nothing, and the icon and title are centred by themselves.
    const double descriptionHeight = m_description.isEmpty() ? 0 : QFontMetricsF(descriptionFont).height() + 4;
    const double total = iconSize + gap + titleHeight + descriptionHeight;
    // With height 140, a title 20 high and no description, the total is 70 and the block starts at
    // 35. In a widget lower than the block this is negative, and the icon is cut off at the top.
    double top = (height() - total) / 2;

    // An unknown icon name gives a null icon, which paints nothing, yet its space stays reserved
    // and the title does not move up.
    IconCatalogue::icon(m_iconName, appearance.secondaryText())
        .paint(&painter, QRectF((width() - iconSize) / 2, top, iconSize, iconSize).toRect());
    top += iconSize + gap;
    painter.setFont(titleFont);
    painter.setPen(appearance.primaryText());
    painter.drawText(QRectF(0, top, width(), titleHeight), Qt::AlignCenter, m_title);
    top += titleHeight + 4;
    if (!m_description.isEmpty()) {
        painter.setFont(descriptionFont);
        painter.setPen(appearance.secondaryText());
        painter.drawText(QRectF(0, top, width(), descriptionHeight), Qt::AlignCenter, m_description);
    }
}

} // namespace quorvel::ui
