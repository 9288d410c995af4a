/*
 * Filters commands by their source, then writes the remote ones to a log category and to a bounded
 * queue. The outcome is passed in ready-made, so a command is recorded after it was tried. The
 * signal carries no data; listeners read the new entry from the back of the queue.
 */
#include "RemoteCommandLog.h"

#include <QLoggingCategory>

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(remoteCommands, "quorvel.remote", QtInfoMsg)

} // namespace

RemoteCommandLog::RemoteCommandLog(QObject* parent)
    : QObject(parent)
{
}

bool RemoteCommandLog::isRemote(PlaybackCommandSource source)
{
    switch (source) {
    case PlaybackCommandSource::pipe:
    case PlaybackCommandSource::osc:
    case PlaybackCommandSource::midi:
        return true;
    case PlaybackCommandSource::keyboard:
    case PlaybackCommandSource::menu:
    case PlaybackCommandSource::transportButton:
        return false;
    }
    return false;
}

void RemoteCommandLog::record(const PlaybackCommand& command, PlaybackCommandOutcome outcome, const QDateTime& time)
{
    if (!isRemote(command.source))
        return;
    Entry entry{time, command.source, command.sender, PlaybackCommands::describe(command), outcome};
    // The sender is an address or a port name the operator may need to trace; nothing secret
    // travels in a command.
    qCInfo(remoteCommands).noquote() << QStringLiteral("%1 from \"%2\": %3 -> %4")
                                            .arg(PlaybackCommands::sourceName(entry.source), entry.sender, entry.command,
                                                 PlaybackCommands::outcomeName(outcome));
    // Making room first keeps the size at 100 at most: the 101st entry pushes out the first.
    if (m_entries.size() >= std::size_t(capacity))
        m_entries.pop_front();
    m_entries.push_back(std::move(entry));
    // Emitted last, so that a directly connected slot already finds the new entry.
    emit entryAdded();
}

} // namespace quorvel
