#pragma once

// The window application edits a show through its own commands (copy, paste, undo, save, sent as
// real key events) and is killed with SIGKILL at a random moment; afterwards the package must
// open and pass the package check, and hold the cues of one of the saves made (or of the show as
// it was): what a kill may lose is the edits since the last save, never the show.

#include "AudioFixtures.h"
#include "CueProjectStore.h"
#include "RealWindowSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <signal.h>

class EditingKillRounds {
public:
    struct Round {
        bool opened = false;        // the window showed (else nothing was edited)
        bool checkPassed = false;   // `check` after the kill
        bool keptASavedState = false;
        bool lostTheLastSave = false;  // the last save sent had not reached the disk
        int actions = 0;
        QString failure;            // why the round failed, for the report
    };

    EditingKillRounds(QString program, QString display, quint32 seed)
        : m_program(std::move(program)), m_display(std::move(display)), m_random(seed)
    {
    }

    // A show of two short cues, saved; false when it could not be made.
    bool prepare()
    {
        m_package = m_folder.filePath(QStringLiteral("Show.qvp"));
        QStringList tones;
        for (int i = 0; i < 2; ++i) {
            const QString tone = m_folder.filePath(QStringLiteral("tone%1.wav").arg(i + 1));
            if (!quorvel::fixtures::writeFloatWave(tone, 48000, 2, 48000, [](std::int64_t, int) { return 0.25f; }))
                return false;
            tones.append(tone);
        }
        quorvel::CueProjectStore store(m_folder.filePath(QStringLiteral("maker-support")));
        if (!store.createNewProject(m_package))
            return false;
        store.importAudioFiles(tones);
        if (store.project().cues.isEmpty())
            return false;
        store.setSelectedCueID(store.project().cues.constFirst().id);
        return store.project().cues.size() == 2 && bool(store.save());
    }

    Round run()
    {
        Round round;
        const std::optional<int> before = savedCueCount();
        if (!before) {
            round.failure = QStringLiteral("the package could not be read before the round");
            return round;
        }
        QProcess application;
        application.setProcessEnvironment(freshUserEnvironment(m_folder.filePath(QStringLiteral("home")), m_display));
        application.start(m_program, {m_package});
        const QString window = visibleWindowNamed(m_display, QStringLiteral("^Show"));
        if (window.isEmpty() || !xdotool(m_display, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})) {
            round.failure = QStringLiteral("the window did not show: ") + QString::fromUtf8(application.readAllStandardError());
            killAndReap(application);
            return round;
        }
        round.opened = true;

        // What the show holds after each key, as far as the commands go: paste adds a copy of
        // the selected cue, undo takes back the last paste of this run.
        QList<int> savedCounts{*before};
        int count = *before;
        int pastesToUndo = 0;
        (void)xdotool(m_display, {QStringLiteral("key"), QStringLiteral("ctrl+c")});
        round.actions = 1 + int(m_random.bounded(8));
        for (int i = 0; i < round.actions; ++i) {
            const quint32 pick = m_random.bounded(10);
            if (pick < 5) {
                (void)xdotool(m_display, {QStringLiteral("key"), QStringLiteral("ctrl+v")});
                ++count;
                ++pastesToUndo;
            } else if (pick < 7) {
                (void)xdotool(m_display, {QStringLiteral("key"), QStringLiteral("ctrl+z")});
                if (pastesToUndo > 0) {
                    --count;
                    --pastesToUndo;
                }
            } else {
                (void)xdotool(m_display, {QStringLiteral("key"), QStringLiteral("ctrl+s")});
                savedCounts.append(count);
            }
        }
        QThread::msleep(m_random.bounded(250));
        killAndReap(application);

        QProcess check;
        check.start(m_program, {QStringLiteral("check"), m_package});
        round.checkPassed = check.waitForFinished(60000) && check.exitStatus() == QProcess::NormalExit
            && check.exitCode() == 0;
        if (!round.checkPassed)
            round.failure = QStringLiteral("check failed: ") + QString::fromUtf8(check.readAllStandardError()
                                                                                + check.readAllStandardOutput());
        const std::optional<int> after = savedCueCount();
        round.keptASavedState = after && savedCounts.contains(*after);
        round.lostTheLastSave = after && *after != savedCounts.constLast();
        if (round.checkPassed && !round.keptASavedState)
            round.failure = QStringLiteral("the package holds %1 cues; the saves held %2")
                                .arg(after ? QString::number(*after) : QStringLiteral("no readable"))
                                .arg(toText(savedCounts));
        return round;
    }

private:
    static QString toText(const QList<int>& counts)
    {
        QStringList texts;
        for (int count : counts)
            texts.append(QString::number(count));
        return texts.join(QLatin1Char(' '));
    }

    static void killAndReap(QProcess& application)
    {
        if (application.state() != QProcess::NotRunning) {
            ::kill(pid_t(application.processId()), SIGKILL);
            application.waitForFinished(10000);
        }
    }

    std::optional<int> savedCueCount() const
    {
        QFile file(m_package + QStringLiteral("/Project.json"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (!document.isObject())
            return std::nullopt;
        return int(document.object().value(QStringLiteral("cues")).toArray().size());
    }

    QString m_program;
    QString m_display;
    QRandomGenerator m_random;
    QTemporaryDir m_folder;
    QString m_package;
};
