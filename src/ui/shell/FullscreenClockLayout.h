#pragma once

#include <QRectF>
#include <QSizeF>

#include <array>

namespace quorvel::ui {

// Where the clock window puts its texts and its colour picker, from the window's size alone.
// Sizes are device-independent pixels. Text measuring stays with the view: it hands in the
// measured heights and widths.
class FullscreenClockLayout {
public:
    static constexpr int colorButtonCount = 5;
    static constexpr double pickerInset = 28;
    static constexpr double pickerPadding = 10;
    static constexpr double pickerCornerRadius = 12;
    static constexpr double colorButtonDiameter = 34;
    static constexpr double colorButtonSpacing = 12;
    // The time may shrink down to this share of its size to fit the width.
    static constexpr double minimumTimeScale = 0.5;

    explicit FullscreenClockLayout(const QSizeF& windowSize);

    QSizeF windowSize() const { return m_windowSize; }

    double stackSpacing() const;
    double titleFontSize() const;
    double dateFontSize() const;
    // Before any shrinking to fit.
    double timeFontSize() const;

    // The factor the time text is drawn at: 1 when its natural width fits the window, else the
    // share that fits, but never below minimumTimeScale (what is wider still is clipped).
    double timeScaleToFit(double naturalTimeWidth) const;

    // The three lines of the stack (title, date, time), full window width, centred together in
    // the window with stackSpacing() between them.
    std::array<QRectF, 3> stackLines(double titleHeight, double dateHeight, double timeHeight) const;

    // The translucent panel in the bottom-right corner and the colour buttons on it, in picker
    // order.
    QRectF pickerPanel() const;
    QRectF colorButton(int index) const;

private:
    QSizeF m_windowSize;
};

} // namespace quorvel::ui
