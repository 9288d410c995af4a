/*
 * Composes level texts from cached pictures of their parts. setStyle must come before draw, since
 * it supplies the font, scale and cell sizes the pictures are made with. draw splits the text,
 * measures the parts and only then paints them; piece() renders a part the first time it is
 * needed.
 */
#include "MeterLevelText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel::ui {

namespace {
const QString suffix = QStringLiteral(" dBFS");
const QString silence = QStringLiteral("−∞ dBFS");
} // namespace

void MeterLevelText::setStyle(const QFont& font, const QColor& colour, double scale, double devicePixelRatio)
{
    // An unchanged style returns here and keeps the cached pictures, so repeating the call is
    // cheap.
    if (font == m_font && colour == m_colour && scale == m_scale && devicePixelRatio == m_ratio)
        return;
    m_font = font;
    m_colour = colour;
    m_scale = scale;
    m_ratio = devicePixelRatio;
    m_pieces.clear();
    const QFontMetricsF metrics(font);
    m_height = std::ceil(metrics.height() * scale);
    m_digitAdvance = 0;
    // The widest digit sets the cell for all ten.
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        m_digitAdvance = std::max(m_digitAdvance, metrics.horizontalAdvance(QChar(digit)) * scale);
}

const MeterLevelText::Piece* MeterLevelText::piece(const QString& name)
{
    if (const auto found = m_pieces.constFind(name); found != m_pieces.constEnd())
        return &*found;
    const QFontMetricsF metrics(m_font);
    const bool digit = name.size() == 1 && name[0].isDigit();
    Piece made;
    made.advance = digit ? m_digitAdvance : metrics.horizontalAdvance(name) * m_scale;
    // The picture is 2 pixels wider than the rounded-up advance, but draw steps by the advance
    // alone, so this transparent margin lies under the next part.
    const QSizeF size(std::ceil(made.advance) + 2, m_height);
    // The pixmap is sized in device pixels: 10 widget pixels at a ratio of 2 become 20. Setting
    // the ratio lets the drawing go on in widget pixels.
    made.picture = QPixmap((size * m_ratio).toSize());
    made.picture.setDevicePixelRatio(m_ratio);
    made.picture.fill(Qt::transparent);
    QPainter painter(&made.picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(m_scale, m_scale);
    painter.setFont(m_font);
    painter.setPen(m_colour);
    // The painter is scaled from here on, so positions are in unscaled font units; the cell width
    // and height, stored scaled, are divided by m_scale.
    const double glyphWidth = metrics.horizontalAdvance(name);
    // A digit sits in the middle of its cell.
    const double x = digit ? (m_digitAdvance / m_scale - glyphWidth) / 2 : 0;
    painter.drawText(QPointF(x, metrics.ascent() + (m_height / m_scale - metrics.height()) / 2), name);
    painter.end();
    return &*m_pieces.insert(name, std::move(made));
}

bool MeterLevelText::split(const QString& text, QList<const Piece*>& pieces)
{
    // Tested first because this text also ends in the suffix, yet its − and ∞ would be refused by
    // the loop below.
    if (text == silence) {
        pieces.append(piece(silence));
        return true;
    }
    if (!text.endsWith(suffix))
        return false;
    const QString number = text.left(text.size() - suffix.size());
    for (const QChar character : number) {
        if (!character.isDigit() && character != u'-' && character != u'.')
            return false;
        pieces.append(piece(QString(character)));
    }
    pieces.append(piece(suffix));
    return true;
}

bool MeterLevelText::draw(QPainter& painter, const QRectF& box, const QString& text)
{
    QList<const Piece*> pieces;
    // Both refusals come before the first drawPixmap, so false leaves the target untouched.
    if (!split(text, pieces))
        return false;
    double width = 0;
    for (const Piece* part : pieces)
        width += part->advance;
    if (width > box.width())
        return false;
    // The start is rounded to a whole widget pixel; the parts after it follow at their exact
    // advances.
    double x = std::round(box.center().x() - width / 2);
    const double y = std::round(box.center().y() - m_height / 2);
    for (const Piece* part : pieces) {
        painter.drawPixmap(QPointF(x, y), part->picture);
        x += part->advance;
    }
    return true;
}

} // namespace quorvel::ui
