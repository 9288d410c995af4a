/*
 * Lays out three label and value rows from the panel's width and paints them over a rounded
 * background. setMetrics() recomputes the row rectangles, setTimes() turns seconds into text, and
 * paintDesign() reads both. The rectangles are kept in design units, so setTimes() multiplies them
 * by the design scale before it asks for a repaint. The three arrays share one index, the Row
 * value.
 */
#include "PlaybackTimesPanelView.h"

#include "Appearance.h"
#include "PlaybackRunningTimes.h"
#include "PlayerFonts.h"
#include "TabularDigitText.h"
#include "TextElision.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel::ui {

namespace {

// A value narrower than its text shrinks, down to this.
constexpr double valueMinimumScale = 0.9;

} // namespace

PlaybackTimesPanelView::PlaybackTimesPanelView(QWidget* parent)
    : DesignScaledWidget(parent)
{
    // Gives each row a text before the first setTimes(), which then repaints only the rows that
    // differ from zero.
    m_values.fill(PlaybackRunningTimes::valueText(0));
}

QString PlaybackTimesPanelView::rowLabel(Row row)
{
    switch (row) {
    case elapsed:
        return QStringLiteral("経過時間");
    case remaining:
        return QStringLiteral("残り時間");
    case playlistRemaining:
        // The last row's label is returned after the switch, so every path returns a string.
        break;
    }
    return QStringLiteral("プレイリスト総残り時間");
}

void PlaybackTimesPanelView::setMetrics(const PlaybackTimeLayoutMetrics& metrics)
{
    // The row height, spacing, label width and text sizes all follow from the times width, so
    // metrics that differ only in the title's width change nothing here.
    if (metrics.timesWidth() == m_metrics.timesWidth())
        return;
    m_metrics = metrics;
    relayout();
}

void PlaybackTimesPanelView::relayout()
{
    const double left = PlaybackTimeLayoutMetrics::horizontalPadding;
    const double columnWidth = std::max(m_metrics.timesWidth() - 2 * left, 0.0);
    const double rowHeight = m_metrics.rowHeight();
    for (int row = 0; row < rowCount; ++row) {
        const double top = PlaybackTimeLayoutMetrics::verticalPadding + row * rowHeight;
        // The label width never falls below 120, so it is cut to the column when the panel is
        // narrower than that. For a panel of 370 the column is 346, the label about 178, and the
        // value runs from about 195 to 350.
        m_labelRects[row] = QRectF(left, top, std::min(m_metrics.labelWidth(), columnWidth), rowHeight);
        const double valueLeft = left + m_metrics.labelWidth() + m_metrics.rowSpacing();
        const double valueRight = left + columnWidth - PlaybackTimeLayoutMetrics::valueTrailingPadding;
        m_valueRects[row] = QRectF(valueLeft, top, std::max(valueRight - valueLeft, 0.0), rowHeight);
    }
    update();
}

void PlaybackTimesPanelView::setTimes(double elapsedSeconds, double remainingSeconds,
                                      double playlistRemainingSeconds)
{
    const std::array<double, rowCount> seconds{elapsedSeconds, remainingSeconds, playlistRemainingSeconds};
    const double s = designScale();
    for (int row = 0; row < rowCount; ++row) {
        QString text = PlaybackRunningTimes::valueText(seconds[row]);
        if (text == m_values[row])
            continue;
        m_values[row] = std::move(text);
        const QRectF& rect = m_valueRects[row];
        // The rectangle is rounded outwards to whole pixels and grown by one more, so that
        // smoothed glyph edges are repainted too.
        update(QRectF(rect.topLeft() * s, rect.size() * s).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

void PlaybackTimesPanelView::paintDesign(QPainter& painter)
{
    const Appearance appearance = Appearance::of(*this);
    const QSizeF size = designSize();

    QPainterPath panel;
    // The half-unit inset keeps the one-unit border, which is centred on the path, inside the
    // panel.
    panel.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), cornerRadius, cornerRadius);
    painter.fillPath(panel, appearance.windowBackground());
    painter.setPen(QPen(appearance.separator(), 1));
    painter.drawPath(panel);

    const QFont labelFont = PlayerFonts::system(m_metrics.labelSize(), QFont::DemiBold);
    const QFontMetricsF labelMetrics(labelFont);
    const TabularDigitText fullValue(PlayerFonts::system(m_metrics.valueSize(), QFont::Bold));
    for (int row = 0; row < rowCount; ++row) {
        const QRectF& labelRect = m_labelRects[row];
        painter.setFont(labelFont);
        painter.setPen(appearance.secondaryText());
        painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                         TextElision::elided(labelMetrics, rowLabel(Row(row)), labelRect.width()));

        const QRectF& valueRect = m_valueRects[row];
        const QString& value = m_values[row];
        const double natural = fullValue.width(value);
        // A text of 160 in a room of 152 gives 0.95, while one of 200 would give 0.76 and is held
        // at 0.9. The zero check avoids dividing by an empty width.
        const double fit = natural > valueRect.width() && natural > 0 ? valueRect.width() / natural : 1.0;
        const double scale = std::max(fit, valueMinimumScale);
        const TabularDigitText text(PlayerFonts::system(m_metrics.valueSize() * scale, QFont::Bold));
        const QFontMetricsF valueMetrics(text.font());
        painter.setPen(appearance.primaryText());
        text.draw(painter,
                  QPointF(valueRect.right() - text.width(value),
                          valueRect.center().y() + (valueMetrics.capHeight()) / 2),
                  value);
    }
}

} // namespace quorvel::ui
