/*
 * Turns text lines into playback commands and writes back what they changed. handleLine submits a
 * command and reports at once, while the player's own signals go through reportSoon, which leaves
 * one report to the event loop. Both ways end in report, which compares the player with the last
 * reported status and cue, so a change noticed by both is written once.
 */
#include "OperatorConsole.h"

#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "KeyboardShortcutActionID.h"
#include "PlaybackCommandCore.h"
#include "PlaybackSession.h"

#include <QTimer>

namespace quorvel {

namespace {

// Who sent a command, as the remote command log names it.
const QString pipeSender = QStringLiteral("stdin");

} // namespace

// The reported state starts as the player's present one, so the first report writes a state line
// only after a change. The command core, its session's store and player, and both streams are held
// by reference and must outlive the console.
OperatorConsole::OperatorConsole(PlaybackCommandCore& commands, QTextStream& out, QTextStream& err, QObject* parent)
    : QObject(parent)
    , m_commands(commands)
    , m_store(commands.session().store())
    , m_player(commands.session().player())
    , m_out(out)
    , m_err(err)
    , m_reportedStatus(m_player.playbackStatus())
    , m_reportedCueID(m_player.currentCueID())
{
    AudioPlaybackController& player = m_player;
    // Changes made by the player's own timers (the end of a cue, a repeat, a finished fade) are
    // reported once the change is complete, not half-way through it.
    connect(&player, &AudioPlaybackController::playbackStatusChanged, this, &OperatorConsole::reportSoon);
    connect(&player, &AudioPlaybackController::currentCueIDChanged, this, &OperatorConsole::reportSoon);
    connect(&player, &AudioPlaybackController::errorTitleChanged, this, &OperatorConsole::reportSoon);
}

OperatorConsole::Outcome OperatorConsole::handleLine(const QString& line)
{
    const QString command = line.trimmed();
    if (command.isEmpty())
        return Outcome::carryOn;
    if (command == QStringLiteral("quit"))
        return Outcome::quit;

    if (const std::optional<KeyboardShortcutActionID> action = KeyboardShortcutActions::fromRawValue(command)) {
        PlaybackCommand given = PlaybackCommand::fromAction(*action, PlaybackCommandSource::pipe);
        given.sender = pipeSender;
        m_commands.submit(given);
    } else if (command.startsWith(QStringLiteral("select "))) {
        // Skips the seven characters of "select ". A bare "select" has lost its trailing space to
        // trimming and ends up as an unknown command.
        selectCue(command.mid(7).trimmed());
    } else {
        m_err << "unknown command: " << command << '\n';
        m_err.flush();
    }
    report();
    return Outcome::carryOn;
}

void OperatorConsole::selectCue(const QString& argument)
{
    const QList<Cue>& cues = m_store.project().cues;
    bool isNumber = false;
    const int number = argument.toInt(&isNumber);
    PlaybackCommand select = PlaybackCommand::of(PlaybackCommand::Kind::selectCue, PlaybackCommandSource::pipe);
    select.cueNumber = number;
    select.sender = pipeSender;
    // toInt gives 0 for text such as "2a", so isNumber is tested first and such a line is not
    // submitted. The range is left to the command core: a number it refuses gets the same message.
    if (!isNumber || m_commands.submit(select) == PlaybackCommandOutcome::refused) {
        m_err << "select: no cue " << argument << " (the playlist has " << cues.size() << " cues)\n";
        m_err.flush();
    }
}

QString OperatorConsole::stateLine() const
{
    // Stays 0, with an empty name, when no cue is loaded or the loaded one is not among the
    // project's current cues. Otherwise the cue at index 2 is reported as 3, the number that
    // select takes.
    int number = 0;
    QString name;
    if (const std::optional<QUuid> id = m_player.currentCueID()) {
        const QList<Cue>& cues = m_store.project().cues;
        for (qsizetype i = 0; i < cues.size(); ++i) {
            if (cues.at(i).id == *id) {
                number = int(i) + 1;
                name = cues.at(i).name;
                break;
            }
        }
    }
    return playbackStatusRawValue(m_player.playbackStatus()) + QLatin1Char(' ') + QString::number(number) + QLatin1Char(' ')
        + name;
}

void OperatorConsole::report()
{
    // This report covers any change still waiting, and a timer already queued finds the flag down
    // and does nothing.
    m_reportPending = false;
    if (m_player.errorTitle()) {
        m_err << *m_player.errorTitle() << '\n' << m_player.errorMessage().value_or(QString()) << '\n';
        m_err.flush();
        m_player.clearError();
    }
    // Errors are handled above this test because playback can fail without changing the status or
    // the cue.
    if (m_player.playbackStatus() == m_reportedStatus && m_player.currentCueID() == m_reportedCueID)
        return;
    m_reportedStatus = m_player.playbackStatus();
    m_reportedCueID = m_player.currentCueID();
    m_out << stateLine() << '\n';
    m_out.flush();
}

void OperatorConsole::reportSoon()
{
    if (m_reportPending)
        return;
    m_reportPending = true;
    // Several signals from one change share this single call. With `this` as its context, the call
    // is dropped if the console is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_reportPending)
            report();
    });
}

} // namespace quorvel
