/*
 * Compares a press with the latest release only, so each release must be noted before the press
 * that follows it.
 */
#include "KeyRepeatDetector.h"

#include <QKeyEvent>

namespace quorvel::ui {

void KeyRepeatDetector::noteRelease(const QKeyEvent& release)
{
    m_lastRelease = KeyRelease{release.nativeScanCode(), release.key(), release.timestamp()};
}

bool KeyRepeatDetector::isRepeat(const QKeyEvent& press) const
{
    return press.isAutoRepeat() || isUnflaggedRepeat(press);
}

bool KeyRepeatDetector::isUnflaggedRepeat(const QKeyEvent& press) const
{
    // Zero means no timestamp, and two events without one would otherwise compare as simultaneous.
    return m_lastRelease && press.timestamp() != 0 && press.timestamp() == m_lastRelease->timestamp
           && press.nativeScanCode() == m_lastRelease->nativeScanCode && press.key() == m_lastRelease->key;
}

} // namespace quorvel::ui
