/*
 * Paints a push button entirely by itself, so the style's own face never shows, and derives its
 * fixed size from a given width or from the title. Colours other than the focus ring are
 * constants.
 */
#include "SettingsButtonLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace quorvel::ui {

namespace {
constexpr int faceMinimumHeight = 26;
constexpr int horizontalPadding = 10;
} // namespace

SettingsButtonLabel::SettingsButtonLabel(const QString& title, std::optional<int> width, QWidget* parent)
    : QPushButton(title, parent)
    , m_width(width)
{
    QFont face = font();
    face.setPixelSize(13);
    face.setWeight(QFont::DemiBold);
    setFont(face);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsButtonLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = m_width ? *m_width : metrics.horizontalAdvance(text()) + 2 * horizontalPadding;
    // A text height of 16 gives 24 and is raised to 26; a height of 20 gives 28.
    return QSize(width, std::max(faceMinimumHeight, metrics.height() + 8));
}

void SettingsButtonLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, the one-pixel outline falls inside the widget and on whole pixels
    // instead of being cut at the edge.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = QColor::fromRgbF(0.28f, 0.28f, 0.30f);
    if (isDown())
        fill = fill.darker(130);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.24f), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(face, 6, 6);
    QColor title = Qt::white;
    if (!isEnabled())
        title.setAlphaF(0.45f);
    painter.setPen(title);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    // The ring sits a pixel further in, at 1.5, so its width of 2 covers 0.5 to 2.5 and is not
    // clipped.
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(face.adjusted(1, 1, -1, -1), 5, 5);
    }
}

} // namespace quorvel::ui
