/*
 * Paints a heading, the cue's title with its status icon, and up to two lines of subtitle. The
 * rectangles are computed on demand, each from the one above or beside it, so painting, partial
 * repaints and the tooltip's hit test agree on where things are. The setters skip unchanged values
 * and otherwise schedule a repaint. A new state repaints the icon's area alone, while new texts or
 * a new title width repaint the whole view.
 */
#include "TrackDetailsView.h"

#include "Appearance.h"
#include "IconCatalogue.h"
#include "PlayerFonts.h"
#include "TextElision.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <cmath>

namespace quorvel::ui {

namespace {

constexpr double columnSpacing = 6;
const QString heading = QStringLiteral("選択中の音源");

double lineHeight(const QFont& font)
{
    // Rounded up to whole units: 13 gives 17 and 15 gives 20.
    return std::ceil(font.pixelSize() * 1.3);
}

// Up to `maximumLines` lines of `text` in `width`, the last one cut with an ellipsis when the
// text goes on.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int maximumLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's length is read, because setting it is what
        // breaks the text.
        line.setLineWidth(width);
        if (lines.size() == maximumLines - 1) {
            // Takes everything from this line's start, not just what fits on it, so that the
            // elision can see that the text goes on. With a maximum of 2, the first line is kept
            // as wrapped and the second gets the whole rest.
            const QString rest = text.mid(line.textStart());
            lines.append(TextElision::elided(QFontMetricsF(font), rest, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

} // namespace

TrackDetailsView::TrackDetailsView(QWidget* parent)
    : DesignScaledWidget(parent)
{
}

void TrackDetailsView::setTexts(const QString& title, const QString& subtitle)
{
    if (title == m_title && subtitle == m_subtitle)
        return;
    m_title = title;
    m_subtitle = subtitle;
    update();
}

void TrackDetailsView::setState(DisplayedCueState state)
{
    if (state == m_state)
        return;
    m_state = state;
    const double s = designScale();
    const QRectF icon = iconRect();
    // Converted from design units to widget pixels, with one pixel more on each side for smoothed
    // edges.
    update(QRectF(icon.topLeft() * s, icon.size() * s).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void TrackDetailsView::setTitleWidth(double width)
{
    if (width == m_titleWidth)
        return;
    m_titleWidth = width;
    update();
}

QRectF TrackDetailsView::headingRect() const
{
    return QRectF(0, 0, designSize().width(), lineHeight(PlayerFonts::headline()));
}

QRectF TrackDetailsView::titleRect() const
{
    return QRectF(0, headingRect().bottom() + columnSpacing, m_titleWidth, titleRowHeight);
}

QRectF TrackDetailsView::iconRect() const
{
    // The icon follows the title's reserved width, not the drawn text, so a short name leaves a
    // gap before it.
    const QRectF title = titleRect();
    return QRectF(title.right() + iconSpacing, title.top(), iconSize, iconSize);
}

QRectF TrackDetailsView::subtitleRect() const
{
    const double top = titleRect().bottom() + columnSpacing;
    // Room for two lines, the same maximum that paintDesign() passes to wrappedLines().
    return QRectF(0, top, designSize().width(), 2 * lineHeight(PlayerFonts::title3()));
}

void TrackDetailsView::paintDesign(QPainter& painter)
{
    const Appearance appearance = Appearance::of(*this);

    painter.setFont(PlayerFonts::headline());
    painter.setPen(appearance.secondaryText());
    painter.drawText(headingRect(), Qt::AlignLeft | Qt::AlignVCenter, heading);

    const QFont titleFont = PlayerFonts::cueTitle();
    painter.setFont(titleFont);
    painter.setPen(appearance.primaryText());
    const QRectF title = titleRect();
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     TextElision::elided(QFontMetricsF(titleFont), m_title, title.width()));

    // The font's circle glyphs leave a twelfth of their box free on each side: the box is grown
    // so that the circle itself is the icon's size.
    const QRectF icon = iconRect();
    // A tenth of the icon equals a twelfth of the grown box: for an icon of 60 the margin is 6,
    // the box 72, and a twelfth of 72 is again 6.
    const double margin = icon.width() / 10;
    IconCatalogue::icon(m_state.iconName(), m_state.statusColor(appearance))
        .paint(&painter, icon.adjusted(-margin, -margin, margin, margin).toRect());

    const QFont subtitleFont = PlayerFonts::title3();
    const QRectF subtitle = subtitleRect();
    const double line = lineHeight(subtitleFont);
    painter.setFont(subtitleFont);
    painter.setPen(appearance.secondaryText());
    const QStringList lines = wrappedLines(m_subtitle, subtitleFont, subtitle.width(), 2);
    for (int index = 0; index < lines.size(); ++index)
        painter.drawText(QRectF(subtitle.left(), subtitle.top() + index * line, subtitle.width(), line),
                         Qt::AlignLeft | Qt::AlignVCenter, lines[index]);
}

bool TrackDetailsView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The mouse position is in widget pixels, so it is converted before it is compared with
        // the design rectangle. Outside the icon a tooltip still showing is hidden.
        if (iconRect().contains(toDesign(help->pos())))
            QToolTip::showText(help->globalPos(), m_state.iconHelp(), this);
        else
            QToolTip::hideText();
        // Tooltip events end here in both cases; all others go on to the base class.
        return true;
    }
    return DesignScaledWidget::event(event);
}

} // namespace quorvel::ui
