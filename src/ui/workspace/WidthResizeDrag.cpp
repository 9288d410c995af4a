/*
 * Adds the whole translation to the remembered start width, so a pointer that overshoots a limit
 * must come back before the width changes.
 */
#include "WidthResizeDrag.h"

#include <algorithm>

namespace quorvel::ui {

void WidthResizeDrag::setAllowedRange(double minimum, double maximum)
{
    m_minimum = minimum;
    // std::clamp() needs a lower bound that is not above the upper one.
    m_maximum = std::max(minimum, maximum);
}

double WidthResizeDrag::dragChanged(double currentWidth, double translation)
{
    if (!m_dragStartWidth)
        m_dragStartWidth = currentWidth;
    return std::clamp(*m_dragStartWidth + translation, m_minimum, m_maximum);
}

} // namespace quorvel::ui
