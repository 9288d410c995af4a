#pragma once

#include "PlaybackStatus.h"

#include <QObject>
#include <QString>
#include <QTextStream>
#include <QUuid>

#include <optional>

namespace quorvel {

class AudioPlaybackController;
class CueProjectStore;
class PlaybackCommandCore;

// Drives the cue player from text commands, one per line, as an operator at a terminal or a
// show-control system at the other end of a pipe would: the nine playback actions by their raw
// values, "select N" (the N-th cue of the playlist, from 1) and "quit". Commands go through the
// command core as the pipe's, so the GO guard and the remote command log see them. Whenever the playback
// status or the loaded cue changes it writes one line, "<status> <cue number or 0> <cue name>";
// playback errors go to the error stream as the player's title and message. Main thread only.
class OperatorConsole : public QObject {
    Q_OBJECT

public:
    enum class Outcome { carryOn, quit };

    OperatorConsole(PlaybackCommandCore& commands, QTextStream& out, QTextStream& err, QObject* parent = nullptr);

    // Runs one command and reports what it changed. Blank lines are ignored; an unknown command
    // or a bad cue number is reported on the error stream and changes nothing.
    Outcome handleLine(const QString& line);
    // Writes the state line when the status or the loaded cue differs from the last one written,
    // and any playback error (which is then cleared, so a repeat of it is reported again).
    void report();

    // The state line for the player as it is now.
    QString stateLine() const;

private:
    void selectCue(const QString& argument);
    void reportSoon();

    PlaybackCommandCore& m_commands;
    CueProjectStore& m_store;
    AudioPlaybackController& m_player;
    QTextStream& m_out;
    QTextStream& m_err;
    PlaybackStatus m_reportedStatus;
    std::optional<QUuid> m_reportedCueID;
    bool m_reportPending = false;
};

} // namespace quorvel
