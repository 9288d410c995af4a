/*
 * Keeps the scale given from outside and applies it to the painter before the subclass draws, so
 * paintDesign() works in the coordinates that designSize() reports.
 */
#include "DesignScaledWidget.h"

#include <QPainter>

namespace quorvel::ui {

DesignScaledWidget::DesignScaledWidget(QWidget* parent)
    : QWidget(parent)
{
}

void DesignScaledWidget::setDesignScale(double scale)
{
    if (qFuzzyCompare(scale, m_designScale))
        return;
    // Stored before the hook runs, so an override of designScaleChanged() that calls designScale()
    // or designSize() gets the new values.
    m_designScale = scale;
    designScaleChanged();
    update();
}

double DesignScaledWidget::designHeightForWidth(double) const
{
    return 0;
}

QSizeF DesignScaledWidget::designSize() const
{
    return QSizeF(width() / m_designScale, height() / m_designScale);
}

void DesignScaledWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(m_designScale, m_designScale);
    paintDesign(painter);
}

} // namespace quorvel::ui
