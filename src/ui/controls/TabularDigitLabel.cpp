/*
 * A QLabel that measures and draws its text through a TabularDigitText instead of QLabel's own
 * painting. Size hint and painting share the one helper from digits(), so they agree on the text's
 * width. Margins, alignment and palette still come from the label.
 */
#include "TabularDigitLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace quorvel::ui {

TabularDigitLabel::TabularDigitLabel(QWidget* parent)
    : QLabel(parent)
{
}

const TabularDigitText& TabularDigitLabel::digits() const
{
    // Built on first use and again whenever the font differs. Rebuilding replaces the object, so a
    // reference from an earlier call must not be kept across a font change.
    if (!m_digits || m_digits->font() != font())
        m_digits.emplace(font());
    return *m_digits;
}

QSize TabularDigitLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Rounded up so that the last digit is not cut: a width of 40.2 asks for 41.
    return QSize(int(std::ceil(digits().width(text()))) + margins.left() + margins.right(),
                 int(std::ceil(digits().height())) + margins.top() + margins.bottom());
}

QSize TabularDigitLabel::minimumSizeHint() const
{
    return sizeHint();
}

void TabularDigitLabel::changeEvent(QEvent* event)
{
    // Dropped before the base class handles the event, so any size hint requested meanwhile
    // measures the new font.
    if (event->type() == QEvent::FontChange)
        m_digits.reset();
    QLabel::changeEvent(event);
}

void TabularDigitLabel::paintEvent(QPaintEvent*)
{
    const TabularDigitText& text = digits();
    const QRectF area = contentsRect();
    const double width = text.width(this->text());
    double x = area.left();
    if (alignment() & Qt::AlignRight)
        x = area.right() + 1 - width;
    else if (alignment() & Qt::AlignHCenter)
        x = area.center().x() - width / 2;
    double top = area.top();
    if (alignment() & Qt::AlignBottom)
        top = area.bottom() + 1 - text.height();
    else if (!(alignment() & Qt::AlignTop))
        top = area.top() + (area.height() - text.height()) / 2;
    QPainter painter(this);
    // Names the active group outright, so the text keeps its colour when the window loses focus.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    text.draw(painter, QPointF(x, top + text.ascent()), this->text());
}

} // namespace quorvel::ui
