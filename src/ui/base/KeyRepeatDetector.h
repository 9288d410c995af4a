#pragma once

#include <QtGlobal>

#include <optional>

class QKeyEvent;

namespace quorvel::ui {

// Tells a held key's repeats from fresh presses. Qt flags most repeats as auto-repeat, but X11
// repeats a held key as a release and a press with the same timestamp, which the platform flags
// only when the press is already queued as it reads the release. A key monitor shows this
// detector every key release of its window and asks it about each press. Main thread only.
class KeyRepeatDetector {
public:
    // Remembers the release as the last one of the window.
    void noteRelease(const QKeyEvent& release);

    // A repeat that the platform flagged, or one it did not (see isUnflaggedRepeat).
    bool isRepeat(const QKeyEvent& press) const;

    // The same key as the last release, pressed again at that release's timestamp: a person
    // cannot release and press a key within the same millisecond, the X server's repeat does.
    // Events made up by the program carry no timestamp and are never taken for repeats.
    bool isUnflaggedRepeat(const QKeyEvent& press) const;

private:
    struct KeyRelease {
        quint32 nativeScanCode = 0;
        int key = 0;
        quint64 timestamp = 0;
    };

    std::optional<KeyRelease> m_lastRelease;
};

} // namespace quorvel::ui
