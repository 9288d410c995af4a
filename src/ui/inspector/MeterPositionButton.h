#pragma once

#include <QAbstractButton>

namespace quorvel::ui {

// "Pre" or "Post" above the meters: 11-point bold on a rounded face, white on the accent colour
// when it is the chosen signal, primary text on a faint grey otherwise.
class MeterPositionButton : public QAbstractButton {
    Q_OBJECT

public:
    MeterPositionButton(const QString& title, const QString& help, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Its width in design units: the title plus 6 points on each side.
    double designWidth() const { return m_designWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    double m_designWidth = 0;
};

} // namespace quorvel::ui
