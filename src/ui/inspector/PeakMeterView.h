#pragma once

#include "DesignScaledWidget.h"
#include "PeakMeterScale.h"
#include "MeterLevelText.h"

#include <QPixmap>
#include <QRegion>

#include <array>

namespace quorvel::ui {

// The two meter channels, L and R, side by side: the level as text, the scale, the clip lamp and
// the 36-segment bar of each. Everything that does not move (scale, labels, bar frames, unlit
// segments) is drawn once per size into a picture, and so is the fully lit bar; a new pair of
// levels repaints only the segments, lamps and texts whose state changed, both channels in one
// paint.
class PeakMeterView : public DesignScaledWidget {
    Q_OBJECT

public:
    static constexpr double channelWidth = 68;
    static constexpr double channelSpacing = 4;
    static constexpr double channelHeight = 318;
    static constexpr double textHeight = 14;
    static constexpr double columnSpacing = 5;
    static constexpr double scaleColumnWidth = 24;
    static constexpr double barWidth = 34;
    static constexpr double lampHeight = 13;
    static constexpr double barHeight = 258;  // peakMeterBarHeight

    struct ChannelState {
        std::array<PeakMeterScale::SegmentState, PeakMeterScale::segmentCount> segments{};
        bool clipping = false;
        QString text;
        friend bool operator==(const ChannelState&, const ChannelState&) = default;
    };

    explicit PeakMeterView(QWidget* parent = nullptr);

    void setLevels(float left, float right);
    const ChannelState& channel(int index) const { return m_channels[index]; }

    // Where each part of channel 0 or 1 is, in design units.
    QRectF textRect(int channel) const;
    QRectF lampRect(int channel) const;
    QRectF barRect(int channel) const;
    QRectF segmentRect(int channel, int segment) const;

    // The colour the meter is drawn on.
    void setBackgroundColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintDesign(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void designScaleChanged() override;

private:
    static ChannelState stateFor(float level);
    double channelLeft(int channel) const;
    double rowLeft(int channel) const;
    void invalidateCache();
    void ensureCache();
    QPixmap renderLayer(bool lit) const;
    void paintLayer(QPainter& painter, bool lit) const;
    void updateDesignRect(const QRectF& rect);
    void paintLevelTexts(QPainter& painter, const QRegion& region);

    std::array<ChannelState, 2> m_channels;
    QColor m_background;
    QPixmap m_unlitLayer;
    QPixmap m_litLayer;
    bool m_cacheValid = false;
    MeterLevelText m_levelText;
};

} // namespace quorvel::ui
