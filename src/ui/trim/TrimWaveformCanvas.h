#pragma once

#include "TrimMarker.h"
#include "TrimMarkerLayout.h"
#include "TrimWaveformGeometry.h"
#include "TrimWaveformMarkers.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace quorvel::ui {

class TrimRulerView;

// The scrolled content of the trim waveform: the bars with the ruler under them, the darkened
// trimmed areas, the kept part's outline and the three markers, and the drags that move them. The
// bars are painted once per size, zoom, data and palette into tiles at device resolution; a
// change of the markers repaints only the areas it touches, none of which reaches the ruler.
class TrimWaveformCanvas : public QWidget {
    Q_OBJECT

public:
    static constexpr int tileWidth = 256;

    explicit TrimWaveformCanvas(QWidget* parent = nullptr);

    void setSamples(const QList<float>& samples);
    void setMarkers(const TrimWaveformMarkers& markers);
    const TrimWaveformMarkers& markers() const { return m_markers; }
    // The content size for the space the view offers and the zoom.
    void setLayoutGeometry(const TrimWaveformGeometry& geometry);
    const TrimWaveformGeometry& layoutGeometry() const { return m_geometry; }
    TrimMarkerLayout markerLayout() const;
    // How many bar tiles have been painted since the canvas was made.
    int paintedTileCount() const { return m_paintedTileCount; }
    TrimRulerView* ruler() const { return m_ruler; }

signals:
    // START, END or the preview position moved under the pointer.
    void markersEdited();
    void previewSeekRequested(double time);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void invalidateTiles();
    const QPixmap& tile(int index);
    void paintTile(QPainter& painter, double left, double right);
    void paintOverlays(QPainter& painter, const TrimMarkerLayout& layout);
    void paintLabel(QPainter& painter, const QRectF& rect, const QString& text, const QColor& backing,
                    const QColor& textColour);
    void applyMarkers(const TrimWaveformMarkers& markers);
    void dragTo(double x);

    TrimRulerView* m_ruler;
    TrimWaveformGeometry m_geometry{0, 0, 1};
    TrimWaveformMarkers m_markers;
    QList<float> m_samples;
    // Derived once per size and data.
    QList<float> m_bars;
    QHash<int, QPixmap> m_tiles;
    int m_paintedTileCount = 0;

    TrimMarkerLayout::Target m_dragTarget = TrimMarkerLayout::Target::none;
    // The marker a drag on the waveform moves; picked on its first move.
    std::optional<TrimMarker> m_waveformDragMarker;
};

} // namespace quorvel::ui
