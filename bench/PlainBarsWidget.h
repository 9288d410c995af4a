#pragma once

// The baseline of the trim waveform benchmark: a plain widget that paints a stretch of bars
// straight onto itself on every frame, the way any waveform widget would without caches or
// layers: the rounded dark background and the bars visible at a scroll offset, nothing else.

#include "TrimWaveformGeometry.h"

#include <QColor>
#include <QList>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

class PlainBarsWidget : public QWidget {
public:
    PlainBarsWidget(const quorvel::ui::TrimWaveformGeometry& geometry, QList<float> bars, double scrollOffset)
        : m_geometry(geometry)
        , m_bars(std::move(bars))
        , m_scrollOffset(scrollOffset)
    {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    // How many bars the last frame painted.
    int paintedBarCount() const { return m_paintedBarCount; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(event->rect());
        painter.translate(-m_scrollOffset, 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.86)));
        painter.drawRoundedRect(m_geometry.waveformRect(), 8, 8);
        painter.setBrush(QColor(0x00, 0x7A, 0xFF));
        const int count = int(m_bars.size());
        const auto [first, last] = m_geometry.barRange(m_scrollOffset, m_scrollOffset + width(), count);
        for (int i = first; i < last; ++i)
            painter.drawRoundedRect(m_geometry.barRect(i, count, m_bars.at(i)), 1, 1);
        m_paintedBarCount = last - first;
    }

private:
    quorvel::ui::TrimWaveformGeometry m_geometry;
    QList<float> m_bars;
    double m_scrollOffset;
    int m_paintedBarCount = 0;
};
