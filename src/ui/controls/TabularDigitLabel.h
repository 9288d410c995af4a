#pragma once

#include "TabularDigitText.h"

#include <QLabel>

#include <optional>

namespace quorvel::ui {

// A one-line label whose digits all take the same width (TabularDigitText), so that a time
// shown in it keeps its width as its digits change. It reads and aligns like a QLabel: the text,
// the font (a scaled font too) and the horizontal and vertical alignment are the label's own.
class TabularDigitLabel : public QLabel {
    Q_OBJECT

public:
    explicit TabularDigitLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const TabularDigitText& digits() const;

    mutable std::optional<TabularDigitText> m_digits;
};

} // namespace quorvel::ui
