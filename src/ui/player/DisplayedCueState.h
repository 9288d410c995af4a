#pragma once

#include "PlayerReading.h"

#include <QColor>
#include <QString>

namespace quorvel::ui {

class Appearance;

// The playback state of the cue the player area shows, as its status bar and icon tell it: a cue
// that is not the player's loaded cue is "not loaded", even while another cue plays.
class DisplayedCueState {
public:
    enum class Kind { notLoaded, stopped, playing, paused };

    DisplayedCueState(const QUuid& cueID, const PlayerReading& player);
    explicit DisplayedCueState(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    QColor statusColor(const Appearance& appearance) const;
    // An icon name of the catalogue.
    QString iconName() const;
    QString iconHelp() const;

    friend bool operator==(const DisplayedCueState&, const DisplayedCueState&) = default;

private:
    Kind m_kind;
};

} // namespace quorvel::ui
