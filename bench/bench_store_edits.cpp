// Import and undo costs of the project store.
//  1. Import of 100 ten-second files (WAV, MP3, FLAC mixed) against `cp` of the same files.
//  2. Resident memory added per undo step on a 500-cue project after 1000 single-cue edits,
//     against the memory of full, unshared copies of the same project.

#include "BenchSupport.h"
#include "CueProjectStore.h"
#include "ProjectPersistence.h"
#include "Uuid.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using namespace quorvel;

namespace {

// Takes the second field of statm, the resident size in pages, and multiplies it by the page size:
// 25600 pages of 4096 bytes give 104857600 bytes. A file that can't be opened or has too few
// fields gives 0, which callers can't tell from a reading.
long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * sysconf(_SC_PAGESIZE) : 0;
}

void benchmarkImport(QTextStream& out)
{
    // Declared before the store, so the store is destroyed first and its folder still exists until
    // then.
    QTemporaryDir dir;
    const QString sources = dir.filePath(QStringLiteral("sources"));
    QDir().mkpath(sources);
    const QStringList extensions{QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("flac")};
    // One file per format, copied under 100 names (the import decodes headers, not names).
    QStringList files;
    for (const QString& extension : extensions) {
        const QString master = dir.filePath(QStringLiteral("master.") + extension);
        // ffmpeg picks the format from the extension of the output name, so one command serves all
        // three.
        bench::run({QStringLiteral("ffmpeg"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                    QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=330:sample_rate=44100:duration=10"), QStringLiteral("-ac"),
                    QStringLiteral("2"), master});
    }
    // The formats alternate by i % 3, which gives 34 WAV, 33 MP3 and 33 FLAC files; i = 7 becomes
    // cue-007.mp3.
    for (int i = 0; i < 100; ++i) {
        const QString extension = extensions.at(i % 3);
        const QString file = sources + QStringLiteral("/cue-%1.").arg(i, 3, 10, QLatin1Char('0')) + extension;
        QFile::copy(dir.filePath(QStringLiteral("master.") + extension), file);
        files.append(file);
    }

    QElapsedTimer timer;
    const QString copies = dir.filePath(QStringLiteral("copies"));
    // cp needs an existing folder as the target for several files; making it before the timer
    // starts keeps it out of the measured time.
    QDir().mkpath(copies);
    timer.start();
    // The measured time includes starting the cp process, a cost shared among the 100 files.
    bench::run(QStringList{QStringLiteral("cp")} + files + QStringList{copies});
    const double copySeconds = timer.nsecsElapsed() / 1e9;

    CueProjectStore store(dir.filePath(QStringLiteral("support")));
    if (!store.createNewProject(dir.filePath(QStringLiteral("Bench")))) {
        out << "could not create the project; import benchmark skipped\n";
        return;
    }
    // Restarted here so that creating the store and the project doesn't count as import time.
    timer.restart();
    store.importAudioFiles(files);
    const double importSeconds = timer.nsecsElapsed() / 1e9;
    // Only a warning: the figures below are still printed, and still divide by 100 whatever the
    // number of imported cues.
    if (store.project().cues.size() != 100 || store.lastErrorTitle())
        out << "warning: " << store.project().cues.size() << " cues imported\n";

    out << "import of 100 files (10 s each, WAV/MP3/FLAC): " << importSeconds * 1000 / 100 << " ms per file\n";
    out << "cp of the same files:                          " << copySeconds * 1000 / 100 << " ms per file\n";
    out << "ratio import / cp:                             " << importSeconds / copySeconds << "\n\n";
}

void benchmarkUndoMemory(QTextStream& out)
{
    QTemporaryDir dir;
    CueProjectStore store(dir.filePath(QStringLiteral("support")));
    if (!store.createNewProject(dir.filePath(QStringLiteral("Undo")))) {
        out << "could not create the project; undo benchmark skipped\n";
        return;
    }
    CueProject project = store.project();
    for (int i = 0; i < 500; ++i)
        project.cues.append(Cue(makeRandomUuid(), QStringLiteral("キュー %1 本編の効果音").arg(i),
                                QStringLiteral("cue-%1.wav").arg(i), 10, QStringLiteral("メモ %1").arg(i),
                                Cue::defaultColorHex, 1.0, false, Cue::defaultOutputChannels, 0));
    // The 500 cues go in with a single call, before the first memory reading, so the per-step
    // figure covers the edits alone.
    store.correctProject([&project](CueProject& replaced) { replaced = project; });

    const long before = residentBytes();
    for (int i = 0; i < 1000; ++i) {
        // The edit below works on the selected cue, so the selection must come first. Over 1000
        // rounds each cue is edited twice.
        store.setSelectedCueID(store.project().cues.at(i % 500).id);
        // The second visit to a cue sets a different volume, since 500 is no multiple of 7: the
        // first cue gets 0.50 at i = 0 and 0.53 at i = 500.
        store.updateSelectedCue(std::nullopt, [i](Cue& cue) { cue.volume = 0.5 + (i % 7) * 0.01; });
    }
    const long afterEdits = residentBytes();

    // Full copies that share nothing: each read back from the document.
    const QByteArray document = ProjectPersistence::encode(store.project()).value();
    // Holds all 100 copies until the last reading; dropping each one early would let its memory be
    // reused and hide its cost.
    QList<CueProject> copies;
    // Read after encoding, so the document's own bytes don't count towards the copies.
    const long beforeCopies = residentBytes();
    for (int i = 0; i < 100; ++i)
        copies.append(ProjectPersistence::decode(document).value());
    const long afterCopies = residentBytes();

    const double perStep = double(afterEdits - before) / 1000;
    const double perCopy = double(afterCopies - beforeCopies) / 100;
    out << "undo memory, 500-cue project, 1000 single-cue edits:\n";
    out << "  resident memory per undo step:   " << perStep / 1024 << " KiB\n";
    out << "  resident memory per full copy:   " << perCopy / 1024 << " KiB\n";
    // Below 1, a step costs less than a full copy: 8 KiB against 400 KiB prints 0.02.
    out << "  ratio step / full copy:          " << perStep / perCopy << "\n";
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    benchmarkImport(out);
    // Shows the import figures before the undo benchmark begins.
    out.flush();
    benchmarkUndoMemory(out);
    return 0;
}
