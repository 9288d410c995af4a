// A long show in the window application: the whole program in this process (its window on an X
// display, its engine on the sound server), a command every 10 s through the playback session in
// a 40 s round: GO from silence (timed to the first sound on the sink's monitor), a crossfade to
// the next cue, a hard cut to the next, a fade out to silence; every other round starts with a
// fade play instead of GO. At the end of the first minute and at the end it reads the process's
// resident memory, open files and threads and the engine's underflows; it prints them with the
// growth per hour (from the first minute, and from the fifth, when every cue has played) and the
// GO times of the first and the last ten GOs.
//
// Goals: every GO answered (sound within 3 s); memory, files and threads flat after the first
// minute (<= 1 MB growth per hour); the last GOs no slower than the first.
//
// Usage: bench_show_soak [--minutes M | --hours H]   (default 30 minutes; needs an X display,
// e.g. xvfb-run -a, and PULSE_SERVER from scripts/sound-server; Release build)

#include "AudioEngine.h"
#include "AudioFixtures.h"
#include "AudioPlaybackController.h"
#include "BenchSupport.h"
#include "CueProjectStore.h"
#include "MonitorCapture.h"
#include "PlaybackSession.h"
#include "ProjectWindow.h"
#include "QuorvelPlayerApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
using quorvel::KeyboardShortcutActionID;

constexpr int stepMilliseconds = 10'000;
constexpr int cueCount = 4;
constexpr int cueSeconds = 60;
constexpr std::size_t comparedGoCount = 10;

struct ProcessFigures {
    double residentMegabytes = 0;
    int openFiles = 0;
    int threads = 0;
    std::uint64_t underflows = 0;
};

double statusValue(const QByteArray& status, const char* key)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

ProcessFigures readFigures(const quorvel::audio::AudioEngine& engine)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        bench::fail(QStringLiteral("cannot read /proc/self/status"));
    const QByteArray text = status.readAll();
    ProcessFigures figures;
    figures.residentMegabytes = statusValue(text, "VmRSS:") / 1024.0;
    figures.threads = int(statusValue(text, "Threads:"));
    figures.openFiles = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    figures.underflows = engine.underflowCount();
    return figures;
}

QString makeShow(const QString& folder)
{
    QStringList files;
    for (int i = 0; i < cueCount; ++i) {
        const QString file = folder + QStringLiteral("/cue%1.wav").arg(i + 1);
        const double frequency = 220.0 * (i + 1);
        if (!quorvel::fixtures::writeFloatWave(file, 48000, 2, std::int64_t(cueSeconds) * 48000, [frequency](std::int64_t frame, int) {
                return float(0.4 * std::sin(2 * M_PI * frequency * double(frame) / 48000));
            }))
            bench::fail(QStringLiteral("cannot write ") + file);
        files.append(file);
    }
    const QString package = folder + QStringLiteral("/Soak.qvp");
    quorvel::CueProjectStore store(folder + QStringLiteral("/maker"));
    if (!store.createNewProject(package))
        bench::fail(QStringLiteral("cannot create the show"));
    store.importAudioFiles(files);
    store.editProject(std::nullopt, [](quorvel::CueProject& project) {
        project.fadeInDuration = 2;
        project.fadeOutDuration = 3;
        project.crossfadeDuration = 3;
    });
    if (store.project().cues.size() != cueCount || !store.save())
        bench::fail(QStringLiteral("cannot import the show's cues"));
    return package;
}

// Fires the round's commands and times each GO from silence to the monitor's first sound.
class ShowDriver : public QObject {
public:
    ShowDriver(quorvel::PlaybackSession& session, MonitorCapture& capture)
        : m_session(session)
        , m_capture(capture)
    {
        m_poll.setInterval(1);
        connect(&m_poll, &QTimer::timeout, this, &ShowDriver::pollForSound);
    }

    void fireNext()
    {
        const int step = m_steps++ % 4;
        const bool fadeRound = (m_steps / 4) % 2 == 1;
        switch (step) {
        case 0:
            startFromSilence(fadeRound);
            return;
        case 1:
            m_session.perform(KeyboardShortcutActionID::crossfade);
            return;
        case 2:
            m_session.perform(KeyboardShortcutActionID::nextCueAndPlay);
            return;
        default:
            m_session.perform(KeyboardShortcutActionID::fadeStop);
            return;
        }
    }

    const std::vector<double>& goMilliseconds() const { return m_goMilliseconds; }
    int unanswered() const { return m_unanswered; }
    int fadePlays() const { return m_fadePlays; }
    int steps() const { return m_steps; }

private:
    void startFromSilence(bool fadeIn)
    {
        m_capture.arm();
        m_firedAt = Clock::now();
        if (fadeIn) {
            // The fade play starts the cue after the one that played last.
            m_session.perform(KeyboardShortcutActionID::nextCueAndStop);
            m_session.perform(KeyboardShortcutActionID::fadePlay);
        } else {
            m_session.perform(KeyboardShortcutActionID::nextCueAndPlay);
        }
        m_timingFadeIn = fadeIn;
        m_poll.start();
    }

    void pollForSound()
    {
        if (const std::optional<Clock::time_point> at = m_capture.soundAt()) {
            m_poll.stop();
            if (m_timingFadeIn)
                ++m_fadePlays;
            else
                m_goMilliseconds.push_back(std::chrono::duration<double, std::milli>(*at - m_firedAt).count());
            return;
        }
        if (Clock::now() - m_firedAt > std::chrono::seconds(3)) {
            m_poll.stop();
            ++m_unanswered;
            std::printf("  a GO at step %d was not heard within 3 s\n", m_steps);
        }
    }

    quorvel::PlaybackSession& m_session;
    MonitorCapture& m_capture;
    QTimer m_poll;
    Clock::time_point m_firedAt;
    bool m_timingFadeIn = false;
    int m_steps = 0;
    int m_unanswered = 0;
    int m_fadePlays = 0;
    std::vector<double> m_goMilliseconds;
};

void printFigures(const char* when, double minutes, const ProcessFigures& figures)
{
    std::printf("%-6s at %6.1f min: resident %8.2f MB, open files %4d, threads %3d, underflows %llu\n", when, minutes,
                figures.residentMegabytes, figures.openFiles, figures.threads,
                static_cast<unsigned long long>(figures.underflows));
}

double medianOf(const std::vector<double>& values, bool first)
{
    const std::size_t count = std::min(comparedGoCount, values.size());
    return first ? bench::median({values.begin(), values.begin() + std::ptrdiff_t(count)})
                 : bench::median({values.end() - std::ptrdiff_t(count), values.end()});
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        bench::fail(QStringLiteral("needs an X display: run it under xvfb-run -a"));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    double minutes = 30;
    const QStringList arguments = QApplication::arguments();
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QStringLiteral("--minutes"))
            minutes = arguments.at(i + 1).toDouble();
        else if (arguments.at(i) == QStringLiteral("--hours"))
            minutes = arguments.at(i + 1).toDouble() * 60;
    }
    if (!(minutes >= 2))
        bench::fail(QStringLiteral("the show must run for at least 2 minutes (--minutes M or --hours H)"));

    QTemporaryDir folder;
    const QString package = makeShow(folder.path());
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());

    std::unique_ptr<MonitorCapture> capture = MonitorCapture::open("stage");
    if (!capture)
        bench::fail(QStringLiteral("cannot record the monitor of the sink \"stage\" (start scripts/sound-server)"));

    quorvel::QuorvelPlayerApp app(settings);
    app.start(package);
    if (!app.store().isProjectOpen())
        bench::fail(QStringLiteral("the show did not open"));
    app.projectWindow().resize(1180, 720);

    ShowDriver driver(app.session(), *capture);
    QTimer steps;
    steps.setInterval(stepMilliseconds);
    QObject::connect(&steps, &QTimer::timeout, &driver, &ShowDriver::fireNext);

    QElapsedTimer elapsed;
    elapsed.start();
    ProcessFigures baseline;
    double baselineMinutes = 0;
    QTimer::singleShot(60'000, [&] {
        baseline = readFigures(app.engine());
        baselineMinutes = double(elapsed.elapsed()) / 60'000;
        printFigures("start", baselineMinutes, baseline);
        std::fflush(stdout);
    });
    // Each cue has played (and its waveform been drawn) by the fifth minute: growth from there on
    // is what a longer show would keep adding.
    ProcessFigures settled;
    double settledMinutes = 0;
    QTimer::singleShot(5 * 60'000, [&] {
        settled = readFigures(app.engine());
        settledMinutes = double(elapsed.elapsed()) / 60'000;
    });
    QTimer minuteReport;
    minuteReport.setInterval(5 * 60'000);
    QObject::connect(&minuteReport, &QTimer::timeout, [&] {
        printFigures("", double(elapsed.elapsed()) / 60'000, readFigures(app.engine()));
        std::fflush(stdout);
    });
    // A loop of its own: quitting the application would close the window, which asks about the
    // unsaved selection.
    QEventLoop show;
    QTimer::singleShot(int(minutes * 60'000), &show, &QEventLoop::quit);

    std::printf("show soak: %.0f minutes, a command every %d s, %d cues of %d s, load %s\n", minutes,
                stepMilliseconds / 1000, cueCount, cueSeconds,
                qPrintable(QString::fromLatin1(bench::run({"cat", "/proc/loadavg"})).section(' ', 0, 2)));
    std::fflush(stdout);
    // Let the window settle, then start the show.
    QTimer::singleShot(2000, [&] {
        driver.fireNext();
        steps.start();
        minuteReport.start();
    });
    show.exec();
    steps.stop();

    const ProcessFigures end = readFigures(app.engine());
    const double endMinutes = double(elapsed.elapsed()) / 60'000;
    printFigures("end", endMinutes, end);
    auto printGrowth = [&](const char* after, const ProcessFigures& from, double fromMinutes) {
        const double hours = std::max(1e-9, (endMinutes - fromMinutes) / 60);
        std::printf("growth per hour after the %s minute: resident %+.2f MB, open files %+.1f, threads %+.1f\n", after,
                    (end.residentMegabytes - from.residentMegabytes) / hours,
                    double(end.openFiles - from.openFiles) / hours, double(end.threads - from.threads) / hours);
    };
    printGrowth("first", baseline, baselineMinutes);
    if (settledMinutes > 0)
        printGrowth("fifth", settled, settledMinutes);
    const std::vector<double>& go = driver.goMilliseconds();
    std::printf("commands %d; GOs timed %zu, fade plays heard %d, not heard %d\n", driver.steps(), go.size(),
                driver.fadePlays(), driver.unanswered());
    std::printf("GO ms: all median %.2f p90 %.2f max %.2f; first %zu median %.2f, last %zu median %.2f\n",
                bench::median(go), bench::percentile(go, 90), bench::percentile(go, 100),
                std::min(comparedGoCount, go.size()), medianOf(go, true), std::min(comparedGoCount, go.size()),
                medianOf(go, false));
    app.player().reset();
    return driver.unanswered() == 0 ? 0 : 1;
}
