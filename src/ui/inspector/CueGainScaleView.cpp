/*
 * Draws the row of scale numbers across the design width, placing each by its share of the width.
 */
#include "CueGainScaleView.h"

#include "Appearance.h"

#include <QPainter>

namespace quorvel::ui {

CueGainScaleView::CueGainScaleView(QWidget* parent)
    : DesignScaledWidget(parent)
{
}

void CueGainScaleView::paintDesign(QPainter& painter)
{
    QFont numbers = font();
    numbers.setPixelSize(10);
    numbers.setWeight(QFont::Medium);
    painter.setFont(numbers);
    painter.setPen(Appearance::of(*this).secondaryText());
    const QSizeF size = designSize();
    constexpr int count = 10;  // −60 … 30
    for (int i = 0; i < count; ++i) {
        const QString text = QString::number(-60 + 10 * i);
        // Ten numbers leave nine gaps, so dividing by count - 1 puts the first at 0 and the last
        // at the full width; −30 (i = 3) lands at one third.
        const double x = size.width() * i / (count - 1);
        Qt::Alignment alignment = Qt::AlignHCenter;
        QRectF box(x - 20, 0, 40, size.height());
        // A box centred on either end would lie half outside the widget.
        if (i == 0) {
            alignment = Qt::AlignLeft;
            box = QRectF(0, 0, 40, size.height());
        } else if (i == count - 1) {
            alignment = Qt::AlignRight;
            box = QRectF(size.width() - 40, 0, 40, size.height());
        }
        painter.drawText(box, alignment | Qt::AlignVCenter, text);
    }
}

} // namespace quorvel::ui
