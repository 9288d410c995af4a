// Start-up of the window application with a 200-cue show: process start until the project window
// has been shown with the show open (the menu self-check prints its report at that moment and
// quits), against a minimal Qt Widgets program that shows one window, in the same run and the same
// display. Then start until the first sound when GO (Space) is pressed as soon as the window shows,
// heard on a private sound server. Also the shared libraries mapped when the window shows (the
// process is stopped while they are counted, a few milliseconds after it printed its line) and
// `quorvel-player --version` alone.
//
// Usage: bench_application_startup [OTHER_QUORVEL_PLAYER...]: other builds of the program (an
// earlier one, say) are measured in the same run, alternated with this build's.
//
// Beside the first sound, the load of the decoding module (FFmpeg and the libraries it needs)
// alone, in a fresh process each time: the part of the first GO that waits for that load.
#include "BenchSupport.h"
#include "AudioFixtures.h"
#include "CueProjectStore.h"
#include "DecodingLibrary.h"
#include "RealWindowSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QFile>
#include <QSet>

#include <cstdio>
#include <cstring>
#include <signal.h>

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

struct Libraries {
    int mapped = 0;
    int ffmpeg = 0;  // of which FFmpeg's own (libavformat, libavcodec, libswresample, ...)
};

// The shared libraries mapped into a process now.
Libraries librariesOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        bench::fail(QStringLiteral("cannot read ") + maps.fileName());
    QSet<QByteArray> files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.contains(".so"))
            files.insert(line.mid(slash));
    }
    Libraries libraries;
    libraries.mapped = int(files.size());
    for (const QByteArray& file : files) {
        const QByteArray name = file.mid(file.lastIndexOf('/') + 1);
        if (name.startsWith("libav") || name.startsWith("libsw"))
            ++libraries.ffmpeg;
    }
    return libraries;
}

// Milliseconds from starting the program until it writes a line starting with `marker`; with
// `libraries`, the process is stopped at that moment while its libraries are counted.
double millisecondsUntilLine(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment, const QByteArray& marker,
                             Libraries* libraries = nullptr)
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
    if (libraries) {
        ::kill(pid_t(process.processId()), SIGSTOP);
        *libraries = librariesOf(process.processId());
        ::kill(pid_t(process.processId()), SIGCONT);
    }
    if (!process.waitForFinished(30000))
        process.kill();
    return elapsed;
}

} // namespace

// Milliseconds this process takes to load the decoding module: what a fresh program pays before
// its first decoding.
int timeDecodingModuleLoad()
{
    QElapsedTimer clock;
    clock.start();
    if (!quorvel::audio::DecodingLibrary::ensureLoaded())
        bench::fail(quorvel::audio::DecodingLibrary::errorString());
    std::printf("%.2f\n", double(clock.nsecsElapsed()) / 1e6);
    return 0;
}

double medianDecodingModuleLoad(int runs)
{
    std::vector<double> loads;
    for (int i = 0; i < runs + 1; ++i) {
        QProcess process;
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--time-decoding-module-load")});
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            bench::fail(QStringLiteral("the decoding module's load could not be timed"));
        if (i > 0)  // the first run warms the file cache
            loads.push_back(process.readAllStandardOutput().trimmed().toDouble());
    }
    return bench::median(loads);
}

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--time-decoding-module-load") == 0)
        return timeDecodingModuleLoad();
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString package = makeShow(folder.path());

    VirtualDisplay display;
    QProcessEnvironment environment = freshUserEnvironment(folder.filePath(QStringLiteral("home")), display.name());
    environment.insert(QStringLiteral("QUORVEL_VERIFY_MENUS"), QStringLiteral("1"));
    std::printf("display: %s\n", display.name().isEmpty() ? "offscreen" : qPrintable(display.name()));

    QStringList players{QStringLiteral(QUORVEL_PLAYER_BINARY)};
    for (const QString& other : app.arguments().mid(1))
        players.append(other);
    std::vector<double> baseline;
    std::vector<std::vector<double>> application(std::size_t(players.size()));
    std::vector<std::vector<double>> versionOnly(std::size_t(players.size()));
    Libraries baselineLibraries;
    std::vector<Libraries> applicationLibraries(std::size_t(players.size()));
    // Alternated, so that a busy moment of the machine weighs on all alike.
    for (int i = 0; i < runs + 1; ++i) {
        const double minimal = millisecondsUntilLine(QStringLiteral(MINIMAL_WINDOW_BINARY), {}, environment, "shown",
                                                     i == 0 ? &baselineLibraries : nullptr);
        if (i > 0)  // the first run warms the file cache
            baseline.push_back(minimal);
        for (qsizetype p = 0; p < players.size(); ++p) {
            const auto index = std::size_t(p);
            const double player = millisecondsUntilLine(players.at(p), {package}, environment, "MENU_VERIFY_",
                                                        i == 0 ? &applicationLibraries[index] : nullptr);
            const double version = millisecondsUntilLine(players.at(p), {QStringLiteral("--version")}, environment,
                                                         "quorvel-player");
            if (i == 0)
                continue;
            application[index].push_back(player);
            versionOnly[index].push_back(version);
        }
    }
    const double baselineMedian = bench::median(baseline);
    std::printf("minimal Qt window: start until shown median %.1f ms, p90 %.1f ms (%d runs); %d shared libraries "
                "mapped when shown\n",
                baselineMedian, bench::percentile(baseline, 90), runs, baselineLibraries.mapped);
    for (qsizetype p = 0; p < players.size(); ++p) {
        const auto index = std::size_t(p);
        const double median = bench::median(application[index]);
        std::printf("%s with a %d-cue show: start until the window shows median %.1f ms, p90 %.1f ms; ratio %.2f "
                    "(goal <= 300 ms and <= 2x); %d shared libraries mapped when shown, %d of them FFmpeg's (a build that "
                    "loads FFmpeg once its window shows may have begun that load by the time of the count); "
                    "--version alone median %.1f ms (goal <= 50 ms)\n",
                    qPrintable(players.at(p)), cueCount, median, bench::percentile(application[index], 90),
                    median / baselineMedian, applicationLibraries[index].mapped, applicationLibraries[index].ffmpeg,
                    bench::median(versionOnly[index]));
    }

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

    // Then GO pressed only once the window has stood for a while (the decoding module loaded and
    // warmed up): the key-to-sound time without that load, to tell the two apart.
    for (const int settleMs : {0, 2000}) {
    for (qsizetype p = 0; p < players.size(); ++p) {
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
        player.start(players.at(p), {package});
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
        QThread::msleep(settleMs);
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
    if (settleMs > 0) {
        std::printf("%s: key sent until sound with GO pressed %d ms after the window showed (ms, 5 runs): median "
                    "%.1f, max %.1f\n",
                    qPrintable(players.at(p)), settleMs, bench::median(keyToSound), bench::percentile(keyToSound, 100));
        continue;
    }
    std::printf("%s: start until first sound with GO pressed as soon as the window shows (ms, 5 runs): median "
                "%.1f, max %.1f; %.2f x its window time above (goal <= 1.3x); of which start until the window was "
                "found %.1f, key sent until sound %.1f\n",
                qPrintable(players.at(p)), bench::median(firstSound), bench::percentile(firstSound, 100),
                bench::median(firstSound) / bench::median(application[std::size_t(p)]), bench::median(windowShown),
                bench::median(keyToSound));
    }
    }
    std::printf("loading the decoding module alone, in a fresh process: median %.1f ms (%d runs)\n",
                medianDecodingModuleLoad(runs), runs);
    QProcess stop;
    stop.start(QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/sound-server"), {QStringLiteral("stop"), soundFolder});
    stop.waitForFinished(30000);
    return 0;
}
