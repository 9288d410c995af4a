#pragma once

#include <QPushButton>

#include <optional>

namespace quorvel::ui {

// The buttons of the settings window: the title in white 13-point semibold on a dark grey rounded
// face with a faint white outline, the same in both appearances. Exactly `width` wide when given,
// otherwise as wide as the title plus 10 points on each side; at least 26 points high.
class SettingsButtonLabel : public QPushButton {
    Q_OBJECT

public:
    explicit SettingsButtonLabel(const QString& title, std::optional<int> width = std::nullopt,
                                 QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> m_width;
};

} // namespace quorvel::ui
