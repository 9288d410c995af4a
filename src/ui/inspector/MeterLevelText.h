#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace quorvel::ui {

// Draws the meters' level texts ("-12.5 dBFS", "−∞ dBFS") fast enough for every meter tick: each
// piece a level text is made of (a digit, the sign, the point, " dBFS", "−∞ dBFS") is rendered once
// for the font, colour and scale, and a text is put together from those pictures, digits in cells
// of equal width so that the text does not jitter as it changes.
class MeterLevelText {
public:
    void setStyle(const QFont& font, const QColor& colour, double scale, double devicePixelRatio);

    // Draws `text` centred in `box` (widget pixels). False, drawing nothing, when the text holds a
    // piece it does not know or is wider than the box.
    bool draw(QPainter& painter, const QRectF& box, const QString& text);

private:
    struct Piece {
        QPixmap picture;
        double advance = 0;  // widget pixels
    };
    const Piece* piece(const QString& name);
    bool split(const QString& text, QList<const Piece*>& pieces);

    QFont m_font;
    QColor m_colour;
    double m_scale = 0;
    double m_ratio = 0;
    double m_height = 0;
    double m_digitAdvance = 0;
    QHash<QString, Piece> m_pieces;
};

} // namespace quorvel::ui
