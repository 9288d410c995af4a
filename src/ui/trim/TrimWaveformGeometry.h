#pragma once

#include <QList>
#include <QRectF>

#include <utility>

namespace quorvel::ui {

// Where the parts of the trim waveform go for a view `availableWidth` × `availableHeight` points
// at a zoom: the scrolled content (waveform with the ruler under it) and the bars of the peaks.
class TrimWaveformGeometry {
public:
    static constexpr double rulerHeight = 38;
    static constexpr double minimumWaveformHeight = 170;
    static constexpr double canvasInset = 8;
    static constexpr int minimumBarCount = 120;
    static constexpr int maximumBarCount = 4000;

    TrimWaveformGeometry(double availableWidth, double availableHeight, double zoom);

    double contentWidth() const { return m_contentWidth; }
    double contentHeight() const { return m_waveformHeight + rulerHeight; }
    double waveformHeight() const { return m_waveformHeight; }
    // The rounded dark area the bars sit on.
    QRectF waveformRect() const { return QRectF(0, 0, m_contentWidth, m_waveformHeight); }
    // The bars' drawing area: the waveform less 8 points above and below.
    QRectF canvasRect() const;
    QRectF rulerRect() const { return QRectF(0, m_waveformHeight, m_contentWidth, rulerHeight); }

    // How many bars the content width holds: a quarter per point, 120 to 4000.
    int barCount() const;
    // The bar for one resampled value: centred on its slot, 55 % of the slot wide (at least 1),
    // at least 2 high, centred vertically in the canvas.
    QRectF barRect(int index, int count, float value) const;
    // The bars whose rectangles may reach into [left, right).
    std::pair<int, int> barRange(double left, double right, int count) const;

private:
    double m_contentWidth;
    double m_waveformHeight;
};

} // namespace quorvel::ui
