#pragma once

#include "DesignScaledWidget.h"
#include "SingleLineSliderGeometry.h"

namespace quorvel::ui {

// The application's own horizontal slider: a thin line with a filled part and a round thumb,
// 22 high, filling the width it is given. It keeps no value of its own beyond the one it shows:
// its owner shows the bound value with setValue() and applies valueEdited(), which comes from
// the pointer (a plain click already sets a value) and from assistive technology, never otherwise.
// While disabled it is greyed and ignores every input.
class SingleLineSlider : public DesignScaledWidget {
    Q_OBJECT

public:
    SingleLineSlider(double lower, double upper, double step, const QString& accessibilityLabel, const QString& unit,
                     double thumbDiameter, QWidget* parent = nullptr);

    const SingleLineSliderGeometry& sliderGeometry() const { return m_geometry; }
    double value() const { return m_value; }
    // Shows the bound value. Never emits valueEdited.
    void setValue(double value);
    QString accessibilityLabel() const { return accessibleName(); }
    QString unit() const { return m_unit; }
    // The value as assistive technology reads it, e.g. "2.5秒".
    QString accessibleValueText() const;

    // Adjustment by assistive technology; ignored while disabled.
    void increment();
    void decrement();

    double designHeightForWidth(double designWidth) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The operator set this value; the owner stores it and shows the stored value.
    void valueEdited(double value);
    // A press starts and its release ends one gesture (one drag), for owners that group its edits.
    void editingStarted();
    void editingFinished();

protected:
    void paintDesign(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void designScaleChanged() override;

private:
    void edit(double value);
    void editAt(const QPointF& widgetPoint);

    SingleLineSliderGeometry m_geometry;
    QString m_unit;
    double m_value;
    bool m_isDragging = false;
};

} // namespace quorvel::ui
