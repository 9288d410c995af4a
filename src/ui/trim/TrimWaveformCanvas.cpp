/*
 * Paints the trim waveform in two layers and lets the pointer drag its markers. Background and
 * bars are kept as pixmap tiles, filled when first exposed and dropped when samples, size,
 * duration or palette change; shading, lines and labels are drawn over them at each paint. Marker
 * changes from the owner and from dragging both pass through applyMarkers, which repaints just the
 * affected areas and leaves the tiles alone. Dragging also emits signals, whereas setMarkers does
 * not.
 */
#include "TrimWaveformCanvas.h"

#include "Appearance.h"
#include "TrimRulerView.h"
#include "TrimTime.h"
#include "WaveformDisplaySampler.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

// Used both to measure the labels in markerLayout and to paint them; a different font in one place
// would make texts elide or sit loosely.
QFont labelFont()
{
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

// Measured and painted from this one function, as END is from endText, so the label's room fits
// the exact text.
QString startText(double time)
{
    return QStringLiteral("START  ") + trimHMSString(time);
}

QString endText(double time)
{
    return QStringLiteral("END  ") + trimHMSString(time);
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// The preview marker's colour: the system cyan of each appearance.
QColor cyan(const Appearance& appearance)
{
    return appearance.isDark() ? QColor(0x64, 0xD2, 0xFF) : QColor(0x32, 0xAD, 0xE6);
}

} // namespace

TrimWaveformCanvas::TrimWaveformCanvas(QWidget* parent)
    : QWidget(parent)
    , m_ruler(new TrimRulerView(this))
{
    // The tiles are transparent outside the rounded corners, so Qt has to fill the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(false);
    setAccessibleName(QStringLiteral("波形"));
}

// The bars are resampled here as well, since their number follows the geometry. Samples, geometry
// and markers must therefore be stored before this is called.
void TrimWaveformCanvas::invalidateTiles()
{
    m_tiles.clear();
    m_bars = WaveformDisplaySampler::resample(m_samples, m_geometry.barCount());
    m_ruler->setRuler(m_markers.duration, m_geometry.contentWidth());
    update();
}

void TrimWaveformCanvas::setSamples(const QList<float>& samples)
{
    if (samples == m_samples)
        return;
    m_samples = samples;
    invalidateTiles();
}

void TrimWaveformCanvas::setLayoutGeometry(const TrimWaveformGeometry& geometry)
{
    // Compared before m_geometry is overwritten; other differences do not cost a redraw of the
    // tiles.
    const bool changed = geometry.contentWidth() != m_geometry.contentWidth()
                         || geometry.waveformHeight() != m_geometry.waveformHeight();
    m_geometry = geometry;
    setFixedSize(int(std::ceil(geometry.contentWidth())), int(std::ceil(geometry.contentHeight())));
    m_ruler->setGeometry(geometry.rulerRect().toAlignedRect());
    if (changed)
        invalidateTiles();
}

// Built afresh from the current geometry and markers on each call, because the label widths change
// with the times they show.
TrimMarkerLayout TrimWaveformCanvas::markerLayout() const
{
    const QFontMetricsF metrics(labelFont());
    // Whole points, so that a label's text never falls short of its room by a fraction.
    return TrimMarkerLayout(m_geometry, m_markers, std::ceil(metrics.horizontalAdvance(startText(m_markers.trimStart))),
                            std::ceil(metrics.horizontalAdvance(endText(m_markers.trimEnd))));
}

void TrimWaveformCanvas::setMarkers(const TrimWaveformMarkers& markers)
{
    if (markers == m_markers)
        return;
    // Has to be read before applyMarkers replaces m_markers. A new duration changes the ruler's
    // scale, which invalidateTiles passes on.
    const bool durationChanged = markers.duration != m_markers.duration;
    applyMarkers(markers);
    if (durationChanged)
        invalidateTiles();
}

void TrimWaveformCanvas::applyMarkers(const TrimWaveformMarkers& markers)
{
    // The old layout must be taken before the assignment, or the places the markers leave would
    // not be repainted.
    const TrimMarkerLayout before = markerLayout();
    m_markers = markers;
    const TrimMarkerLayout after = markerLayout();
    for (const QRectF& area : TrimMarkerLayout::changedAreas(before, after))
        update(area.toAlignedRect());
}

void TrimWaveformCanvas::changeEvent(QEvent* event)
{
    // The bars are stored in the tiles in the accent colour, so a new palette needs new tiles.
    if (event->type() == QEvent::PaletteChange)
        invalidateTiles();
    QWidget::changeEvent(event);
}

// The returned reference points into m_tiles and ends when the cache is cleared, which the next
// call may do; paintEvent draws it at once.
const QPixmap& TrimWaveformCanvas::tile(int index)
{
    auto found = m_tiles.find(index);
    if (found != m_tiles.end())
        return *found;
    // Tiles far from the view are dropped before the cache grows past a few screens.
    if (m_tiles.size() > 48)
        m_tiles.clear();
    // The pixmap is sized in device pixels while drawing stays in points: at a ratio of 2 a tile
    // has twice the pixels each way and stays sharp.
    const qreal ratio = devicePixelRatioF();
    const double left = double(index) * tileWidth;
    const double tileHeight = m_geometry.waveformHeight();
    QPixmap pixmap(QSize(int(std::ceil(tileWidth * ratio)), int(std::ceil(tileHeight * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is copied into the cache.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Shifts the origin so that paintTile can draw in the coordinates of the whole content.
        painter.translate(-left, 0);
        painter.setClipRect(QRectF(left, 0, tileWidth, tileHeight));
        paintTile(painter, left, left + tileWidth);
    }
    ++m_paintedTileCount;
    return *m_tiles.insert(index, pixmap);
}

void TrimWaveformCanvas::paintTile(QPainter& painter, double left, double right)
{
    const Appearance appearance = Appearance::of(*this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(255 * 0.86)));
    // Draws the whole background in each tile and lets the clip cut out its stretch, so the
    // rounded corners appear at the ends of the content and not at tile seams.
    painter.drawRoundedRect(m_geometry.waveformRect(), 8, 8);

    const int count = int(m_bars.size());
    if (count > 0) {
        painter.setBrush(appearance.accent());
        // The range is used as half open: the bar at last is not drawn.
        const auto [first, last] = m_geometry.barRange(left, right, count);
        for (int i = first; i < last; ++i)
            painter.drawRoundedRect(m_geometry.barRect(i, count, m_bars.at(i)), 1, 1);
    }
}

void TrimWaveformCanvas::paintLabel(QPainter& painter, const QRectF& rect, const QString& text,
                                    const QColor& backing, const QColor& textColour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(backing);
    painter.drawRoundedRect(rect, 6, 6);
    painter.setPen(textColour);
    // The 8 points on either side are the 16 that TrimMarkerLayout adds to the text's width;
    // labels held to their maximum width are the ones that elide.
    painter.drawText(rect.adjusted(8, 0, -8, 0), Qt::AlignCenter,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, int(std::ceil(rect.width() - 16))));
}

// Later drawing covers earlier: shading, outline, marker lines, then labels, with the preview
// label on top.
void TrimWaveformCanvas::paintOverlays(QPainter& painter, const TrimMarkerLayout& layout)
{
    const Appearance appearance = Appearance::of(*this);
    const QRectF waveform = m_geometry.waveformRect();
    QPainterPath rounded;
    rounded.addRoundedRect(waveform, 8, 8);

    painter.save();
    // Intersecting keeps the exposed clip set by paintEvent while the shading follows the rounded
    // corners; the restore below drops the rounded part again.
    painter.setClipPath(rounded, Qt::IntersectClip);
    const QColor shade(0, 0, 0, int(255 * 0.62));
    painter.fillRect(QRectF(0, 0, layout.startX(), waveform.height()), shade);
    painter.fillRect(QRectF(layout.endX(), 0, waveform.width() - layout.endX(), waveform.height()), shade);
    painter.restore();

    painter.setPen(QPen(QColor(255, 255, 255, int(255 * 0.75)), 2));
    painter.setBrush(Qt::NoBrush);
    // Moved in by half the pen's width, so the 2-point outline lies inside the kept part.
    painter.drawRect(layout.keptRect().adjusted(1, 1, -1, -1));

    painter.fillRect(layout.startLine(), appearance.green());
    painter.fillRect(layout.endLine(), appearance.red());
    painter.fillRect(layout.previewLine(), withAlpha(cyan(appearance), 0.9));

    painter.setFont(labelFont());
    paintLabel(painter, layout.startLabel(), startText(m_markers.trimStart), withAlpha(appearance.green(), 0.8),
               Qt::white);
    paintLabel(painter, layout.endLabel(), endText(m_markers.trimEnd), withAlpha(appearance.red(), 0.8), Qt::white);
    paintLabel(painter, layout.previewLabel(),
               QStringLiteral("再生位置  ") + trimHMSString(m_markers.previewDisplayTime()), cyan(appearance),
               Qt::black);
}

void TrimWaveformCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    const int firstTile = std::max(exposed.left() / tileWidth, 0);
    // QRect::right() is inclusive, so an area ending exactly at a tile's edge does not draw the
    // next tile.
    const int lastTile = exposed.right() / tileWidth;
    for (int index = firstTile; index <= lastTile; ++index)
        painter.drawPixmap(QPointF(double(index) * tileWidth, 0), tile(index));
    // Without a positive duration there are no markers to place, and presses are passed on too.
    if (!(m_markers.duration > 0))
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(exposed);
    paintOverlays(painter, markerLayout());
}

// Settles what a drag will move but moves nothing yet: a click without movement leaves the markers
// as they are.
void TrimWaveformCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !(m_markers.duration > 0)) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragTarget = markerLayout().targetAt(event->position());
    m_waveformDragMarker.reset();
    // The base handler ignores the event, which lets it go on to the parent widget.
    if (m_dragTarget == TrimMarkerLayout::Target::none)
        QWidget::mousePressEvent(event);
}

void TrimWaveformCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_dragTarget == TrimMarkerLayout::Target::none) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    dragTo(event->position().x());
}

void TrimWaveformCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragTarget = TrimMarkerLayout::Target::none;
        m_waveformDragMarker.reset();
    }
    QWidget::mouseReleaseEvent(event);
}

// Edits a copy of the markers, so that applyMarkers can still lay out the old state. The new state
// is stored before the signals go out, and receivers can read it.
void TrimWaveformCanvas::dragTo(double x)
{
    const double width = m_geometry.contentWidth();
    TrimWaveformMarkers next = m_markers;
    switch (m_dragTarget) {
    case TrimMarkerLayout::Target::none:
        return;
    case TrimMarkerLayout::Target::startMarker:
        next.updateMarker(TrimMarker::inPoint, x, width);
        break;
    case TrimMarkerLayout::Target::endMarker:
        next.updateMarker(TrimMarker::outPoint, x, width);
        break;
    case TrimMarkerLayout::Target::waveform:
        // The nearest boundary is chosen at the first move and kept until release; choosing again
        // at each move could switch boundaries in the middle of a drag.
        if (!m_waveformDragMarker)
            m_waveformDragMarker = next.nearestMarker(x, width);
        next.updateMarker(*m_waveformDragMarker, x, width);
        break;
    case TrimMarkerLayout::Target::previewMarker: {
        const double time = next.clampedPreviewTime(x, width);
        next.previewPosition = time;
        // This case returns before the comparison below, so each move asks for a seek even when
        // the time is unchanged. markersEdited goes out before the seek request.
        applyMarkers(next);
        emit markersEdited();
        emit previewSeekRequested(time);
        return;
    }
    }
    // A pointer moving on past a boundary's limit may leave the markers equal; then nothing is
    // repainted or signalled.
    if (next == m_markers)
        return;
    applyMarkers(next);
    emit markersEdited();
}

} // namespace quorvel::ui
