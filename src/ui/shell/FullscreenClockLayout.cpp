/*
 * Computes the clock's geometry from the window size alone, with no state beyond that size. Font
 * sizes come first; the view measures text with them, passes the time's width to timeScaleToFit()
 * and the final heights to stackLines(). The picker is placed apart from the stack, from the
 * bottom-right corner.
 */
#include "FullscreenClockLayout.h"

#include <algorithm>

namespace quorvel::ui {

FullscreenClockLayout::FullscreenClockLayout(const QSizeF& windowSize)
    : m_windowSize(windowSize)
{
}

double FullscreenClockLayout::stackSpacing() const
{
    return std::max(m_windowSize.height() * 0.025, 14.0);
}

double FullscreenClockLayout::titleFontSize() const
{
    return std::clamp(m_windowSize.height() * 0.06, 24.0, 46.0);
}

double FullscreenClockLayout::dateFontSize() const
{
    return std::clamp(m_windowSize.height() * 0.09, 34.0, 72.0);
}

double FullscreenClockLayout::timeFontSize() const
{
    // The tighter of height and width decides: 1920 x 1080 gives min(464.4, 365.7) = 365.7.
    return std::max(std::min(m_windowSize.height() * 0.43, m_windowSize.width() / 5.25), 72.0);
}

double FullscreenClockLayout::timeScaleToFit(double naturalTimeWidth) const
{
    // A zero width must not reach the division.
    if (naturalTimeWidth <= m_windowSize.width() || naturalTimeWidth <= 0)
        return 1.0;
    // In a 1000 wide window, 1500 gives 0.67, while 3000 gives 0.33 and is raised to 0.5.
    return std::max(m_windowSize.width() / naturalTimeWidth, minimumTimeScale);
}

std::array<QRectF, 3> FullscreenClockLayout::stackLines(double titleHeight, double dateHeight,
                                                        double timeHeight) const
{
    const double spacing = stackSpacing();
    const double total = titleHeight + dateHeight + timeHeight + 2 * spacing;
    const double width = m_windowSize.width();
    // Negative when the stack is taller than the window, so it overflows equally at top and
    // bottom.
    const double top = (m_windowSize.height() - total) / 2;
    const QRectF title(0, top, width, titleHeight);
    const QRectF date(0, title.bottom() + spacing, width, dateHeight);
    const QRectF time(0, date.bottom() + spacing, width, timeHeight);
    return {title, date, time};
}

QRectF FullscreenClockLayout::pickerPanel() const
{
    // 5 * 34 + 4 * 12 + 2 * 10 = 238 wide.
    const double width = colorButtonCount * colorButtonDiameter + (colorButtonCount - 1) * colorButtonSpacing +
                         2 * pickerPadding;
    const double height = colorButtonDiameter + 2 * pickerPadding;
    return QRectF(m_windowSize.width() - pickerInset - width, m_windowSize.height() - pickerInset - height, width,
                  height);
}

QRectF FullscreenClockLayout::colorButton(int index) const
{
    const QRectF panel = pickerPanel();
    return QRectF(panel.left() + pickerPadding + index * (colorButtonDiameter + colorButtonSpacing),
                  panel.top() + pickerPadding, colorButtonDiameter, colorButtonDiameter);
}

} // namespace quorvel::ui
