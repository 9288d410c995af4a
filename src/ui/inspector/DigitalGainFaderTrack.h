#pragma once

#include "DesignScaledWidget.h"

namespace quorvel::ui {

// The scale column and the track of the master fader, painted in design units: a slot, 25 ticks
// and a grey knob at the value. A press or drag on the track chooses the value under the pointer;
// while locked the pointer is ignored.
class DigitalGainFaderTrack : public DesignScaledWidget {
    Q_OBJECT

public:
    static constexpr double scaleWidth = 30;
    static constexpr double spacing = 6;
    static constexpr double trackWidth = 54;
    static constexpr double knobWidth = 34;
    static constexpr double knobHeight = 42;

    explicit DigitalGainFaderTrack(QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);

    // The knob's rectangle and the track's, in design units (for tests and hit testing).
    QRectF knobRect() const;
    QRectF trackRect() const;

signals:
    void valueEdited(double value);
    void editingStarted();
    void editingFinished();

protected:
    void paintDesign(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void editAt(const QPointF& widgetPoint);

    double m_value = 0;
    bool m_locked = false;
    bool m_dragging = false;
};

} // namespace quorvel::ui
