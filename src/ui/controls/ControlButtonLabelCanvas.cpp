/*
 * Fits an icon and a caption on one centred line. The line is first measured at the full font
 * size, the font is then reduced if the canvas is too narrow, and painting measures again at the
 * resulting size before it places anything.
 */
#include "ControlButtonLabelCanvas.h"

#include "IconCatalogue.h"
#include "SystemFont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace quorvel::ui {

namespace {

const QString separation = QStringLiteral("  ");

} // namespace

ControlButtonLabelCanvas::ControlButtonLabelCanvas(QString title, QString systemImage, double fontSize)
    : m_title(std::move(title))
    , m_systemImage(std::move(systemImage))
    , m_fontSize(fontSize)
{
}

// At size 20 in a canvas 116 wide, 100 is available: a line of 125 gives 20 * 100 / 125 = 16. A
// line of 200 would give 10, but the lower limit holds it at 11, so the line may still be wider
// than the canvas.
double ControlButtonLabelCanvas::fittedFontSize(double fontSize, double measuredWidth, double canvasWidth)
{
    const double available = std::max(canvasWidth - horizontalMargin, 1.0);
    if (!(measuredWidth > available))
        return fontSize;
    return std::max(fontSize * minimumScaleFactor, fontSize * available / measuredWidth);
}

QFont ControlButtonLabelCanvas::captionFont(double fontSize)
{
    return SystemFont::font(fontSize, QFont::Bold);
}

double ControlButtonLabelCanvas::lineWidth(double fontSize) const
{
    const QFontMetricsF metrics(captionFont(fontSize));
    return fontSize + metrics.horizontalAdvance(separation + m_title);
}

double ControlButtonLabelCanvas::fontSizeFor(double canvasWidth) const
{
    return fittedFontSize(m_fontSize, lineWidth(m_fontSize), canvasWidth);
}

// Leaves the painter with the caption's font and pen set; a caller that needs its own has to save
// and restore them.
void ControlButtonLabelCanvas::paint(QPainter& painter, const QRectF& canvas, const QColor& colour) const
{
    const double size = fontSizeFor(canvas.width());
    const QFont font = captionFont(size);
    const QFontMetricsF metrics(font);
    const QString text = separation + m_title;
    const double width = size + metrics.horizontalAdvance(text);
    const double left = canvas.center().x() - width / 2;
    // Centres the box from ascent to descent. With ascent 15, descent 5 and a centre at 20, the
    // baseline is 25 and the box runs from 10 to 30.
    const double baseline = canvas.center().y() + (metrics.ascent() - metrics.descent()) / 2;

    // The icon sits on the caption's line, centred on its capital height.
    const double iconCentreY = baseline - metrics.capHeight() / 2;
    IconCatalogue::paint(painter, m_systemImage, QRectF(left, iconCentreY - size / 2, size, size), colour);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QPointF(left + size, baseline), text);
}

} // namespace quorvel::ui
