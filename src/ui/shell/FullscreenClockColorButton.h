#pragma once

#include "FullscreenClockColor.h"

#include <QAbstractButton>

namespace quorvel::ui {

// One round button of the clock's colour picker: a disc in the option's text colour with a thick
// ring when it is the chosen colour and a thin one otherwise. Its checked state mirrors the stored
// choice and is set only from there, never by a click, since a stored value may name no colour.
class FullscreenClockColorButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double selectedRingWidth = 4;
    static constexpr double ringWidth = 1;

    explicit FullscreenClockColorButton(FullscreenClockColor color, QWidget* parent = nullptr);

    FullscreenClockColor color() const { return m_color; }
    // The widget reaches this far beyond the disc on every side, so that the thick ring, drawn
    // centred on the disc's edge, is not cut off.
    static double ringOverhang() { return selectedRingWidth / 2; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    bool hitButton(const QPoint& position) const override;

private:
    FullscreenClockColor m_color;
};

} // namespace quorvel::ui
