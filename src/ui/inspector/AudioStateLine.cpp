/*
 * Copies the output state's text and severity and paints them as a strip with round ends. The
 * constructor takes the first values itself; afterwards the changed signal runs follow, which
 * stores the new pair, sets the visibility from the text and asks for a repaint. Painting reads
 * only the stored copy.
 */
#include "AudioStateLine.h"

#include "Appearance.h"
#include "AudioOutputState.h"
#include "TextElision.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quorvel::ui {

AudioStateLine::AudioStateLine(const AudioOutputState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QFont lineFont = font();
    lineFont.setPixelSize(11);
    lineFont.setBold(true);
    setFont(lineFont);
    connect(&state, &AudioOutputState::changed, this, &AudioStateLine::follow);
    m_text = state.text();
    m_serious = state.isSerious();
    setVisible(!m_text.isEmpty());
}

void AudioStateLine::follow()
{
    const QString text = m_state.text();
    const bool serious = m_state.isSerious();
    if (text == m_text && serious == m_serious)
        return;
    m_text = text;
    m_serious = serious;
    setVisible(!m_text.isEmpty());
    update();
}

void AudioStateLine::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    const Appearance appearance = Appearance::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height makes each end a semicircle: a widget 20 high has a box of 19 and a radius
    // of 9.5. The text is inset by the same radius to stay clear of the curves.
    const double radius = box.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_serious ? appearance.red() : appearance.orange());
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(Qt::white);
    const QRectF textBox = box.adjusted(radius, 0, -radius, 0);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     TextElision::elided(QFontMetricsF(font()), m_text, textBox.width()));
}

} // namespace quorvel::ui
