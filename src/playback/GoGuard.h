#pragma once

#include "MonotonicClock.h"
#include "PlaybackCommand.h"

#include <QString>

#include <optional>

class QSettings;

namespace quorvel {

// Holds back a second command that starts, toggles or moves on the sound when it comes too soon
// after the last one, whichever its source: a double press of a pedal, a bouncing button or two
// controllers firing together must not pause the cue just started or skip the next one. Stopping
// commands (stop, pause, fade out, panic), the selection and the master level always pass.
//
// The interval is a setting of the machine, off (0) unless the operator sets it. Time comes from
// the clock given, so that a test can move it by hand. Main thread only.
class GoGuard {
public:
    // The machine's setting: the minimum time between GO commands in seconds, 0 for off.
    static inline const QString settingsKey = QStringLiteral("QuorvelPlayer.remote.goGuardInterval");
    static constexpr double longestInterval = 10.0;

    explicit GoGuard(const MonotonicClock& clock = MonotonicClock::system());

    // Commands that start, toggle or move on the sound: the toggle, cue-and-play, the two next
    // commands, fade play, crossfade, GO, resume and the two play commands.
    static bool isGuarded(const PlaybackCommand& command);

    double minimumInterval() const { return m_seconds; }
    // Anything not above 0 (or not a number) turns the guard off; longer than longestInterval is
    // taken as that.
    void setMinimumInterval(double seconds);

    // A guarded command that comes sooner than the interval after the last one let through.
    bool holdsBack(const PlaybackCommand& command) const;
    // `command` was carried out now: a guarded one starts the interval again.
    void noteCarriedOut(const PlaybackCommand& command);

    // The setting as stored for this machine (0 when it is missing or not a number), and storing it.
    static double storedInterval(const QSettings& settings);
    static void storeInterval(QSettings& settings, double seconds);

private:
    static double sanitized(double seconds);

    const MonotonicClock& m_clock;
    double m_seconds = 0;
    std::optional<MonotonicClock::Duration> m_lastGo;
};

} // namespace quorvel
