/*
 * Paints the rounded background of a settings group, looking up its colours at each paint.
 */
#include "SettingsPanel.h"

#include "Appearance.h"

#include <QPainter>

namespace quorvel::ui {

SettingsPanel::SettingsPanel(bool outlined, QWidget* parent)
    : QWidget(parent)
    , m_outlined(outlined)
{
}

void SettingsPanel::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Appearance::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_outlined ? QPen(appearance.separator(), 1) : Qt::NoPen);
    painter.setBrush(appearance.controlBackground());
    // The half-pixel inset keeps the 1-pixel outline wholly inside the widget, where it would
    // otherwise be clipped at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace quorvel::ui
