#pragma once

#include <QFont>
#include <QString>

class QColor;
class QPainter;
class QRectF;

namespace quorvel::ui {

// The one-line label of a large transport button: its icon, two spaces and its caption in one
// bold font, drawn centred. When the line is wider than the canvas allows, the font shrinks in
// proportion, but never below 55 % of its size.
class ControlButtonLabelCanvas {
public:
    static constexpr double minimumScaleFactor = 0.55;
    // Room kept free across the canvas, in design units.
    static constexpr double horizontalMargin = 16;

    ControlButtonLabelCanvas(QString title, QString systemImage, double fontSize);

    // The size of the font for a line `measuredWidth` wide at `fontSize` in a canvas `canvasWidth` wide.
    static double fittedFontSize(double fontSize, double measuredWidth, double canvasWidth);

    double fontSize() const { return m_fontSize; }
    // The width of the whole line at a font size: the icon is as wide as the font is high.
    double lineWidth(double fontSize) const;
    double fontSizeFor(double canvasWidth) const;
    void paint(QPainter& painter, const QRectF& canvas, const QColor& colour) const;

private:
    static QFont captionFont(double fontSize);

    QString m_title;
    QString m_systemImage;
    double m_fontSize;
};

} // namespace quorvel::ui
