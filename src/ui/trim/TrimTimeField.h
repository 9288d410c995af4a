#pragma once

#include "TrimTimeComponent.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;

namespace quorvel::ui {

// One boundary's time as three typed fields, hours : minutes : seconds, under a title. A part
// is read when its field is submitted or loses the focus; text that is not a number puts the last
// value back. The new time stays inside the field's range.
class TrimTimeField : public QWidget {
    Q_OBJECT

public:
    explicit TrimTimeField(const QString& title, QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    void setRange(double lowerBound, double upperBound);
    double lowerBound() const { return m_lowerBound; }
    double upperBound() const { return m_upperBound; }

    QLineEdit* componentField(TrimTimeComponent component) const;

signals:
    // The operator typed a new time (already limited to the range).
    void valueEdited(double value);

private:
    void commit(TrimTimeComponent component);
    void showValue();

    double m_value = 0;
    double m_lowerBound = 0;
    double m_upperBound = 0;
    QLabel* m_title;
    std::array<QLineEdit*, 3> m_fields{};
};

} // namespace quorvel::ui
