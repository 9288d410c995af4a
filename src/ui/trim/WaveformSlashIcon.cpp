#include "WaveformSlashIcon.h"

#include "Appearance.h"
#include "IconCatalogue.h"

#include <QPainter>

namespace quorvel::ui {

WaveformSlashIcon::WaveformSlashIcon(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
}

void WaveformSlashIcon::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Appearance::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect().adjusted(6, 6, -6, -6);
    IconCatalogue::icon(QStringLiteral("waveform"), appearance.secondaryText()).paint(&painter, area);
    // The stroke has a gap of the window colour around it, so it reads over the glyph.
    const QLineF slash(area.topLeft() + QPointF(4, 4), area.bottomRight() - QPointF(4, 4));
    painter.setPen(QPen(appearance.windowBackground(), 8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(slash);
    painter.setPen(QPen(appearance.secondaryText(), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(slash);
}

} // namespace quorvel::ui
