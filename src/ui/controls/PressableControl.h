#pragma once

#include "ControlPressTracker.h"
#include "DesignScaledWidget.h"

class QVariantAnimation;

namespace quorvel::ui {

// A button of ours that paints itself in design units: it tracks the pointer with a
// ControlPressTracker, is hit only inside its rounded shape, animates its pressed scale and can be
// activated by assistive technology. It takes no keyboard focus, so the window's playback keys
// (the space bar above all) never press it by accident.
class PressableControl : public DesignScaledWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 8;
    // The pressed scale eases out over this time, in seconds.
    static constexpr double scaleAnimationDuration = 0.06;

    PressableControl(ControlPressTracker::Trigger trigger, QWidget* parent = nullptr);

    // Pressed by the pointer.
    bool isPointerPressed() const { return m_tracker.isPressed(); }
    // The scale drawn now, on its way to targetScale().
    double displayedScale() const { return m_displayedScale; }
    // Runs the action as an activation by assistive technology does: only while enabled.
    void activate();

    QSize sizeHint() const override;

signals:
    void triggered();

protected:
    // The scale the look asks for in the current state.
    virtual double targetScale() const = 0;
    // The preferred size at scale 1, in design units.
    virtual QSizeF designSizeHint() const = 0;
    // Whether a design point hits the control (its rounded shape by default).
    virtual bool hitsControl(const QPointF& designPoint) const;
    // Call after any change of state that can change targetScale().
    void refreshLook();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void designScaleChanged() override;
    // Draws `paintContent` scaled about the centre by displayedScale().
    void paintDesign(QPainter& painter) final;
    virtual void paintContent(QPainter& painter) = 0;

private:
    bool hits(const QPointF& widgetPoint) const;

    ControlPressTracker m_tracker;
    double m_displayedScale = 1.0;
    QVariantAnimation* m_scaleAnimation;
};

} // namespace quorvel::ui
