#pragma once

#include "TrimWaveformMarkers.h"

#include <QList>
#include <QScrollArea>

namespace quorvel::ui {

class TrimWaveformCanvas;

// A cue's whole file as a horizontally scrolling, zoomable waveform with its START, END and
// preview markers and a ruler of the file's time line. The times belong to the editor: it sets
// them, and the view reports the operator's drags with markersEdited (START, END or the preview
// position moved) and previewSeekRequested (the preview marker was dragged to a time).
class TrimWaveformView : public QScrollArea {
    Q_OBJECT

public:
    explicit TrimWaveformView(QWidget* parent = nullptr);

    void setSamples(const QList<float>& samples);
    void setMarkers(const TrimWaveformMarkers& markers);
    const TrimWaveformMarkers& markers() const;
    // Magnification 1 to 8; after a change the preview marker is brought to the middle.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }

    TrimWaveformCanvas* canvas() const { return m_canvas; }

    QSize minimumSizeHint() const override;

signals:
    void markersEdited();
    void previewSeekRequested(double time);

protected:
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();
    void centrePreviewAnchorSoon();
    void centrePreviewAnchor();

    TrimWaveformCanvas* m_canvas;
    double m_zoom = 1;
    bool m_centringPending = false;
};

} // namespace quorvel::ui
