#pragma once

#include "DesignScaledWidget.h"
#include "PlaybackScheduler.h"

#include <QImage>
#include <QList>
#include <QPointF>

#include <optional>

namespace quorvel::ui {

// The bar graph of the displayed cue's peaks with the played part shaded, the playhead, and a
// spinner while the peaks are being worked out. The bars are drawn once per size, scale, palette
// and data into an image at the screen's own resolution; the progress is painted over it, and a
// change of progress repaints only the strip between the old and the new playhead. A click asks to
// seek to the clicked fraction of the width.
class WaveformView : public DesignScaledWidget {
    Q_OBJECT

public:
    // The spinner turns on `scheduler` (the window's delays).
    explicit WaveformView(PlaybackScheduler& scheduler, QWidget* parent = nullptr);
    ~WaveformView() override;

    const QList<float>& samples() const { return m_samples; }
    void setSamples(const QList<float>& samples);
    bool isLoading() const { return m_isLoading; }
    void setLoading(bool isLoading);
    double progress() const { return m_progress; }
    void setProgress(double progress);

    double designHeightForWidth(double designWidth) const override;

signals:
    // The clicked fraction of the width, not clamped.
    void seekRequested(double fraction);

protected:
    void paintDesign(QPainter& painter) override;
    void designScaleChanged() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void renderBars();
    void invalidateBars();
    void paintSpinner(QPainter& painter) const;
    QRectF spinnerRect() const;
    void updateDesignRect(const QRectF& designRect);

    PlaybackScheduler& m_scheduler;
    QList<float> m_samples;
    bool m_isLoading = false;
    double m_progress = 0;
    QImage m_bars;
    bool m_barsValid = false;
    int m_spinnerPhase = 0;
    PlaybackScheduler::TaskId m_spinnerTask = PlaybackScheduler::noTask;
    std::optional<QPointF> m_pressPosition;
};

} // namespace quorvel::ui
