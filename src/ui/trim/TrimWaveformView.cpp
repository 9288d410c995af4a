/*
 * Hosts the canvas in a horizontally scrolling area and keeps its geometry in step with the
 * viewport and zoom. Samples and markers pass straight through to the canvas, and its two signals
 * are forwarded outward. Resizing, showing and zooming all recompute the geometry; showing and
 * zooming also scroll the preview marker towards the middle, one event loop pass later.
 */
#include "TrimWaveformView.h"

#include "TrimMarkerLayout.h"
#include "TrimWaveformCanvas.h"
#include "TrimWaveformGeometry.h"

#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace quorvel::ui {

TrimWaveformView::TrimWaveformView(QWidget* parent)
    : QScrollArea(parent)
    , m_canvas(new TrimWaveformCanvas)
{
    setFrameShape(QFrame::NoFrame);
    // The canvas gets its geometry from relayout, so the scroll area must not stretch it to the
    // viewport.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(m_canvas);
    viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("トリミング波形"));
    connect(m_canvas, &TrimWaveformCanvas::markersEdited, this, &TrimWaveformView::markersEdited);
    connect(m_canvas, &TrimWaveformCanvas::previewSeekRequested, this, &TrimWaveformView::previewSeekRequested);
}

QSize TrimWaveformView::minimumSizeHint() const
{
    return QSize(200, 250);
}

void TrimWaveformView::setSamples(const QList<float>& samples)
{
    m_canvas->setSamples(samples);
}

void TrimWaveformView::setMarkers(const TrimWaveformMarkers& markers)
{
    m_canvas->setMarkers(markers);
}

const TrimWaveformMarkers& TrimWaveformView::markers() const
{
    return m_canvas->markers();
}

void TrimWaveformView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, 1.0, 8.0);
    // An unchanged zoom returns early, so it does not scroll the operator's view back to the
    // preview marker.
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    relayout();
    centrePreviewAnchorSoon();
}

bool TrimWaveformView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        relayout();
    return QScrollArea::viewportEvent(event);
}

void TrimWaveformView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    relayout();
    centrePreviewAnchorSoon();
}

void TrimWaveformView::relayout()
{
    // The content is 4 points lower than the space offered; the scroll bar, when there is one,
    // takes its own room below the content rather than those 4 points.
    m_canvas->setLayoutGeometry(TrimWaveformGeometry(width(), viewport()->height() + 4, m_zoom));
}

void TrimWaveformView::centrePreviewAnchorSoon()
{
    // After one pass of the event loop, when the scroll range knows the new content width.
    if (m_centringPending)
        return;
    // Further requests before the timer fires join this one, so they centre only once.
    m_centringPending = true;
    QTimer::singleShot(0, this, [this] {
        m_centringPending = false;
        centrePreviewAnchor();
    });
}

void TrimWaveformView::centrePreviewAnchor()
{
    const double anchor = m_canvas->markerLayout().previewX();
    // The scroll bar limits the value to its range: a marker at 100 in an 800 wide viewport asks
    // for -300 and gets the left end.
    horizontalScrollBar()->setValue(int(anchor - viewport()->width() / 2.0));
}

} // namespace quorvel::ui
