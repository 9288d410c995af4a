/*
 * Each resize, new placement function or explicit request runs relayout(), which recomputes the
 * scale, asks the owner's function for rectangles in design units and applies them to the
 * children. The scale is handed on or the font adjusted before a child's geometry is set.
 */
#include "DesignScaledContainer.h"

#include "DesignScaledWidget.h"

#include <QFontInfo>
#include <QResizeEvent>
#include <QVariant>

namespace quorvel::ui {

DesignScaledContainer::DesignScaledContainer(double designHeight, QWidget* parent)
    : QWidget(parent)
    , m_designHeight(designHeight)
    , m_scale(QSizeF(0, designHeight), designHeight)
{
}

void DesignScaledContainer::setPlacement(PlacementFunction placement)
{
    m_placement = std::move(placement);
    relayout();
}

void DesignScaledContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void DesignScaledContainer::relayout()
{
    const double previous = m_scale.factor();
    m_scale = DesignScale(QSizeF(size()), m_designHeight);
    if (m_placement) {
        for (const Placement& placement : m_placement(m_scale.designSize())) {
            if (!placement.child)
                continue;
            if (auto* scaled = qobject_cast<DesignScaledWidget*>(placement.child))
                scaled->setDesignScale(m_scale.factor());
            else if (!qobject_cast<DesignScaledContainer*>(placement.child))
                applyFont(*placement.child);
            // A nested container scales itself: placed at its design height times s, it finds s.
            placement.child->setGeometry(m_scale.toWidget(placement.designRect));
        }
    }
    // Emitted last, so receivers find the children already placed at the new scale.
    if (!qFuzzyCompare(previous, m_scale.factor()))
        emit scaleChanged(m_scale.factor());
}

void DesignScaledContainer::applyFont(QWidget& child)
{
    // The child's font size in design pixels is kept on the child, taken the first time it is placed.
    static const char* const designFontProperty = "quorvelDesignFontPixelSize";
    QVariant designPixels = child.property(designFontProperty);
    if (!designPixels.isValid()) {
        const QFont& font = child.font();
        // pixelSize() is -1 for a font set in points; QFontInfo then gives the size in pixels
        // actually used.
        designPixels = double(font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize());
        child.setProperty(designFontProperty, designPixels);
    }
    // Working from the stored size keeps rounding from adding up: 13 at scale 0.5 becomes 7, and
    // back at scale 1 it is 13 again, not 14.
    const int pixels = m_scale.scaledPixelSize(designPixels.toDouble());
    if (child.font().pixelSize() != pixels) {
        QFont font = child.font();
        font.setPixelSize(pixels);
        child.setFont(font);
    }
}

} // namespace quorvel::ui
