#pragma once

#include <QWidget>

namespace quorvel::ui {

// A group of a settings window (the settings window, the remote control window): the control background colour in a rounded rectangle of radius
// 10, optionally outlined in the separator colour. Holds whatever layout is set on it.
class SettingsPanel : public QWidget {
    Q_OBJECT

public:
    explicit SettingsPanel(bool outlined, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_outlined;
};

} // namespace quorvel::ui
