#pragma once

#include <QWidget>

namespace quorvel::ui {

// The settings window: fixed in size, opened from the application menu, hidden (not destroyed)
// when closed so that it opens again where it was.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 620;
    static constexpr int fixedHeight = 720;

    explicit SettingsWindow(QWidget* parent = nullptr);
};

} // namespace quorvel::ui
