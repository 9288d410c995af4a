// Creating, opening and saving a large show: 50 playlists of 200 cues, each cue with its own
// audio file in "Audio". Opening and saving are compared with Python's json module doing the
// same work on the same "Project.json" in the same run (json.load plus os.stat of every audio
// file; json.dump). Goal: open within 3x and save within 3x of that baseline.
//
// Usage: bench_project_store [RUNS]   (default 5; build with CMAKE_BUILD_TYPE=Release)

#include "BenchSupport.h"
#include "CueProjectStore.h"
#include "FileSystem.h"
#include "ProjectPackageLayout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

using namespace quorvel;
using bench::fail;

namespace {

constexpr int playlistCount = 50;
constexpr int cuesPerPlaylist = 200;
constexpr double goalRatio = 3.0;

void require(const StoreResult& result, const char* what)
{
    if (!result)
        fail(QStringLiteral("%1 failed: %2").arg(QLatin1String(what), describe(result.error())));
}

QString audioFileName(int playlist, int cue)
{
    return QStringLiteral("p%1-c%2.wav").arg(playlist, 2, 10, QLatin1Char('0')).arg(cue, 3, 10, QLatin1Char('0'));
}

// The show as an operator would build it: every field in use, Japanese names, some notes.
CueProject makeShow(const QString& name)
{
    QList<CuePlaylist> playlists;
    for (int p = 0; p < playlistCount; ++p) {
        CuePlaylist playlist{QUuid::createUuid(), QStringLiteral("第%1場").arg(p + 1), {}};
        playlist.cues.reserve(cuesPerPlaylist);
        for (int c = 0; c < cuesPerPlaylist; ++c) {
            const double duration = 30.0 + (p * cuesPerPlaylist + c) % 400 + 0.123;
            playlist.cues.append(Cue(QUuid::createUuid(), QStringLiteral("効果音 %1-%2").arg(p + 1).arg(c + 1),
                                     audioFileName(p, c), duration,
                                     c % 4 == 0 ? QStringLiteral("きっかけ: 照明転換の後") : QString(),
                                     QStringLiteral("#%1").arg((p * 7919 + c * 104729) % 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(),
                                     0.5 + (c % 10) / 10.0, c % 7 == 0, Cue::defaultOutputChannels, (c % 3) * 0.5,
                                     duration - (c % 5)));
        }
        playlists.append(playlist);
    }
    const QList<Cue> activeCues = playlists.first().cues;
    return CueProject(name, activeCues, 0.8, 2.0, 1.5, 3.0, playlists, playlists.first().id, activeCues.first().id,
                      QStringLiteral("off"), ProjectWorkspaceState{}, std::nullopt);
}

void writeAudioFiles(const QString& audioFolder)
{
    const QByteArray content(128, 'a');
    for (int p = 0; p < playlistCount; ++p) {
        for (int c = 0; c < cuesPerPlaylist; ++c) {
            QFile file(FileSystem::joined(audioFolder, audioFileName(p, c)));
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
        }
    }
}

// Wall-clock and CPU time of one piece of work, in milliseconds. CPU time shows the cost of the
// work itself when other processes compete for the machine.
struct Sample {
    double wall = 0;
    double cpu = 0;
};

double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = processCpuMilliseconds();
    }
    Sample elapsed() const { return {double(m_wall.nsecsElapsed()) / 1e6, processCpuMilliseconds() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

// The medians of a series of samples.
struct Series {
    std::vector<double> wall;
    std::vector<double> cpu;
    void add(const Sample& sample)
    {
        wall.push_back(sample.wall);
        cpu.push_back(sample.cpu);
    }
    Sample median() const { return {bench::median(wall), bench::median(cpu)}; }
};

// Runs the Python baseline once on a package and adds its samples to `series` by name.
void measureBaseline(const QString& package, QMap<QString, Series>& series)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(PROJECT_STORE_BASELINE_SCRIPT), ProjectPackageLayout::projectFile(package),
                  ProjectPackageLayout::audioFolder(package), QStringLiteral("1")});
    if (!python.waitForFinished(600000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        fail(QStringLiteral("python3 baseline failed: ") + QString::fromLocal8Bit(python.readAllStandardError())
             + python.errorString());
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 3)
            series[QString::fromLatin1(parts.at(0))].add({parts.at(1).toDouble() * 1e3, parts.at(2).toDouble() * 1e3});
    }
}

QString ratioText(double store, double baseline)
{
    if (baseline <= 0)
        return QString();
    const double ratio = store / baseline;
    return QStringLiteral("%1x %2").arg(ratio, 0, 'f', 2).arg(ratio <= goalRatio ? QStringLiteral("met") : QStringLiteral("MISSED"));
}

void printRow(const QString& operation, const Sample& store, const std::optional<Sample>& baseline,
              const QString& baselineWork)
{
    const QString wall = baseline ? QString::number(baseline->wall, 'f', 1) : QString();
    const QString cpu = baseline ? QString::number(baseline->cpu, 'f', 1) : QString();
    std::printf("%-40s | %9.1f %9s %-12s | %9.1f %9s %-12s | %s\n", qPrintable(operation), store.wall, qPrintable(wall),
                qPrintable(baseline ? ratioText(store.wall, baseline->wall) : QString()), store.cpu, qPrintable(cpu),
                qPrintable(baseline ? ratioText(store.cpu, baseline->cpu) : QString()), qPrintable(baselineWork));
}

void printReference(const QString& what, const Sample& sample)
{
    std::printf("%-40s | %9.1f %9s %-12s | %9.1f\n", qPrintable(what), sample.wall, "", "", sample.cpu);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir folder;
    if (!folder.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QString support = folder.filePath(QStringLiteral("support"));

    Series create, writeAudio, open, recompute, save;
    QMap<QString, Series> baseline;
    qint64 projectFileSize = 0;

    for (int run = 0; run < runs; ++run) {
        const QString package = folder.filePath(QStringLiteral("Show %1.qvp").arg(run + 1));
        const CueProject show = makeShow(QStringLiteral("Show %1").arg(run + 1));

        // Create: a new package, then the first save of the whole show. The audio files are put
        // in place between the two, as importing would, and timed apart.
        CueProject saved;
        {
            CueProjectStore creator(support);
            Stopwatch watch;
            require(creator.createNewProject(package), "createNewProject");
            Sample created = watch.elapsed();

            watch.restart();
            writeAudioFiles(creator.audioDirectory());
            writeAudio.add(watch.elapsed());

            watch.restart();
            creator.correctProject([&show](CueProject& replaced) { replaced = show; });
            creator.setSelectedCueID(show.selectedCueID);
            creator.scheduleSave();
            require(creator.save(), "first save");
            const Sample firstSave = watch.elapsed();
            create.add({created.wall + firstSave.wall, created.cpu + firstSave.cpu});
            saved = creator.project();
        }
        projectFileSize = QFile(ProjectPackageLayout::projectFile(package)).size();

        // Open: read, decode, repair and check every referenced audio file, with no project
        // open before, so nothing is saved on the way.
        CueProjectStore store(support);
        Stopwatch watch;
        require(store.openProject(package), "openProject");
        open.add(watch.elapsed());
        if (store.project() != saved)
            fail(QStringLiteral("the opened show differs from the one saved"));

        // Save after one small edit. The unsaved-state check that follows every edit is timed apart.
        CueProject edited = store.project();
        edited.fadeInDuration = 4.0;
        edited.cues[17].volume = 0.25;
        store.correctProject([&edited](CueProject& replaced) { replaced = edited; });
        // The check itself, as every edit runs it.
        watch.restart();
        store.scheduleSave();
        recompute.add(watch.elapsed());
        if (!store.hasUnsavedChanges())
            fail(QStringLiteral("the edit did not make the project unsaved"));
        watch.restart();
        require(store.save(), "save");
        save.add(watch.elapsed());

        // The baseline runs between the store's runs so that both see the same load on the machine.
        measureBaseline(package, baseline);
    }

    std::printf("Project store: %d playlists x %d cues = %d cues, each with its own audio file; "
                "\"Project.json\" %.1f MB; %d runs; medians in ms; goal: open and save within %.0fx of the baseline\n\n",
                playlistCount, cuesPerPlaylist, playlistCount * cuesPerPlaylist, double(projectFileSize) / 1e6, runs,
                goalRatio);
    std::printf("%-40s | %9s %9s %-12s | %9s %9s %-12s | %s\n", "operation", "store", "baseline", "ratio", "store CPU",
                "base CPU", "CPU ratio", "baseline work (python3)");
    std::printf("%s\n", QByteArray(134, '-').constData());
    printRow(QStringLiteral("create (new package + first save)"), create.median(), std::nullopt, QString());
    printRow(QStringLiteral("open (read, decode, repair, checks)"), open.median(),
             baseline.value(QStringLiteral("open")).median(), QStringLiteral("json.load + os.stat of each file"));
    printRow(QStringLiteral("save (encode + atomic write)"), save.median(), baseline.value(QStringLiteral("dump")).median(),
             QStringLiteral("json.dump, indented, sorted keys"));
    std::printf("\nFor reference:\n");
    printReference(QStringLiteral("writing the 10000 audio files"), writeAudio.median());
    printReference(QStringLiteral("unsaved-state check after an edit"), recompute.median());
    printReference(QStringLiteral("python3: json.dump + fsync + rename"), baseline.value(QStringLiteral("dumpsync")).median());
    printReference(QStringLiteral("python3: json.dumps compact (C) + write"), baseline.value(QStringLiteral("compact")).median());
    return 0;
}
