/*
 * Paints the peaks as bars with the played part, the playhead and a loading spinner over them, and
 * turns clicks into seek requests. New samples, size, scale or palette only mark the bar image as
 * stale, and the next paintDesign() renders it again before drawing the rest on top. Progress and
 * spinner steps leave that image alone and repaint just their own rectangle. The spinner runs as a
 * repeating task on the given scheduler, which must outlive the view.
 */
#include "WaveformView.h"

#include "Appearance.h"
#include "WaveformViewGeometry.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvel::ui {

namespace {

constexpr int spinnerSpokes = 8;
constexpr double spinnerSize = 20;
constexpr double spinnerStepInterval = 1.0 / 12;

QPainterPath outlinePath(const QSizeF& size)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), WaveformViewGeometry::cornerRadius,
                        WaveformViewGeometry::cornerRadius);
    return path;
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

} // namespace

WaveformView::WaveformView(PlaybackScheduler& scheduler, QWidget* parent)
    : DesignScaledWidget(parent)
    , m_scheduler(scheduler)
{
}

WaveformView::~WaveformView()
{
    // The task's callback captures this, so it must not fire after the view is gone.
    m_scheduler.cancel(m_spinnerTask);
}

double WaveformView::designHeightForWidth(double) const
{
    return WaveformViewGeometry::height;
}

void WaveformView::setSamples(const QList<float>& samples)
{
    if (samples == m_samples)
        return;
    m_samples = samples;
    invalidateBars();
}

void WaveformView::setLoading(bool isLoading)
{
    if (isLoading == m_isLoading)
        return;
    m_isLoading = isLoading;
    // The old task is dropped and its id cleared before a new one starts, so at most one spinner
    // task runs and the destructor does not cancel a stale id.
    m_scheduler.cancel(m_spinnerTask);
    m_spinnerTask = PlaybackScheduler::noTask;
    if (m_isLoading) {
        m_spinnerTask = m_scheduler.scheduleRepeating(spinnerStepInterval, [this] {
            m_spinnerPhase = (m_spinnerPhase + 1) % spinnerSpokes;
            updateDesignRect(spinnerRect());
        });
    }
    // Needed both ways: it shows the first frame at once, or wipes the last one.
    updateDesignRect(spinnerRect());
}

void WaveformView::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    // Only the strip between the two playheads changes: the shading grows or shrinks there and
    // the playhead leaves one edge for the other.
    const QSizeF size = designSize();
    // On a view 400 wide, going from 0.25 to 0.5 repaints x from 100 to 202; the extra 2 cover the
    // playhead at the right end.
    const double from = std::min(m_progress, progress) * size.width();
    const double to = std::max(m_progress, progress) * size.width() + WaveformViewGeometry::playheadWidth;
    m_progress = progress;
    updateDesignRect(QRectF(from, 0, to - from, size.height()));
}

void WaveformView::updateDesignRect(const QRectF& designRect)
{
    const double s = designScale();
    const QRectF widgetRect(designRect.topLeft() * s, designRect.size() * s);
    // One pixel more on each side for the antialiased edges.
    update(widgetRect.toAlignedRect().adjusted(-1, -1, 1, 1));
}

QRectF WaveformView::spinnerRect() const
{
    const QSizeF size = designSize();
    return QRectF((size.width() - spinnerSize) / 2, (size.height() - spinnerSize) / 2, spinnerSize, spinnerSize);
}

void WaveformView::invalidateBars()
{
    // Rendering waits for the next paint, so several changes in a row cost one rendering.
    m_barsValid = false;
    update();
}

void WaveformView::designScaleChanged()
{
    invalidateBars();
}

void WaveformView::resizeEvent(QResizeEvent* event)
{
    DesignScaledWidget::resizeEvent(event);
    invalidateBars();
}

void WaveformView::changeEvent(QEvent* event)
{
    DesignScaledWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        invalidateBars();
}

void WaveformView::renderBars()
{
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels: a 400 by 58 widget at ratio 1.5 gets a 600 by 87 image.
    m_bars = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_bars.setDevicePixelRatio(ratio);
    m_bars.fill(Qt::transparent);
    // Set even for a widget of no size, so that painting does not retry each time; a resize clears
    // it again.
    m_barsValid = true;
    if (m_bars.isNull())
        return;

    const Appearance appearance = Appearance::of(*this);
    const QSizeF size = designSize();
    QPainter painter(&m_bars);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(designScale(), designScale());
    const QPainterPath outline = outlinePath(size);
    painter.fillPath(outline, appearance.windowBackground());
    // The first and last bars are centred on the side edges, so the clip cuts off their outer
    // halves and keeps the bars inside the rounded corners.
    painter.setClipPath(outline);
    QPen pen(withAlpha(appearance.accent(), 0.72), WaveformViewGeometry::barWidth);
    // Flat caps keep a bar at its computed length; Qt's default square caps would add half the pen
    // width at each end.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const QList<QLineF> bars = WaveformViewGeometry::bars(m_samples, size);
    painter.drawLines(bars.constData(), int(bars.size()));
}

void WaveformView::paintDesign(QPainter& painter)
{
    if (!m_barsValid)
        renderBars();
    const Appearance appearance = Appearance::of(*this);
    const QSizeF size = designSize();
    painter.drawImage(QRectF(QPointF(0, 0), size), m_bars);

    const QPainterPath outline = outlinePath(size);
    painter.save();
    painter.setClipPath(outline, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    if (m_progress > 0)
        painter.fillRect(WaveformViewGeometry::playedRect(m_progress, size), withAlpha(appearance.accent(), 0.12));
    painter.fillRect(WaveformViewGeometry::playheadRect(m_progress, size), appearance.accent());
    painter.restore();

    if (m_isLoading)
        paintSpinner(painter);

    painter.setPen(QPen(appearance.separator(), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a point in, so that the whole line lies inside the view.
    const double inset = 0.5;
    painter.drawRoundedRect(QRectF(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset),
                            WaveformViewGeometry::cornerRadius - inset, WaveformViewGeometry::cornerRadius - inset);
}

void WaveformView::paintSpinner(QPainter& painter) const
{
    const QRectF rect = spinnerRect();
    const QPointF centre = rect.center();
    const QColor colour = Appearance::of(*this).secondaryText();
    painter.save();
    painter.translate(centre);
    // Adding the spoke count keeps the remainder from going negative. At phase 2, spoke 2 has age
    // 0 and full opacity, while spoke 3 has age 7 and a fifth of it.
    for (int spoke = 0; spoke < spinnerSpokes; ++spoke) {
        // The newest spoke is the darkest; the others fade behind it.
        const int age = (m_spinnerPhase - spoke + spinnerSpokes) % spinnerSpokes;
        QPen pen(withAlpha(colour, 1.0 - 0.8 * age / (spinnerSpokes - 1)), 2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const double angle = 2 * M_PI * spoke / spinnerSpokes;
        // Angle 0 points up because y grows downwards, and later spokes follow clockwise.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(direction * 4.5, direction * 8.5);
    }
    painter.restore();
}

void WaveformView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return DesignScaledWidget::mousePressEvent(event);
    m_pressPosition = event->position();
}

void WaveformView::mouseReleaseEvent(QMouseEvent* event)
{
    // Any release ends the pending press, so a later release without its own press cannot seek.
    const std::optional<QPointF> press = std::exchange(m_pressPosition, std::nullopt);
    if (event->button() != Qt::LeftButton || !press)
        return DesignScaledWidget::mouseReleaseEvent(event);
    // A click seeks; a drag does not.
    if ((event->position() - *press).manhattanLength() > QApplication::startDragDistance()
        || !rect().contains(event->position().toPoint()))
        return;
    // The press point decides, not the release point, which may lie a few pixels away.
    emit seekRequested(WaveformViewGeometry::seekFraction(toDesign(*press).x(), designSize().width()));
}

} // namespace quorvel::ui
