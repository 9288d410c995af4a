/*
 * Draws a line of text fitted to the widget's current width. The fitted font and the cut text are
 * not stored: paintEvent derives both from the text, font and width each time, so there is nothing
 * to refresh after a resize. The setters only keep their value and ask for a repaint.
 */
#include "ElidedLabel.h"

#include "TextElision.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

// Whole pixels, never below the smallest share allowed.
int smallestPixelSize(int pixelSize, double minimumScaleFactor)
{
    // The 1e-9 absorbs rounding error: a product held as 12.000000000000002 stays 12 instead of
    // becoming 13. A pixel size must be at least 1.
    return std::max(int(std::ceil(pixelSize * minimumScaleFactor - 1e-9)), 1);
}

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    update();
}

void ElidedLabel::setTextColor(const QColor& colour)
{
    m_colour = colour;
    update();
}

void ElidedLabel::setMinimumScaleFactor(double factor)
{
    m_minimumScaleFactor = std::clamp(factor, 0.01, 1.0);
    update();
}

int ElidedLabel::fittedPixelSize(int pixelSize, double textWidth, double width, double minimumScaleFactor)
{
    if (textWidth <= width || minimumScaleFactor >= 1)
        return pixelSize;
    // Rounded down so that the text fits.
    const int fitted = int(std::floor(pixelSize * std::max(width, 0.0) / textWidth));
    // Text 200 wide at 20 pixels in a width of 150 gives 15; with a minimum share of 0.8 the
    // result is 16, and displayedText cuts what still overflows.
    return std::max(fitted, smallestPixelSize(pixelSize, minimumScaleFactor));
}

QFont ElidedLabel::fittedFont() const
{
    QFont fitted = font();
    // A font set in points reports a pixel size of -1; it is returned unshrunk, so its text is
    // only cut.
    if (fitted.pixelSize() <= 0)
        return fitted;
    const int pixelSize = fitted.pixelSize();
    const int smallest = smallestPixelSize(pixelSize, m_minimumScaleFactor);
    int size = fittedPixelSize(pixelSize, QFontMetricsF(fitted).horizontalAdvance(m_text), width(), m_minimumScaleFactor);
    fitted.setPixelSize(size);
    // Glyphs do not scale exactly with the size: a pixel less where the estimate still overflows.
    while (size > smallest && QFontMetricsF(fitted).horizontalAdvance(m_text) > width())
        fitted.setPixelSize(--size);
    return fitted;
}

QString ElidedLabel::displayedText() const
{
    return TextElision::elided(QFontMetricsF(fittedFont()), m_text, width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The cast drops the fraction and the + 1 makes up for it: 80.4 becomes 81, so text in the
    // unshrunk font fits at this size.
    return QSize(int(metrics.horizontalAdvance(m_text)) + 1, int(metrics.height()) + 1);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // A width of 0 lets a layout squeeze the label, which then shrinks or cuts its text.
    return QSize(0, sizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(fittedFont());
    // The colour is invalid until setTextColor is given one; until then the palette decides.
    painter.setPen(m_colour.isValid() ? m_colour : palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, displayedText());
}

} // namespace quorvel::ui
