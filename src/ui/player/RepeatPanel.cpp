/*
 * Builds the title, the lock and one button per repeat mode, and ties them to the shared mode
 * value. A press only writes that value; the highlight follows from its change signal, so a change
 * made elsewhere shows here as well. The lock button holds the locked state, and its signal
 * enables or disables the mode buttons.
 */
#include "RepeatPanel.h"

#include "Appearance.h"
#include "RepeatModeButton.h"
#include "RepeatModeValue.h"
#include "SafetyLockButton.h"
#include "SystemFont.h"
#include "TransportPanelBackground.h"
#include "TransportPanelLayout.h"

#include <QLabel>
#include <QPainter>

namespace quorvel::ui {

namespace {

const QString title = QStringLiteral("リピート");
// button() uses a mode's numeric value as an index into the buttons, which are created in this
// order, so the two must agree.
constexpr std::array<RepeatMode, 3> modes{RepeatMode::off, RepeatMode::one, RepeatMode::all};

} // namespace

RepeatPanel::RepeatPanel(RepeatModeValue& repeatMode, QWidget* parent)
    : DesignScaledContainer(TransportPanelLayout::repeatPanelHeight, parent)
    , m_repeatMode(repeatMode)
    , m_title(new QLabel(title, this))
    , m_lock(new SafetyLockButton(title, this))
{
    m_title->setFont(SystemFont::font(17, QFont::Bold));
    for (std::size_t i = 0; i < modes.size(); ++i) {
        auto* button = new RepeatModeButton(modes[i], this);
        // The mode is captured by value because the loop variable is gone by the time the button
        // is pressed.
        connect(button, &PressableControl::triggered, this, [this, mode = modes[i]] { m_repeatMode.set(mode); });
        m_buttons[i] = button;
    }
    // A click on the lock and a call to setLocked() both arrive here, so the buttons and the
    // panel's own signal stay in step with the lock.
    connect(m_lock, &SafetyLockButton::isLockedChanged, this, [this](bool locked) {
        for (RepeatModeButton* button : m_buttons)
            button->setEnabled(!locked);
        emit isLockedChanged(locked);
    });
    connect(&m_repeatMode, &RepeatModeValue::modeChanged, this, &RepeatPanel::showRepeatMode);
    // Shows the mode already set, since the signal reports only later changes.
    showRepeatMode();

    setPlacement([this](const QSizeF& designSize) {
        const double width = designSize.width();
        const QList<QRectF> buttons = TransportPanelLayout::repeatButtons(width);
        std::vector<Placement> placements{{m_title, TransportPanelLayout::repeatTitle(width)},
                                          {m_lock, TransportPanelLayout::repeatLock(width)}};
        for (std::size_t i = 0; i < m_buttons.size(); ++i)
            placements.push_back({m_buttons[i], buttons.at(int(i))});
        return placements;
    });
}

bool RepeatPanel::isLocked() const
{
    return m_lock->isLocked();
}

void RepeatPanel::setLocked(bool locked)
{
    m_lock->setLocked(locked);
}

RepeatModeButton& RepeatPanel::button(RepeatMode mode) const
{
    return *m_buttons[std::size_t(mode)];
}

void RepeatPanel::showRepeatMode()
{
    for (RepeatModeButton* button : m_buttons)
        button->setSelected(button->mode() == m_repeatMode.mode());
}

void RepeatPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // After scaling, the background is painted in design units over the whole panel.
    painter.scale(scale().factor(), scale().factor());
    TransportPanelBackground::paint(painter, QRectF(QPointF(0, 0), scale().designSize()), Appearance::of(*this));
}

} // namespace quorvel::ui
