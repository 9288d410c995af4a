// The window application killed while an operator edits the show: the package always opens
// afterwards and holds one of the saved states (a longer run of the same rounds is a benchmark).
#include "EditingKillRounds.h"

#include <QStandardPaths>
#include <QtTest>

class KilledWhileEditingTest : public QObject {
    Q_OBJECT

private slots:
    void packageSurvivesAKillAtAnyMoment()
    {
        VirtualDisplay display;
        if (display.name().isEmpty())
            QSKIP("Xvfb is not available");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not available");
        EditingKillRounds rounds(QStringLiteral(QUORVEL_PLAYER_BINARY), display.name(), QRandomGenerator::global()->generate());
        QVERIFY(rounds.prepare());
        for (int i = 0; i < 4; ++i) {
            const EditingKillRounds::Round round = rounds.run();
            QVERIFY2(round.opened && round.checkPassed && round.keptASavedState, qPrintable(round.failure));
        }
    }
};

QTEST_MAIN(KilledWhileEditingTest)
#include "tst_killed_while_editing.moc"
