#pragma once

#include <QWidget>

namespace quorvel::ui {

// One line of text that fills its width. When it does not fit, its font may first shrink in
// proportion, down to a minimum share of its size (none unless set); what still does not fit is
// cut at the tail.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    void setTextColor(const QColor& colour);
    // The least share of the font's size the text may shrink to, from 0.01 to 1 (1: never shrinks).
    void setMinimumScaleFactor(double factor);
    double minimumScaleFactor() const { return m_minimumScaleFactor; }

    // The pixel size for text `textWidth` wide at `pixelSize` in `width`: the size itself when it
    // fits, else the size in proportion, in whole pixels, never below `minimumScaleFactor` of it.
    static int fittedPixelSize(int pixelSize, double textWidth, double width, double minimumScaleFactor);
    // The font the text is drawn in at the label's width.
    QFont fittedFont() const;
    // The text as drawn: whole, or cut at the tail when it does not fit even in the fitted font.
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_colour;
    double m_minimumScaleFactor = 1;
};

} // namespace quorvel::ui
