/*
 * Joins the title, lock, entry and track into one fader whose value is held by its owner. Drags
 * and typed text leave as valueEdited without touching m_value; the knob moves once the owner
 * answers with setValue. The entry's modified flag separates typed text from displayed text, and
 * every refresh resets it.
 */
#include "DigitalGainFader.h"

#include "DecibelEntryField.h"
#include "DecibelScale.h"
#include "DigitalGainFaderTrack.h"
#include "GainFaderScale.h"
#include "SafetyLockButton.h"

#include <QLabel>

#include <algorithm>

namespace quorvel::ui {

DigitalGainFader::DigitalGainFader(QWidget* parent)
    : DesignScaledContainer(designHeight, parent)
    , m_title(new QLabel(QStringLiteral("Master"), this))
    , m_lock(new SafetyLockButton(QStringLiteral("Master"), this))
    , m_field(new DecibelEntryField(this))
    , m_unit(new QLabel(QStringLiteral("dBFS"), this))
    , m_track(new DigitalGainFaderTrack(this))
{
    QFont titleFont = font();
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    QFont fieldFont = font();
    fieldFont.setPixelSize(13);
    fieldFont.setBold(true);
    m_field->setFont(fieldFont);
    m_field->setPlaceholderText(QStringLiteral("0.0"));
    m_field->setAccessibleName(QStringLiteral("Master"));
    QFont unitFont = font();
    unitFont.setPixelSize(10);
    unitFont.setBold(true);
    m_unit->setFont(unitFont);

    connect(m_lock, &SafetyLockButton::isLockedChanged, this, &DigitalGainFader::lockToggled);
    connect(m_track, &DigitalGainFaderTrack::valueEdited, this, &DigitalGainFader::valueEdited);
    connect(m_track, &DigitalGainFaderTrack::editingStarted, this, &DigitalGainFader::editingStarted);
    connect(m_track, &DigitalGainFaderTrack::editingFinished, this, &DigitalGainFader::editingFinished);
    connect(m_field, &DecibelEntryField::focusEntered, this, &DigitalGainFader::refreshEditedValue);
    connect(m_field, &DecibelEntryField::focusLeft, this, &DigitalGainFader::commitEditedValue);
    connect(m_field, &DecibelEntryField::submitted, this, &DigitalGainFader::commitEditedValue);

    setPlacement([this](const QSizeF& size) {
        const double width = size.width();
        constexpr double lockWidth = 32;
        constexpr double lockHeight = 26;
        // Entry, gap and unit count as 58 + 3 + 30 = 91 and are centred together: at a width of
        // 104 the entry starts at 6.5 and the unit at 67.5.
        return std::vector<Placement>{
            {m_title, QRectF(0, 0, width - lockWidth - 3, 38)},
            {m_lock, QRectF(width - lockWidth, (38 - lockHeight) / 2, lockWidth, lockHeight)},
            {m_field, QRectF((width - 58 - 3 - 30) / 2, 46, 58, 26)},
            {m_unit, QRectF((width - 58 - 3 - 30) / 2 + 61, 46, 32, 26)},
            {m_track, QRectF(0, 80, width, 274)},
        };
    });
    refreshEditedValue();
}

void DigitalGainFader::setValue(double value)
{
    m_value = value;
    m_track->setValue(value);
    // A focused entry keeps its text so that typing is not overwritten; the new value appears at
    // the next commit.
    if (!m_field->hasFocus())
        refreshEditedValue();
}

void DigitalGainFader::setLocked(bool locked)
{
    // The button is compared as well, so one that disagrees with m_locked is brought back in line
    // even when m_locked already has the requested state.
    if (m_locked == locked && m_lock->isLocked() == locked)
        return;
    m_locked = locked;
    m_lock->setLocked(locked);
    m_track->setLocked(locked);
    // Taking the focus commits what was typed before the lock.
    if (locked && m_field->hasFocus())
        m_field->clearFocus();
    // Disabled after the focus is cleared, so the commit comes first.
    m_field->setEnabled(!locked);
}

QString DigitalGainFader::editedValue() const
{
    return m_field->text();
}

void DigitalGainFader::commitEditedValue()
{
    // Only typed text is an edit: the rounded figure shown, committed, would move the value.
    if (!m_field->isModified()) {
        refreshEditedValue();
        return;
    }
    // Typed 5 is sent as 0 and −75 as −60. Text that does not parse sends nothing, and the refresh
    // below puts the current value back.
    if (const std::optional<double> typed = DecibelScale::parseTyped(m_field->text()))
        emit valueEdited(std::clamp(*typed, GainFaderScale::bottomDecibels, GainFaderScale::topDecibels));
    // If the owner called setValue during the signal, a focused entry skipped it; this shows the
    // result.
    refreshEditedValue();
}

void DigitalGainFader::refreshEditedValue()
{
    // setText clears the modified flag, so after Return has committed, leaving the field does not
    // commit the same text again.
    m_field->setText(DecibelScale::formatted(m_value));
}

} // namespace quorvel::ui
