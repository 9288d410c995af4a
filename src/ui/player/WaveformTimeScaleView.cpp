/*
 * Draws the ticks and time labels of a scale that is computed once and then kept for repeated
 * painting. A change of duration, size or design scale runs relayout(), which drops the kept
 * scale, builds it again through scale() and asks for a repaint. Painting only reads the ready
 * ticks and places the label texts in their boxes.
 */
#include "WaveformTimeScaleView.h"

#include "Appearance.h"
#include "PlayerFonts.h"
#include "TabularDigitText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel::ui {

WaveformTimeScaleView::WaveformTimeScaleView(QWidget* parent)
    : DesignScaledWidget(parent)
{
    relayout();
}

double WaveformTimeScaleView::designHeightForWidth(double) const
{
    return WaveformTimeScale::height;
}

void WaveformTimeScaleView::setDuration(double duration)
{
    // NaN never equals itself: compare as the scale would read it.
    if (duration == m_duration || (std::isnan(duration) && std::isnan(m_duration)))
        return;
    m_duration = duration;
    relayout();
}

const WaveformTimeScale& WaveformTimeScaleView::scale() const
{
    // Built on demand even for a const caller, hence the mutable member; the reference holds only
    // until the next relayout().
    if (!m_scale)
        m_scale.emplace(m_duration, designSize().width());
    return *m_scale;
}

void WaveformTimeScaleView::relayout()
{
    // The reset comes first, or scale() on the next line would return the old layout and its old
    // accessible name.
    m_scale.reset();
    setAccessibleName(scale().accessibilityLabel());
    update();
}

void WaveformTimeScaleView::resizeEvent(QResizeEvent* event)
{
    DesignScaledWidget::resizeEvent(event);
    relayout();
}

void WaveformTimeScaleView::designScaleChanged()
{
    relayout();
}

void WaveformTimeScaleView::paintDesign(QPainter& painter)
{
    const Appearance appearance = Appearance::of(*this);
    QColor tickColour = appearance.secondaryText();
    tickColour.setAlphaF(tickColour.alphaF() * 0.7f);
    const TabularDigitText text(PlayerFonts::system(WaveformTimeScale::labelFontSize, QFont::DemiBold));

    // Digits are centred on the label's middle by their cap height.
    const double capHeight = QFontMetricsF(text.font()).capHeight();
    painter.setPen(appearance.secondaryText());
    for (const WaveformTimeScale::Tick& tick : scale().ticks()) {
        painter.fillRect(tick.mark(), tickColour);
        if (!tick.label)
            continue;
        const QRectF& box = tick.label->box;
        const double width = text.width(tick.label->text);
        const double left = tick.label->leadingAligned ? box.left() : box.center().x() - width / 2;
        // Text is drawn from its baseline: a cap height of 7 in a box centred at 11 gives 14.5.
        const double baseline = box.center().y() + capHeight / 2;
        text.draw(painter, QPointF(left, baseline), tick.label->text);
    }
}

} // namespace quorvel::ui
