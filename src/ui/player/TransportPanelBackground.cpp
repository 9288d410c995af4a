/*
 * Draws one filled, outlined rounded rectangle and leaves the painter's state as it found it.
 */
#include "TransportPanelBackground.h"

#include "Appearance.h"

#include <QPainter>

namespace quorvel::ui::TransportPanelBackground {

void paint(QPainter& painter, const QRectF& designRect, const Appearance& appearance)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(appearance.windowBackground());
    painter.setPen(QPen(appearance.separator(), 1));
    // Half a unit of inset keeps the 1-unit outline inside designRect: the edge at 0 is stroked
    // from 0 to 1.
    const QRectF shape = designRect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(shape, cornerRadius, cornerRadius);
    painter.restore();
}

} // namespace quorvel::ui::TransportPanelBackground
