// Frames of the trim editor's waveform for a 60-minute file at zoom 8, the view as wide as in
// the 1380-point editor window (1340 points inside its margins), in the same run as a plain
// widget that paints the same visible bars straight onto itself on every frame (no tiles, no
// markers, no shading): the baseline.
//  - dragging the START marker: one frame per pointer move (the drag, then the repaint);
//  - a preview playing: one frame per progress step of the preview (0.05 s of the file).
// A frame is the change plus the repaint and flush it causes, measured as the UpdateRequest
// the window receives. Editor and baseline frames alternate, so that the machine's load falls on
// both alike. Goals: every frame under 16 ms, and within 2x of the baseline's frame.
// Also printed: the processor time of each kind of frame (all threads; free of the waits for a
// processor that dominate the wall time on a busy machine), how often the main thread waited
// during a frame (Qt splits tall fills and blits across its painting threads and waits for
// them), the share of the view each frame repainted and the bar tiles rendered during the
// frames (0 when the cache holds: the bars are drawn once per size, zoom and data).
//
// Usage: bench_trim_waveform [FRAMES]   (default 400; build with CMAKE_BUILD_TYPE=Release;
//        runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise)

#include "BenchSupport.h"
#include "PaintRecorder.h"
#include "PlainBarsWidget.h"
#include "TrimWaveformCanvas.h"
#include "TrimWaveformMarkers.h"
#include "TrimWaveformView.h"
#include "WaveformDisplaySampler.h"
#include "WaveformModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <vector>

using namespace quorvel;
using namespace quorvel::ui;
using bench::fail;

namespace {

constexpr double fileSeconds = 60 * 60;
constexpr double zoom = 8;
constexpr int windowWidth = 1380;
constexpr int windowMargin = 20;
// About what the editor window at its default 1380 x 820 leaves to the waveform.
constexpr int viewHeight = 500;
constexpr double previewStep = 0.05;
constexpr double frameGoalMs = 16;
constexpr double ratioGoal = 2;

// The whole-file peaks the analysis gives a waveform: a loud passage over a quiet one with
// uneven peaks, made deterministically.
QList<float> hourOfPeaks()
{
    QList<float> peaks;
    std::uint32_t state = 12345;
    for (int i = 0; i < WaveformModel::targetSampleCount; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = double(state >> 8) / double(1u << 24);
        const double envelope = 0.45 + 0.35 * std::sin(double(i) / 97.0);
        peaks.append(float(std::clamp(envelope * (0.6 + 0.4 * noise), 0.0, 1.0)));
    }
    return peaks;
}

struct FrameTime {
    double total = 0;
    // The change alone (input handling and layout), before the repaint.
    double change = 0;
    // The processor time the program spent on the frame, in every thread (Qt hands tall fills
    // and blits to its painting threads): on a busy machine the wall time also counts the waits
    // for a processor, for the main thread and for those threads; this does not.
    double processor = 0;
    // How often the main thread gave up its processor to wait (for Qt's painting threads).
    long waits = 0;
};

long mainThreadWaits()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

double processorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The change, then the repaint it asks for, in milliseconds.
FrameTime timeFrame(const std::function<void()>& change)
{
    const long waitsBefore = mainThreadWaits();
    const double processorStart = processorMilliseconds();
    QElapsedTimer timer;
    timer.start();
    change();
    const qint64 changed = timer.nsecsElapsed();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return {double(timer.nsecsElapsed()) / 1e6, double(changed) / 1e6,
            processorMilliseconds() - processorStart, mainThreadWaits() - waitsBefore};
}

void sendMouse(QWidget* target, QEvent::Type type, double x, double y, Qt::MouseButtons buttons)
{
    const QPointF local(x, y);
    QMouseEvent event(type, local, local, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

struct Series {
    std::vector<double> editor;
    std::vector<double> editorChange;
    std::vector<double> editorProcessor;
    std::vector<double> baseline;
    std::vector<double> baselineProcessor;
    long editorWaits = 0;
    long baselineWaits = 0;
    qint64 editorPixels = 0;
    int editorPaints = 0;
    int tilesRendered = 0;
};

void printSeries(const char* name, const Series& series, double viewPixels)
{
    const double editorMedian = bench::median(series.editor);
    const double editorP90 = bench::percentile(series.editor, 90);
    const double editorMax = bench::percentile(series.editor, 100);
    const double baselineMedian = bench::median(series.baseline);
    const double baselineP90 = bench::percentile(series.baseline, 90);
    const double baselineMax = bench::percentile(series.baseline, 100);
    const double ratio = editorMedian / baselineMedian;
    const double ratioP90 = editorP90 / baselineP90;
    std::printf("%s, %zu frames\n", name, series.editor.size());
    std::printf("  editor    median %6.3f ms  p90 %6.3f ms  max %6.3f ms\n", editorMedian, editorP90, editorMax);
    std::printf("  of which the change before the repaint: median %6.3f ms\n", bench::median(series.editorChange));
    std::printf("  baseline  median %6.3f ms  p90 %6.3f ms  max %6.3f ms\n", baselineMedian, baselineP90, baselineMax);
    std::printf("  ratio     median %5.2f  p90 %5.2f   (goal: under %.0f)\n", ratio, ratioP90, ratioGoal);
    std::printf("  processor time (all threads): editor median %6.3f ms, baseline median %6.3f ms, ratio %5.2f\n",
                bench::median(series.editorProcessor), bench::median(series.baselineProcessor),
                bench::median(series.editorProcessor) / bench::median(series.baselineProcessor));
    std::printf("  main thread's waits per frame: editor %.2f, baseline %.2f\n",
                double(series.editorWaits) / double(series.editor.size()),
                double(series.baselineWaits) / double(series.baseline.size()));
    std::printf("  repainted per frame: %.1f %% of the view in %.2f paint events; bar tiles rendered: %d\n",
                100.0 * double(series.editorPixels) / double(series.editor.size()) / viewPixels,
                double(series.editorPaints) / double(series.editor.size()), series.tilesRendered);
    const bool met = editorMax < frameGoalMs && ratio < ratioGoal;
    std::printf("  goals (every frame under %.0f ms, median within %.0fx of the baseline): %s\n", frameGoalMs,
                ratioGoal, met ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int frames = argc > 1 ? std::max(QString::fromLocal8Bit(argv[1]).toInt(), 10) : 400;

    const QList<float> peaks = hourOfPeaks();
    TrimWaveformMarkers markers;
    markers.duration = fileSeconds;
    markers.trimStart = 1700;
    markers.trimEnd = 1900;
    markers.previewPosition = 1800;

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(windowMargin, windowMargin, windowMargin, windowMargin);
    auto* view = new TrimWaveformView;
    view->setFixedHeight(viewHeight);
    layout->addWidget(view);
    view->setSamples(peaks);
    view->setMarkers(markers);
    view->setZoom(zoom);
    window.resize(windowWidth, viewHeight + 2 * windowMargin);
    window.show();
    // Shown, laid out, the preview marker centred, the bars' tiles rendered once.
    QElapsedTimer firstFrame;
    firstFrame.start();
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    const double firstFrameMs = double(firstFrame.nsecsElapsed()) / 1e6;

    TrimWaveformCanvas* canvas = view->canvas();
    const TrimWaveformGeometry geometry = canvas->layoutGeometry();
    const double scrollOffset = view->horizontalScrollBar()->value();
    const QSize viewport = view->viewport()->size();
    if (view->width() != windowWidth - 2 * windowMargin)
        fail(QStringLiteral("the view is %1 wide").arg(view->width()));
    if (scrollOffset <= 0)
        fail(QStringLiteral("the view did not scroll to the preview marker"));

    PlainBarsWidget plain(geometry, WaveformDisplaySampler::resample(peaks, geometry.barCount()), scrollOffset);
    plain.resize(viewport);
    plain.show();
    QCoreApplication::processEvents();

    std::printf("60-minute file at zoom %.0f: view %d x %d points, content %.0f points wide, %d bars, "
                "%d bars visible; first frame (tiles rendered) %.1f ms\n",
                zoom, view->width(), viewport.height(), geometry.contentWidth(), geometry.barCount(),
                plain.paintedBarCount(), firstFrameMs);

    PaintRecorder editorPaints(canvas);
    PaintRecorder plainPaints(&plain);
    const auto baselineFrame = [&](Series& series) {
        plainPaints.reset();
        const FrameTime time = timeFrame([&] { plain.update(); });
        if (plainPaints.paints == 0)
            fail(QStringLiteral("a baseline frame painted nothing"));
        series.baselineProcessor.push_back(time.processor);
        series.baselineWaits += time.waits;
        return time.total;
    };
    const auto editorFrame = [&](Series& series, const std::function<void()>& change) {
        editorPaints.reset();
        const FrameTime time = timeFrame(change);
        if (editorPaints.paints == 0)
            fail(QStringLiteral("an editor frame painted nothing"));
        series.editorPixels += editorPaints.paintedPixels;
        series.editorPaints += editorPaints.paints;
        series.editorChange.push_back(time.change);
        series.editorProcessor.push_back(time.processor);
        series.editorWaits += time.waits;
        return time.total;
    };
    const double viewPixels = double(viewport.width()) * viewport.height();

    // START dragged back and forth by 3 points per move over a stretch in view.
    Series drag;
    {
        const int tilesBefore = canvas->paintedTileCount();
        const double y = geometry.waveformHeight() / 2;
        double x = canvas->markerLayout().startX();
        const double lowest = scrollOffset + 60;
        const double highest = canvas->markerLayout().endX() - 60;
        double step = -3;
        sendMouse(canvas, QEvent::MouseButtonPress, x, y, Qt::LeftButton);
        for (int i = 0; i < frames; ++i) {
            if (x + step < lowest || x + step > highest)
                step = -step;
            x += step;
            drag.editor.push_back(
                editorFrame(drag, [&] { sendMouse(canvas, QEvent::MouseMove, x, y, Qt::LeftButton); }));
            drag.baseline.push_back(baselineFrame(drag));
        }
        sendMouse(canvas, QEvent::MouseButtonRelease, x, y, Qt::NoButton);
        if (std::abs(canvas->markerLayout().startX() - x) > 2)
            fail(QStringLiteral("the drag did not move START"));
        drag.tilesRendered = canvas->paintedTileCount() - tilesBefore;
    }

    // The preview playing from the preview position, one progress step per frame.
    Series preview;
    {
        const int tilesBefore = canvas->paintedTileCount();
        TrimWaveformMarkers playing = view->markers();
        playing.previewCurrentTime = playing.previewPosition;
        for (int i = 0; i < frames; ++i) {
            *playing.previewCurrentTime += previewStep;
            preview.editor.push_back(editorFrame(preview, [&] { view->setMarkers(playing); }));
            preview.baseline.push_back(baselineFrame(preview));
        }
        preview.tilesRendered = canvas->paintedTileCount() - tilesBefore;
    }

    printSeries("dragging START", drag, viewPixels);
    printSeries("preview playing", preview, viewPixels);
    return 0;
}
