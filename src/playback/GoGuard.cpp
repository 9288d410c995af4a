/*
 * Limits how quickly sound-starting commands can follow each other. The caller asks holdsBack
 * before a command and reports it to noteCarriedOut once it is done. The query changes nothing, so
 * a command held back does not extend the interval. Intervals set, loaded or stored all pass
 * through sanitized, which keeps them within 0 to longestInterval.
 */
#include "GoGuard.h"

#include <QSettings>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quorvel {

namespace {

using Kind = PlaybackCommand::Kind;
using Action = KeyboardShortcutActionID;

} // namespace

GoGuard::GoGuard(const MonotonicClock& clock)
    : m_clock(clock)
{
}

bool GoGuard::isGuarded(const PlaybackCommand& command)
{
    switch (command.kind) {
    case Kind::action:
        // A shortcut command is judged by the action it carries, as its kind alone does not tell
        // starting from stopping.
        switch (command.action) {
        case Action::togglePlayback:
        case Action::cueAndPlay:
        case Action::nextCueAndPlay:
        case Action::nextCueAndStop:
        case Action::fadePlay:
        case Action::crossfade:
            return true;
        case Action::stop:
        case Action::cueAndStop:
        case Action::fadeStop:
            return false;
        }
        return false;
    case Kind::go:
    case Kind::resume:
    case Kind::playCue:
    case Kind::playSelected:
    case Kind::fadeIn:
    case Kind::crossfade:
        return true;
    case Kind::pause:
    case Kind::panic:
    case Kind::selectNext:
    case Kind::selectPrevious:
    case Kind::selectCue:
    case Kind::fadeOut:
    case Kind::setMasterLevel:
    case Kind::changeMasterLevel:
        return false;
    }
    return false;
}

double GoGuard::sanitized(double seconds)
{
    // Infinity turns the guard off instead of becoming the longest interval; a finite 12 becomes
    // 10.
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return std::min(seconds, longestInterval);
}

void GoGuard::setMinimumInterval(double seconds)
{
    m_seconds = sanitized(seconds);
}

bool GoGuard::holdsBack(const PlaybackCommand& command) const
{
    // m_lastGo is empty until a guarded command has been noted, so the first one passes.
    if (m_seconds <= 0 || !m_lastGo || !isGuarded(command))
        return false;
    const auto interval = std::chrono::duration_cast<MonotonicClock::Duration>(std::chrono::duration<double>(m_seconds));
    // With 0.5 s set, a command 0.3 s after the last is held back, while one at exactly 0.5 s
    // passes.
    return m_clock.now() - *m_lastGo < interval;
}

void GoGuard::noteCarriedOut(const PlaybackCommand& command)
{
    // The time is noted even while the guard is off, so an interval set later counts from the
    // latest guarded command.
    if (isGuarded(command))
        m_lastGo = m_clock.now();
}

double GoGuard::storedInterval(const QSettings& settings)
{
    bool isNumber = false;
    const double seconds = settings.value(settingsKey).toDouble(&isNumber);
    return isNumber ? sanitized(seconds) : 0.0;
}

void GoGuard::storeInterval(QSettings& settings, double seconds)
{
    settings.setValue(settingsKey, sanitized(seconds));
}

} // namespace quorvel
