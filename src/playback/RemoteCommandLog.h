#pragma once

#include "PlaybackCommand.h"
#include "PlaybackCommandOutcome.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <deque>

namespace quorvel {

// The last commands that came from outside the program (OSC, MIDI, the `play` pipe), newest
// last, for the operator to see who fired what. Each one is also written to the log category
// "quorvel.remote" with its sender. Keys, menus and buttons are not kept. Main thread only.
class RemoteCommandLog : public QObject {
    Q_OBJECT

public:
    static constexpr int capacity = 100;

    struct Entry {
        QDateTime time;
        PlaybackCommandSource source = PlaybackCommandSource::pipe;
        QString sender;
        // The command with its arguments, as PlaybackCommands::describe gives it.
        QString command;
        PlaybackCommandOutcome outcome = PlaybackCommandOutcome::performed;
    };

    explicit RemoteCommandLog(QObject* parent = nullptr);

    static bool isRemote(PlaybackCommandSource source);

    // Keeps a remote command (at `time`) and writes it to the log; the oldest entry goes once
    // there are `capacity`. Commands from local sources are ignored.
    void record(const PlaybackCommand& command, PlaybackCommandOutcome outcome,
                const QDateTime& time = QDateTime::currentDateTime());

    const std::deque<Entry>& entries() const { return m_entries; }

signals:
    // An entry was added at the end (and perhaps the oldest removed).
    void entryAdded();

private:
    std::deque<Entry> m_entries;
};

} // namespace quorvel
