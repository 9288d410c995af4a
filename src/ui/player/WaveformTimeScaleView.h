#pragma once

#include "DesignScaledWidget.h"
#include "WaveformTimeScale.h"

#include <optional>

namespace quorvel::ui {

// The time scale under the waveform, for the played section's length. It is laid out again only
// when the length or the width changes.
class WaveformTimeScaleView : public DesignScaledWidget {
    Q_OBJECT

public:
    explicit WaveformTimeScaleView(QWidget* parent = nullptr);

    double duration() const { return m_duration; }
    void setDuration(double duration);
    // The scale as it is drawn at the current width.
    const WaveformTimeScale& scale() const;

    double designHeightForWidth(double designWidth) const override;

protected:
    void paintDesign(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;
    void designScaleChanged() override;

private:
    void relayout();

    double m_duration = 0;
    mutable std::optional<WaveformTimeScale> m_scale;
};

} // namespace quorvel::ui
