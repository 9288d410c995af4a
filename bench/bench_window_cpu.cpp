// Main-thread CPU of the window application while one cue plays with the whole workspace shown
// (columns, player area, inspector with its meters), against the same window idle with nothing playing, in the same run and on the same display.
// Each phase lasts 30 s; the longest stretch of main-thread work between two waits of the event
// loop is the longest frame. Run it on an X display (xvfb-run -a bench_window_cpu).
#include "ApplicationServices.h"
#include "AudioFixtures.h"
#include "AudioPlaybackController.h"
#include "BenchSupport.h"
#include "ContentView.h"
#include "CueProjectStore.h"
#include "PlayerAreaView.h"
#include "ProjectWindow.h"
#include "QuorvelPlayerApp.h"
#include "WaveformModel.h"
#include "WorkspaceContainer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr double phaseSeconds = 30;

// CLOCK_THREAD_CPUTIME_ID counts the calling thread alone, so this has to be called on the main
// thread, and work done by other threads does not enter the figure. Seconds and nanoseconds are
// joined: 12 s and 500000000 ns give 12.5.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The main thread's busy stretches: from the event loop waking up to it going back to sleep.
class FrameRecorder : public QObject {
public:
    // Needs the application object to exist already, because the dispatcher of the current thread
    // is looked up here and connected to at once.
    FrameRecorder()
    {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
            // A second wake-up before the next sleep must not restart the clock, or the stretch
            // would lose its beginning.
            if (!m_busy) {
                m_busy = true;
                m_clock.start();
            }
        });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            // Going to sleep without a recorded wake-up has no start time to measure from, so it
            // counts as no frame.
            if (!m_busy)
                return;
            m_busy = false;
            const double milliseconds = double(m_clock.nsecsElapsed()) / 1e6;
            // Strictly longer, so of two equal stretches the earlier one keeps its place in
            // longestAt().
            if (milliseconds > m_longest) {
                m_longest = milliseconds;
                m_longestAt = double(m_phase.nsecsElapsed()) / 1e9;
            }
            m_over16 += milliseconds > 16 ? 1 : 0;
            ++m_frames;
        });
    }
    // Clears the figures but leaves m_busy and m_clock alone: a stretch still open at this moment
    // is counted in the new phase, with its full length since the wake-up.
    void reset()
    {
        m_longest = 0, m_longestAt = 0, m_over16 = 0, m_frames = 0;
        m_phase.start();
    }
    // Seconds into the phase when the longest frame ended.
    double longestAt() const { return m_longestAt; }
    double longest() const { return m_longest; }
    int over16() const { return m_over16; }
    int frames() const { return m_frames; }

private:
    QElapsedTimer m_clock;
    bool m_busy = false;
    // Started by reset(), so longestAt() has a meaning only for stretches that end after a reset.
    QElapsedTimer m_phase;
    double m_longest = 0;
    double m_longestAt = 0;
    int m_over16 = 0;
    int m_frames = 0;
};

// The figures of one phase, copied out of the recorder, so the idle result outlives the reset that
// begins the playing phase.
struct Phase {
    double cpuPercent = 0;
    double longestFrameMs = 0;
    double longestFrameAt = 0;
    int framesOver16 = 0;
    int frames = 0;
};

// Runs a nested event loop until the timer ends it, and divides the CPU time by the wall time
// really passed, so a timer that fires late does not distort the percentage. For example, 1.5 s of
// CPU over 30 s is 5 %.
Phase measure(FrameRecorder& frames)
{
    QEventLoop loop;
    QTimer::singleShot(int(phaseSeconds * 1000), &loop, &QEventLoop::quit);
    frames.reset();
    const double cpuBefore = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    loop.exec();
    const double cpu = threadCpuSeconds() - cpuBefore;
    return {100 * cpu / (double(wall.nsecsElapsed()) / 1e9), frames.longest(), frames.longestAt(), frames.over16(),
            frames.frames()};
}

// Builds the show with a store of its own, which is gone before the application opens the returned
// package.
QString makeShow(const QString& folder)
{
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        const QString file = folder + QStringLiteral("/cue%1.wav").arg(i + 1);
        // A minute of a 220 Hz tone whose level swells, so the waveform has a shape.
        if (!quorvel::fixtures::writeFloatWave(file, 48000, 2, 60 * 48000, [](std::int64_t frame, int) {
                const double t = double(frame) / 48000;
                // The level goes from 0.2 at the start to 0.7 at 30 s and back to 0.2 at 60 s, so
                // the samples stay within full scale. The channel argument is unused: both
                // channels are equal.
                return float((0.2 + 0.5 * std::pow(std::sin(t / 60 * M_PI), 2)) * std::sin(2 * M_PI * 220 * t));
            }))
            bench::fail(QStringLiteral("cannot write ") + file);
        files.append(file);
    }
    const QString package = folder + QStringLiteral("/Show.qvp");
    quorvel::CueProjectStore store(folder + QStringLiteral("/maker"));
    if (!store.createNewProject(package))
        bench::fail(QStringLiteral("cannot create the show"));
    store.importAudioFiles(files);
    // The import's outcome is judged by the number of cues, and the show is saved only when all
    // three are there.
    if (store.project().cues.size() != 3 || !store.save())
        bench::fail(QStringLiteral("cannot import the show's cues"));
    return package;
}

void print(const char* name, const Phase& phase)
{
    std::printf("%-8s main-thread CPU %6.2f %% of one core, longest frame %6.2f ms (at %.1f s), %d of %d frames over "
                "16 ms\n",
                name, phase.cpuPercent, phase.longestFrameMs, phase.longestFrameAt, phase.framesOver16, phase.frames);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        bench::fail(QStringLiteral("needs an X display: run it under xvfb-run -a"));
    // Must be set before QApplication is constructed, which chooses its platform plugin then.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    // Declared before the settings and the application, so it is destroyed after them and the
    // files they use stay in place until then.
    QTemporaryDir folder;
    const QString package = makeShow(folder.path());
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // Set before the application object is made, so that data paths derived from this variable
    // afterwards lie in the temporary folder and not in the user's own.
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());

    quorvel::QuorvelPlayerApp app(settings);
    app.start(package);
    quorvel::ui::ApplicationServices& services = app.services();
    if (!services.store.isProjectOpen())
        bench::fail(QStringLiteral("the show did not open"));

    // makeShow() has ensured three cues, so there is a first one. The selection is what
    // togglePlayback() is given below.
    services.store.setSelectedCueID(services.store.project().cues.constFirst().id);
    app.projectWindow().resize(1180, 720);

    quorvel::ui::ContentView& content = *app.projectWindow().workspace()->contentView();
    quorvel::ui::PlayerAreaView& playerArea = *content.playerArea();
    FrameRecorder frames;
    // Let the window settle and the waveform be analysed before measuring.
    QEventLoop settle;
    QTimer::singleShot(3000, &settle, &QEventLoop::quit);
    settle.exec();
    // Hidden sections would make the window cheaper and the result meaningless, so the run stops
    // here instead of measuring them.
    if (!playerArea.header() || !playerArea.header()->isVisible() || !content.inspector()->isVisible())
        bench::fail(QStringLiteral("the player sections and the inspector are not shown"));
    if (!content.waveform() || content.waveform()->samples().isEmpty())
        bench::fail(QStringLiteral("the waveform was not analysed"));

    // Both phases use the same window and recorder, and playback starts only between them, so the
    // difference is the cost of playing.
    const Phase idle = measure(frames);
    services.player.togglePlayback(services.store.selectedCue());
    if (!services.player.isPlaying())
        bench::fail(QStringLiteral("the cue did not start"));
    const Phase playing = measure(frames);
    services.player.reset();

    std::printf("window CPU over %.0f s each, 1180 x 720, the whole workspace shown, the player area at scale %.2f\n",
                phaseSeconds, playerArea.scale().factor());
    print("idle", idle);
    print("playing", playing);
    // An idle phase of 0 % would divide by zero, so the ratio is then printed as 0.00. Idle at 2 %
    // and playing at 5 % give a ratio of 2.50 and 3.00 % more.
    std::printf("ratio playing / idle: %.2f; playing costs %.2f %% of one core more than idle\n",
                idle.cpuPercent > 0 ? playing.cpuPercent / idle.cpuPercent : 0.0,
                playing.cpuPercent - idle.cpuPercent);
    return 0;
}
