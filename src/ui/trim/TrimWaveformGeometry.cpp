/*
 * Turns a view's size and zoom into the rectangles of the trim waveform. The constructor settles
 * the content width and waveform height once; the other methods only read them, so each result
 * follows from those two values and the arguments.
 */
#include "TrimWaveformGeometry.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

// The 42 points are the ruler's 38 plus 4 left over, so 304 offered gives a waveform of 262 and
// content of 300.
TrimWaveformGeometry::TrimWaveformGeometry(double availableWidth, double availableHeight, double zoom)
    : m_contentWidth(std::max(availableWidth - 2, zoom * (availableWidth - 2)))
    , m_waveformHeight(std::max(availableHeight - 42, minimumWaveformHeight))
{
    m_contentWidth = std::max(m_contentWidth, 0.0);
}

QRectF TrimWaveformGeometry::canvasRect() const
{
    return QRectF(0, canvasInset, m_contentWidth, m_waveformHeight - 2 * canvasInset);
}

int TrimWaveformGeometry::barCount() const
{
    return std::clamp(static_cast<int>(m_contentWidth * 0.25), minimumBarCount, maximumBarCount);
}

QRectF TrimWaveformGeometry::barRect(int index, int count, float value) const
{
    const QRectF canvas = canvasRect();
    const double slot = m_contentWidth / count;
    const double width = std::max(slot * 0.55, 1.0);
    const double height = std::max((canvas.height() - 24) * double(value), 2.0);
    const double centre = m_contentWidth * (index + 0.5) / count;
    return QRectF(centre - width / 2, canvas.center().y() - height / 2, width, height);
}

// One spare bar is added at each end: 199 bars on 798 points give [62, 129) for 256 to 512.
std::pair<int, int> TrimWaveformGeometry::barRange(double left, double right, int count) const
{
    if (count <= 0 || !(m_contentWidth > 0))
        return {0, 0};
    const double slot = m_contentWidth / count;
    const int first = std::clamp(static_cast<int>(std::floor(left / slot)) - 1, 0, count);
    const int last = std::clamp(static_cast<int>(std::ceil(right / slot)) + 1, 0, count);
    return {first, last};
}

} // namespace quorvel::ui
