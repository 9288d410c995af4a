// Start-up of the window application with a 200-cue show: process start until the project window
// has been shown with the show open (the menu self-check prints its report at that moment and
// quits), against a minimal Qt Widgets program that shows one window, in the same run and the same
// display. Then start until the first sound when GO (Space) is pressed as soon as the window shows,
// heard on a private sound server.
#include "BenchSupport.h"
#include "AudioFixtures.h"
#include "CueProjectStore.h"
#include "RealWindowSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int runs = 10;
constexpr int cueCount = 200;

QString makeShow(const QString& folder)
{
    QStringList files;
    for (int i = 0; i < cueCount; ++i) {
        const QString file = folder + QStringLiteral("/cue%1.wav").arg(i + 1, 3, 10, QLatin1Char('0'));
        if (!quorvel::fixtures::writeFloatWave(file, 48000, 2, 48000 / 2,
                                               [](std::int64_t, int) { return 0.25f; }))
            bench::fail(QStringLiteral("cannot write ") + file);
        files.append(file);
    }
    const QString package = folder + QStringLiteral("/Show.qvp");
    quorvel::CueProjectStore store(folder + QStringLiteral("/maker"));
    if (!store.createNewProject(package))
        bench::fail(QStringLiteral("cannot create the show"));
    store.importAudioFiles(files);
    if (store.project().cues.size() != cueCount || !store.save())
        bench::fail(QStringLiteral("cannot import the show's cues"));
    return package;
}

// Milliseconds from starting the program until it writes a line starting with `marker`.
double millisecondsUntilLine(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment, const QByteArray& marker)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray out;
    while (!out.contains(marker)) {
        if (!process.waitForReadyRead(30000))
            bench::fail(program + QStringLiteral(" did not show its window: ") +
                        QString::fromLocal8Bit(process.readAllStandardError()));
        out += process.readAllStandardOutput();
    }
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    if (!process.waitForFinished(30000))
        process.kill();
    return elapsed;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString package = makeShow(folder.path());

    VirtualDisplay display;
    QProcessEnvironment environment = freshUserEnvironment(folder.filePath(QStringLiteral("home")), display.name());
    environment.insert(QStringLiteral("QUORVEL_VERIFY_MENUS"), QStringLiteral("1"));
    std::printf("display: %s\n", display.name().isEmpty() ? "offscreen" : qPrintable(display.name()));

    std::vector<double> baseline;
    std::vector<double> application;
    // Alternated, so that a busy moment of the machine weighs on both alike.
    for (int i = 0; i < runs + 1; ++i) {
        const double minimal = millisecondsUntilLine(QStringLiteral(MINIMAL_WINDOW_BINARY), {}, environment, "shown");
        const double player = millisecondsUntilLine(QStringLiteral(QUORVEL_PLAYER_BINARY), {package}, environment,
                                                    "MENU_VERIFY_");
        if (i == 0)
            continue;  // the first run warms the file cache
        baseline.push_back(minimal);
        application.push_back(player);
    }
    const double baselineMedian = bench::median(baseline);
    const double applicationMedian = bench::median(application);
    std::printf("start until the window shows (median of %d, ms): minimal Qt window %.1f, quorvel-player with a "
                "%d-cue show %.1f; ratio %.2f (goal <= 300 ms and <= 2x)\n",
                runs, baselineMedian, cueCount, applicationMedian, applicationMedian / baselineMedian);

    if (display.name().isEmpty()) {
        std::printf("start until first sound: skipped (needs Xvfb)\n");
        return 0;
    }
    const QString soundFolder = folder.filePath(QStringLiteral("sound"));
    QProcess server;
    server.start(QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/sound-server"), {QStringLiteral("start"), soundFolder});
    server.waitForFinished(30000);
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("PULSE_SERVER='([^']+)'"))
                                              .match(QString::fromUtf8(server.readAllStandardOutput()));
    if (!match.hasMatch())
        bench::fail(QStringLiteral("the private sound server did not start"));
    qputenv("PULSE_SERVER", match.captured(1).toUtf8());
    environment.remove(QStringLiteral("QUORVEL_VERIFY_MENUS"));
    environment.insert(QStringLiteral("PULSE_SERVER"), match.captured(1));

    std::vector<double> firstSound;
    std::vector<double> windowShown;
    std::vector<double> keyToSound;
    for (int i = 0; i < 5; ++i) {
        MonitorTap tap(QStringLiteral("stage"));
        if (!tap.isRecording() || !tap.waitForLevel(0.0, 1e-4, 0.2, 5000))
            bench::fail(QStringLiteral("the sink's monitor cannot be recorded"));
        QProcess player;
        player.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        player.start(QStringLiteral(QUORVEL_PLAYER_BINARY), {package});
        // Looked for every few milliseconds (xdotool's own --sync looks only twice a second).
        std::optional<QString> window;
        QDeadlineTimer showing(30000);
        while ((!window || window->isEmpty()) && !showing.hasExpired()) {
            window = xdotool(display.name(), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--name"), QStringLiteral("^Show")});
            if (!window || window->isEmpty())
                QThread::msleep(5);
        }
        if (!window || window->isEmpty())
            bench::fail(QStringLiteral("the project window did not show"));
        const double shown = double(clock.nsecsElapsed()) / 1e6;
        xdotool(display.name(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window->section('\n', 0, 0)});
        xdotool(display.name(), {QStringLiteral("key"), QStringLiteral("space")});
        const double pressed = double(clock.nsecsElapsed()) / 1e6;
        QDeadlineTimer deadline(10000);
        while (tap.recentPeak(0.005) < 0.2 && !deadline.hasExpired())
            QThread::usleep(500);
        if (deadline.hasExpired())
            bench::fail(QStringLiteral("no sound after GO"));
        firstSound.push_back(double(clock.nsecsElapsed()) / 1e6);
        windowShown.push_back(shown);
        keyToSound.push_back(firstSound.back() - pressed);
        player.kill();
        player.waitForFinished(10000);
    }
    QProcess stop;
    stop.start(QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/sound-server"), {QStringLiteral("stop"), soundFolder});
    stop.waitForFinished(30000);
    std::printf("start until first sound with GO pressed as soon as the window shows (ms, 5 runs): median %.1f, "
                "max %.1f (goal <= 400 ms); of which start until the window was found %.1f, key sent until "
                "sound %.1f\n",
                bench::median(firstSound), bench::percentile(firstSound, 100), bench::median(windowShown),
                bench::median(keyToSound));
    return 0;
}
