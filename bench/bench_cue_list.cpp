// The cue list with a playlist of 10 000 cues: switching to that playlist, selecting a row,
// renaming a cue and moving one, each timed on the main thread until the list has repainted.
// The baseline is a plain QListView over a QStringListModel of the same names doing the same in
// the same run (setting the list, selecting, setData, moveRows). Prints medians and ratios.
//   bench_cue_list [RUNS]
#include "AudioEngine.h"
#include "AudioPlaybackController.h"
#include "BenchSupport.h"
#include "CueListColumnView.h"
#include "CueListModel.h"
#include "CueListView.h"
#include "CueProjectStore.h"
#include "ManualScheduler.h"
#include "NoOutputDevices.h"
#include "OfflineBackend.h"
#include "PlaybackCommandCore.h"
#include "PlaybackSession.h"
#include "Uuid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int cueCount = 10000;

// Counts the paints of a viewport, so a measurement can wait for the repaint it caused.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Milliseconds from the start of `change` until the viewport that `counter` watches has painted.
double timeUntilRepainted(PaintCounter& counter, const std::function<void()>& change)
{
    QCoreApplication::processEvents();
    const int before = counter.paints;
    QElapsedTimer timer;
    timer.start();
    change();
    while (counter.paints == before) {
        QCoreApplication::processEvents();
        if (timer.elapsed() > 5000)
            bench::fail(QStringLiteral("the list did not repaint"));
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Series {
    std::vector<double> list;
    std::vector<double> baseline;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    QTemporaryDir folder;
    quorvel::audio::OfflineBackend backend;
    quorvel::audio::AudioEngine engine{backend};
    ManualScheduler scheduler;
    NoOutputDevices devices;
    quorvel::AudioPlaybackController player{engine, scheduler, devices};
    quorvel::CueProjectStore store{folder.filePath(QStringLiteral("support"))};
    if (!store.createNewProject(folder.filePath(QStringLiteral("Bench.qvp"))))
        bench::fail(QStringLiteral("no project"));

    QList<quorvel::Cue> cues;
    QStringList names;
    for (int i = 0; i < cueCount; ++i) {
        const QString name = QStringLiteral("Cue %1").arg(i + 1);
        cues.append(quorvel::Cue(quorvel::makeRandomUuid(), name, name + QStringLiteral(".wav"), 60 + i % 300, {},
                                 QStringLiteral("#4A90E2"), 1, false, QStringLiteral("1\u20132"), 0));
        names.append(name);
    }
    quorvel::CueProject project = store.project();
    const QUuid small = *project.activePlaylistID;
    const QUuid large = quorvel::makeRandomUuid();
    project.playlists.append(quorvel::CuePlaylist{large, QStringLiteral("Large"), cues});
    store.correctProject([&project](quorvel::CueProject& replaced) { replaced = project; });

    quorvel::PlaybackSession session(store, player);
    quorvel::PlaybackCommandCore commands(session);
    quorvel::ui::CueListColumnView column(commands);
    column.resize(320, 900);
    column.show();
    QListView* list = column.list();
    PaintCounter listPaints;
    list->viewport()->installEventFilter(&listPaints);

    QStringListModel baselineModel;
    QListView baseline;
    baseline.setModel(&baselineModel);
    baseline.setUniformItemSizes(true);
    baseline.resize(320, 900);
    baseline.show();
    PaintCounter baselinePaints;
    baseline.viewport()->installEventFilter(&baselinePaints);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    Series switching, selecting, editing, moving;
    for (int run = 0; run < runs; ++run) {
        // Both start from the small playlist (and an empty baseline) each time.
        store.selectPlaylist(small);
        baselineModel.setStringList({});
        switching.list.push_back(timeUntilRepainted(listPaints, [&] { store.selectPlaylist(large); }));
        switching.baseline.push_back(timeUntilRepainted(baselinePaints,
                                                        [&] { baselineModel.setStringList(names); }));

        // A row both lists show without scrolling, so both repaint just the rows that changed.
        const int row = 2 + run % 8;
        selecting.list.push_back(timeUntilRepainted(listPaints, [&] {
            list->selectionModel()->setCurrentIndex(column.model().index(row), QItemSelectionModel::ClearAndSelect);
        }));
        selecting.baseline.push_back(timeUntilRepainted(baselinePaints, [&] {
            baseline.selectionModel()->setCurrentIndex(baselineModel.index(row), QItemSelectionModel::ClearAndSelect);
        }));

        const QString renamed = QStringLiteral("Renamed %1").arg(run);
        editing.list.push_back(timeUntilRepainted(listPaints, [&] {
            store.updateCue(store.project().cues.at(3).id, QStringLiteral("name"),
                            [&](quorvel::Cue& cue) { cue.name = renamed; });
        }));
        editing.baseline.push_back(timeUntilRepainted(baselinePaints,
                                                      [&] { baselineModel.setData(baselineModel.index(3), renamed); }));

        moving.list.push_back(timeUntilRepainted(listPaints, [&] {
            store.moveCue(store.project().cues.at(2).id, store.project().cues.at(5000).id, true);
        }));
        moving.baseline.push_back(timeUntilRepainted(baselinePaints, [&] {
            baselineModel.moveRows({}, 2, 1, {}, 5001);
        }));
    }

    std::printf("cue list with %d cues, %d runs: median main-thread ms until repainted (worst)\n", cueCount, runs);
    std::printf("%-22s %10s %10s %10s %8s\n", "operation", "cue list", "worst", "baseline", "ratio");
    for (const auto& [name, series] : {std::pair<const char*, Series*>{"switch to playlist", &switching},
                                       {"select a row", &selecting},
                                       {"rename a cue", &editing},
                                       {"move a cue", &moving}}) {
        const double ours = bench::median(series->list);
        const double theirs = bench::median(series->baseline);
        std::printf("%-22s %10.2f %10.2f %10.2f %8.2f\n", name, ours, bench::percentile(series->list, 100), theirs,
                    theirs > 0 ? ours / theirs : 0.0);
    }

    // What one undoable edit must pay before anything else: the store changes a copy of the cue
    // list while the undo history keeps the old one, so each edit copies the list into memory
    // never touched before. Measured alone, with every copy kept as the history keeps them.
    std::vector<double> copies;
    std::vector<QList<quorvel::Cue>> history;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QList<quorvel::Cue> copy = cues;
        copy[3].name = QStringLiteral("Copied");
        copies.push_back(double(timer.nsecsElapsed()) / 1e6);
        history.push_back(std::move(copy));
    }
    std::printf("for reference: copying the %d-cue list for one undoable edit: %.2f ms median (worst %.2f)\n",
                cueCount, bench::median(copies), bench::percentile(copies, 100));
    return 0;
}
