#pragma once

#include <QWidget>

namespace quorvel::ui {

struct ApplicationServices;
class SettingsView;

// The settings window: fixed in size, opened from the application menu, hidden (not destroyed)
// when closed so that it opens again where it was. Return saves, as "変更を保存" does. Closing it
// without saving drops the draft: the next opening shows the live name and keys again.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 620;
    static constexpr int fixedHeight = 720;

    explicit SettingsWindow(ApplicationServices& services, QWidget* parent = nullptr);

    SettingsView& view() const { return *m_view; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    SettingsView* m_view;
};

} // namespace quorvel::ui
