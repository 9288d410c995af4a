#pragma once

#include "DesignScale.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace quorvel::ui {

// A view laid out for a design height and shown at the scale its height allows (see DesignScale).
// Its owner places the children in design units for the current design size; the container sets
// each child's geometry to that rectangle times the scale, hands the scale to children that paint
// in design units (DesignScaledWidget) and scales the font of every other child, so standard
// widgets (text fields, labels) shrink with the rest and every control is hit where it is drawn.
// A standard child's font is read as its design font the first time it is placed: set it before.
// Containers nest: a section built as a container of its own design height, placed at that height
// in design units, arrives at the same scale.
class DesignScaledContainer : public QWidget {
    Q_OBJECT

public:
    struct Placement {
        QWidget* child;
        QRectF designRect;
    };
    using PlacementFunction = std::function<std::vector<Placement>(const QSizeF& designSize)>;

    explicit DesignScaledContainer(double designHeight, QWidget* parent = nullptr);

    // The children must be children of this container. Replaces any earlier function.
    void setPlacement(PlacementFunction placement);
    // Lays the children out again (after a change that moves them, such as one being hidden).
    void relayout();

    double designHeight() const { return m_designHeight; }
    const DesignScale& scale() const { return m_scale; }

signals:
    void scaleChanged(double factor);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyFont(QWidget& child);

    double m_designHeight;
    DesignScale m_scale;
    PlacementFunction m_placement;
};

} // namespace quorvel::ui
