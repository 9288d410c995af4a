#pragma once

#include <optional>

namespace quorvel::ui {

// What a column divider does with a drag: the width follows the pointer from the width the drag
// started at, kept inside the allowed range. The start width is taken at the first movement, so
// a stored width outside the range (a narrow window) is brought into it by that movement.
class WidthResizeDrag {
public:
    void setAllowedRange(double minimum, double maximum);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }

    // The new width for a drag `translation` points from where it began; `currentWidth` is the
    // width the divider adjusts now.
    double dragChanged(double currentWidth, double translation);
    void dragEnded() { m_dragStartWidth.reset(); }
    std::optional<double> dragStartWidth() const { return m_dragStartWidth; }

private:
    double m_minimum = 0;
    double m_maximum = 0;
    std::optional<double> m_dragStartWidth;
};

} // namespace quorvel::ui
