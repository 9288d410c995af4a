// The window application killed with SIGKILL at random moments while it edits a show through its
// own commands: how often the package opened and passed the check afterwards, kept one of its
// saved states, and lost the last save sent before the kill.
//
// Usage: bench_killed_while_editing [ROUNDS] (200 by default)
#include "BenchSupport.h"
#include "EditingKillRounds.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    VirtualDisplay display;
    if (display.name().isEmpty())
        bench::fail(QStringLiteral("Xvfb is not available"));
    const quint32 seed = QRandomGenerator::global()->generate();
    EditingKillRounds runner(QStringLiteral(QUORVEL_PLAYER_BINARY), display.name(), seed);
    if (!runner.prepare())
        bench::fail(QStringLiteral("cannot make the show"));
    int opened = 0, checked = 0, kept = 0, lostLastSave = 0, actions = 0;
    QStringList failures;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i) {
        const EditingKillRounds::Round round = runner.run();
        opened += round.opened;
        checked += round.checkPassed;
        kept += round.keptASavedState;
        lostLastSave += round.lostTheLastSave;
        actions += round.actions;
        if (!round.failure.isEmpty() && failures.size() < 5)
            failures.append(round.failure);
    }
    std::printf("%d kills (seed %u, %.0f s): window shown %d, package check passed %d, a saved state kept %d, "
                "the last save sent lost %d (the kill came before it reached the disk), %d edits and saves sent\n",
                rounds, seed, clock.elapsed() / 1000.0, opened, checked, kept, lostLastSave, actions);
    for (const QString& failure : failures)
        std::printf("  failure: %s\n", qPrintable(failure));
    return checked == rounds && kept == rounds ? 0 : 1;
}
