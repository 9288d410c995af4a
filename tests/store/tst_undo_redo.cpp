/*
 * Drives a CueProjectStore through edits, undo, redo, saving and closing on real package folders,
 * and checks that the project in memory and the audio files on disk move together. Deleting or
 * undoing a cue moves its file from "Audio" into a snapshot folder in the package's undo storage,
 * and the opposite step moves it back. Each test builds its own OpenShow, which writes a package
 * in a temporary folder and opens it, so tests share no state. The tests then compare the cue
 * order, the contents of "Audio" and the names set aside. Failures are staged with real obstacles:
 * a removed file, a mount point, a folder in place of the document, and a child process that
 * crashes.
 */
#include "AudioFileReader.h"
#include "CueProjectStore.h"
#include "ManualClock.h"
#include "ProjectPackageReader.h"
#include "StoreFixtures.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>

using namespace quorvel;
using namespace quorvel::fixtures;
using namespace std::chrono_literals;

namespace {

// The tests look into this folder by path, so the name has to match the one the store uses inside
// the package.
const QString undoFolderName = QStringLiteral(".QuorvelPlayerUndo");

// A store on a package whose one playlist holds cues for `files`, each file with a waveform cache.
struct OpenShow {
    // Members are destroyed in reverse order, so the store goes first, then the clock it was given
    // a pointer to, and the folder with the package last. Keep this order when adding members.
    QTemporaryDir dir;
    // Time stands still unless a test advances it, so whether two changes combine does not depend
    // on how fast the machine runs.
    ManualClock clock;
    // Null when the package could not be written or opened. A constructor cannot report that to
    // QtTest, so every test checks the store before using it.
    std::unique_ptr<CueProjectStore> store;
    QString package;

    explicit OpenShow(const QStringList& files, const QString& name = QStringLiteral("Show"))
    {
        package = dir.filePath(name + QStringLiteral(".qvp"));
        const CueProject project = projectWithFiles(name, files);
        if (!writePackage(package, project))
            return;
        // The "{}" is a placeholder cache. It lets the tests see whether a cache follows its audio
        // file into the undo storage and back.
        for (const QString& file : files)
            writeBytes(audio(file + QStringLiteral(".waveform.json")), "{}");
        store = std::make_unique<CueProjectStore>(dir.filePath(QStringLiteral("support")), &clock);
        if (!store->openProject(package))
            store.reset();
    }

    // `package` keeps the path given at construction. After a save as or a rename, this and
    // undoStorage() still point to the old place, so those tests build the new paths themselves.
    QString audio(const QString& name) const { return package + QStringLiteral("/Audio/") + name; }
    QString undoStorage() const { return package + QLatin1Char('/') + undoFolderName; }
    // The names of every file in the undo storage, whichever snapshot holds them.
    QStringList stagedNames() const
    {
        QStringList names;
        // A name held by two snapshots is listed twice, so a comparison with an exact list also
        // notices a duplicate.
        for (const QString& snapshot : entries(undoStorage()))
            names += entries(undoStorage() + QLatin1Char('/') + snapshot);
        // Names are gathered folder by folder; sorting makes the result independent of how the
        // snapshot folders are called.
        names.sort();
        return names;
    }
    QStringList snapshotFolders() const { return entries(undoStorage()); }

    void select(const QString& fileName)
    {
        // When no cue uses the file the selection stays as it was; when several do, the last one
        // ends up selected.
        for (const Cue& c : store->project().cues)
            if (c.fileName == fileName)
                store->setSelectedCueID(c.id);
    }
    // The files are listed in cue order, so comparing the list also checks that undo puts a cue
    // back at its old position.
    QStringList cueFiles() const
    {
        QStringList files;
        for (const Cue& c : store->project().cues)
            files.append(c.fileName);
        return files;
    }
    // An undoable change of the master fader, as the output panel makes it.
    void setMaster(double value)
    {
        // The key marks changes of one control. Calls with the same key in quick succession become
        // a single undo step.
        store->editProject(QStringLiteral("project.masterVolume"),
                           [value](CueProject& project) { project.masterVolume = value; });
    }
    // Adds a cue for a new file in "Audio", as an import does.
    void addImportedCue(const QString& fileName)
    {
        // The file is written before the cue that names it, and without a waveform cache. Undoing
        // the import therefore sets aside one file, not two.
        writeBytes(audio(fileName), audioBytes(fileName));
        // Without a key the import is a step of its own and does not merge with a neighbouring
        // change.
        store->editProject(std::nullopt, [&](CueProject& project) { project.cues.append(cue(fileName)); });
    }
};

// Undoes every step; returns how many there were.
int undoDepth(CueProjectStore& store)
{
    // Counting uses up the history: afterwards the project is back at its oldest recorded state.
    // An undo that fails ends the loop and is not counted.
    int depth = 0;
    while (store.canUndo() && store.undoLastChange())
        ++depth;
    return depth;
}

} // namespace

class UndoRedoTest : public QObject {
    Q_OBJECT

private slots:
    void deletingMovesTheFileAsideAndUndoRedoMoveItBack()
    {
        OpenShow show({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
        QVERIFY(show.store);
        // Created after the package was opened, so opening is not counted. The count is 1 after
        // the deletion and its undo, and 2 after the redo.
        QSignalSpy revisions(show.store.get(), &CueProjectStore::projectLoadRevisionChanged);

        show.select(QStringLiteral("a.wav"));
        show.store->deleteSelectedCue();
        QVERIFY(!QFile::exists(show.audio(QStringLiteral("a.wav"))));
        QCOMPARE(show.stagedNames(), (QStringList{QStringLiteral("a.wav"), QStringLiteral("a.wav.waveform.json")}));
        // Kept to show further down that redo sets the files aside in a new folder instead of
        // using this one again.
        const QStringList firstFolder = show.snapshotFolders();
        QCOMPARE(firstFolder.size(), 1);

        QVERIFY(show.store->undoLastChange());
        QCOMPARE(show.cueFiles(), (QStringList{QStringLiteral("a.wav"), QStringLiteral("b.wav")}));
        QCOMPARE(readBytes(show.audio(QStringLiteral("a.wav"))), audioBytes(QStringLiteral("a.wav")));
        QVERIFY(QFile::exists(show.audio(QStringLiteral("a.wav.waveform.json"))));
        // Once its files are back in "Audio", the emptied snapshot folder must be gone too.
        QCOMPARE(show.snapshotFolders(), QStringList());
        QVERIFY(!show.store->canUndo());
        QVERIFY(show.store->canRedo());
        QCOMPARE(revisions.count(), 1);

        QVERIFY(show.store->redoLastChange());
        QCOMPARE(show.cueFiles(), QStringList{QStringLiteral("b.wav")});
        QCOMPARE(show.stagedNames(), (QStringList{QStringLiteral("a.wav"), QStringLiteral("a.wav.waveform.json")}));
        QVERIFY(show.snapshotFolders() != firstFolder);
        QVERIFY(show.store->canUndo());
        QVERIFY(!show.store->canRedo());
        QCOMPARE(revisions.count(), 2);
    }

    void undoingAnImportSetsTheFileAsideAndRedoBringsItBack()
    {
        OpenShow show({QStringLiteral("a.wav")});
        QVERIFY(show.store);
        show.addImportedCue(QStringLiteral("new.wav"));
        QVERIFY(show.store->hasUnsavedChanges());

        QVERIFY(show.store->undoLastChange());
        QVERIFY(!QFile::exists(show.audio(QStringLiteral("new.wav"))));
        QCOMPARE(show.stagedNames(), QStringList{QStringLiteral("new.wav")});
        // Undoing the only edit leads back to the saved content, so nothing counts as unsaved; the
        // redo below makes the project unsaved again.
        QVERIFY(!show.store->hasUnsavedChanges());

        QVERIFY(show.store->redoLastChange());
        QCOMPARE(readBytes(show.audio(QStringLiteral("new.wav"))), audioBytes(QStringLiteral("new.wav")));
        QCOMPARE(show.stagedNames(), QStringList());
        QVERIFY(show.store->hasUnsavedChanges());
    }

    void aNewChangeClearsTheRedoHistoryAndItsFiles()
    {
        OpenShow show({QStringLiteral("a.wav")});
        QVERIFY(show.store);
        show.addImportedCue(QStringLiteral("new.wav"));
        QVERIFY(show.store->undoLastChange());
        QCOMPARE(show.stagedNames(), QStringList{QStringLiteral("new.wav")});

        // new.wav was set aside for the redo step alone. When a new change drops that step,
        // nothing can ask for the file again, so the storage must not keep it.
        show.setMaster(0.5);
        QVERIFY(!show.store->canRedo());
        QCOMPARE(show.stagedNames(), QStringList());
    }

    void pastingACueWhoseFileWasSetAsideBringsTheFileBack()
    {
        OpenShow show({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
        QVERIFY(show.store);
        show.select(QStringLiteral("a.wav"));
        show.store->copySelectedCue();
        show.store->deleteSelectedCue();
        QVERIFY(!QFile::exists(show.audio(QStringLiteral("a.wav"))));

        show.store->pasteCopiedCue();
        // The pasted cue comes after b.wav, not at the place a.wav had before, which tells pasting
        // apart from undoing the deletion.
        QCOMPARE(show.cueFiles(), (QStringList{QStringLiteral("b.wav"), QStringLiteral("a.wav")}));
        QCOMPARE(readBytes(show.audio(QStringLiteral("a.wav"))), audioBytes(QStringLiteral("a.wav")));
        // Saving and reading the package again shows that the pasted cue refers to a file that is
        // really there.
        QVERIFY(show.store->save());
        QVERIFY(ProjectPackageReader::read(show.package).hasValue());

        // Both steps undo and redo with their files.
        QVERIFY(show.store->undoLastChange());
        // The cue order goes from b, a to b when the paste is undone, then to a, b when the
        // deletion is undone. The two redos lead back to b, a, and the file has to follow at each
        // step.
        QCOMPARE(show.cueFiles(), QStringList{QStringLiteral("b.wav")});
        QVERIFY(!QFile::exists(show.audio(QStringLiteral("a.wav"))));
        QVERIFY(show.store->undoLastChange());
        QCOMPARE(show.cueFiles(), (QStringList{QStringLiteral("a.wav"), QStringLiteral("b.wav")}));
        QCOMPARE(readBytes(show.audio(QStringLiteral("a.wav"))), audioBytes(QStringLiteral("a.wav")));
        QVERIFY(show.store->redoLastChange());
        QVERIFY(show.store->redoLastChange());
        QCOMPARE(show.cueFiles(), (QStringList{QStringLiteral("b.wav"), QStringLiteral("a.wav")}));
        QVERIFY(QFile::exists(show.audio(QStringLiteral("a.wav"))));
    }

    void aFileRemovedFromTheUndoStorageMakesUndoFailWithNothingChanged()
    {
        OpenShow show({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
        QVERIFY(show.store);
        show.select(QStringLiteral("a.wav"));
        show.store->deleteSelectedCue();
        const QString folder = show.undoStorage() + QLatin1Char('/') + show.snapshotFolders().first();
        // Only the audio goes; its cache stays in the snapshot, so the step is left half complete.
        QVERIFY(QFile::remove(folder + QStringLiteral("/a.wav")));
        const CueProject before = show.store->project();
        const auto selectionBefore = show.store->selectedCueID();

        const StoreResult undone = show.store->undoLastChange();
        QVERIFY(!undone);
        QCOMPARE(outcome(undone), QStringLiteral("package: プロジェクト内に音源がありません：a.wav"));
        QVERIFY(show.store->project() == before);
        QCOMPARE(show.store->selectedCueID(), selectionBefore);
        // A failed undo must not use up the step or turn it into a redo.
        QVERIFY(show.store->canUndo());
        QVERIFY(!show.store->canRedo());
        QCOMPARE(entries(show.package + QStringLiteral("/Audio")),
                 (QStringList{QStringLiteral("b.wav"), QStringLiteral("b.wav.waveform.json")}));
        // The cache is still set aside, so the failed undo left no part of the step in "Audio".
        QCOMPARE(show.stagedNames(), QStringList{QStringLiteral("a.wav.waveform.json")});
    }

    void aFailedMoveRollsBackTheFilesAlreadyMoved()
    {
        OpenShow show({QStringLiteral("a.wav")});
        QVERIFY(show.store);
        // One step adds two files; undoing it sets both aside, in name order.
        writeBytes(show.audio(QStringLiteral("x1.wav")), "x1");
        writeBytes(show.audio(QStringLiteral("x2.wav")), "x2");
        show.store->editProject(std::nullopt, [](CueProject& project) {
            project.cues.append(cue(QStringLiteral("x1.wav")));
            project.cues.append(cue(QStringLiteral("x2.wav")));
        });

        // A mount point cannot be moved: the second move fails after the first succeeded.
        const QString blocker = show.dir.filePath(QStringLiteral("blocker"));
        writeBytes(blocker, "mounted");
        const QByteArray target = QFile::encodeName(show.audio(QStringLiteral("x2.wav")));
        // Mounting needs privileges that an ordinary user lacks, so the test is skipped there
        // instead of failing.
        if (::mount(QFile::encodeName(blocker).constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("bind mounts are not permitted here, so a failing move cannot be staged");
        // Declared after `show`, so it runs before the temporary folder is removed, also when a
        // check returns early. A mount left in place would keep that folder from being deleted.
        auto unmount = qScopeGuard([&] { ::umount(target.constData()); });

        const StoreResult undone = show.store->undoLastChange();
        QVERIFY(!undone);
        // The kind is "file" because the system refused the move; a missing audio file, as in the
        // test before, is reported as "package".
        QCOMPARE(errorKind(undone.error()), QStringLiteral("file"));
        QCOMPARE(show.cueFiles(), (QStringList{QStringLiteral("a.wav"), QStringLiteral("x1.wav"), QStringLiteral("x2.wav")}));
        // x1.wav had already been moved when x2.wav failed, so finding it here with its content
        // shows that the move was reversed.
        QCOMPARE(readBytes(show.audio(QStringLiteral("x1.wav"))), QByteArray("x1"));
        QCOMPARE(show.stagedNames(), QStringList());
        QVERIFY(show.store->canUndo());
    }

    void changesWithOneKeyCombineWhileThePausesStayShort_data()
    {
        // The gaps lie between changes, so a list of n gaps stands for n + 1 changes.
        QTest::addColumn<QList<int>>("gapsInMilliseconds");
        QTest::addColumn<int>("expectedSteps");
        QTest::newRow("0.5 s apart") << QList<int>{500, 500} << 1;
        // The second change joins the first after 500 ms; the third comes 1500 ms later and starts
        // a new step, which makes two.
        QTest::newRow("1.5 s before the third") << QList<int>{500, 1500} << 2;
        // Five changes spread over 4400 ms are still one step: the window counts from the latest
        // change, not from the first.
        QTest::newRow("a long gesture with short pauses") << QList<int>{1100, 1100, 1100, 1100} << 1;
        // A pause of exactly 1200 ms no longer combines; it has to be shorter.
        QTest::newRow("exactly the window") << QList<int>{1200} << 2;
    }

    void changesWithOneKeyCombineWhileThePausesStayShort()
    {
        QFETCH(QList<int>, gapsInMilliseconds);
        QFETCH(int, expectedSteps);
        OpenShow show({QStringLiteral("a.wav")});
        QVERIFY(show.store);
        double value = 0.9;
        show.setMaster(value);
        for (int gap : gapsInMilliseconds) {
            show.clock.advance(std::chrono::milliseconds(gap));
            // The value drops each time, so each call is a real change.
            show.setMaster(value -= 0.1);
        }
        QCOMPARE(undoDepth(*show.store), expectedSteps);
        // The project opened with 1.0, so reaching it shows that the steps together cover every
        // change.
        QCOMPARE(show.store->project().masterVolume, 1.0);
    }

    void changesWithoutAKeyNeverCombine()
    {
        OpenShow show({QStringLiteral("a.wav")});
        QVERIFY(show.store);
        show.setMaster(0.9);
        // The clock does not move, so the two master changes would combine if they were
        // neighbours. The step without a key between them stands alone and separates them, giving
        // three.
        show.store->registerUndo();
        show.setMaster(0.8);
        QCOMPARE(undoDepth(*show.store), 3);
    }

    void undoAfterSaveAsRestoresFromThePreviousPackage()
    {
        OpenShow show({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
        QVERIFY(show.store);
        show.select(QStringLiteral("a.wav"));
        show.store->deleteSelectedCue();
        const QString copy = show.dir.filePath(QStringLiteral("Copy.qvp"));
        QVERIFY(show.store->saveProjectAs(copy));
        // The copy receives the audio of the current cues, without waveform caches: b.wav has one
        // in the first package but not here.
        QCOMPARE(entries(copy + QStringLiteral("/Audio")), QStringList{QStringLiteral("b.wav")});

        QVERIFY(show.store->undoLastChange());
        // The copy never held a.wav, so undo has to fetch it from what the first package set aside
        // and place it in the package that is open now.
        QCOMPARE(readBytes(copy + QStringLiteral("/Audio/a.wav")), audioBytes(QStringLiteral("a.wav")));
        QVERIFY(QFile::exists(copy + QStringLiteral("/Audio/a.wav.waveform.json")));
        QVERIFY(show.store->save());
        QVERIFY(ProjectPackageReader::read(copy).hasValue());
    }

    void undoAfterRenameRestoresIntoTheRenamedPackage()
    {
        OpenShow show({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
        QVERIFY(show.store);
        show.select(QStringLiteral("a.wav"));
        show.store->deleteSelectedCue();
        QVERIFY(show.store->renameProject(QStringLiteral("Renamed")));
        const QString renamed = show.dir.filePath(QStringLiteral("Renamed.qvp"));
        // The old path is gone, so the history must find the files it set aside under the new
        // name.
        QVERIFY(!QFile::exists(show.package));

        QVERIFY(show.store->undoLastChange());
        QCOMPARE(readBytes(renamed + QStringLiteral("/Audio/a.wav")), audioBytes(QStringLiteral("a.wav")));
        QVERIFY(show.store->redoLastChange());
        QVERIFY(!QFile::exists(renamed + QStringLiteral("/Audio/a.wav")));
    }

    void closingWithoutSavingPutsTheSavedAudioBack()
    {
        OpenShow show({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
        QVERIFY(show.store);
        show.select(QStringLiteral("a.wav"));
        show.store->deleteSelectedCue();
        show.addImportedCue(QStringLiteral("new.wav"));
        // Gives the unsaved import a cache as well, to check that closing removes both files and
        // not just the audio.
        writeBytes(show.audio(QStringLiteral("new.wav.waveform.json")), "{}");

        QVERIFY(show.store->discardChangesAndCloseProject());
        QVERIFY(!show.store->isProjectOpen());
        // The deleted but saved a.wav is back with its cache, while new.wav, which the saved
        // document does not mention, is gone with its own.
        QCOMPARE(entries(show.package + QStringLiteral("/Audio")),
                 (QStringList{QStringLiteral("a.wav"), QStringLiteral("a.wav.waveform.json"), QStringLiteral("b.wav"),
                              QStringLiteral("b.wav.waveform.json")}));
        QVERIFY(!QFile::exists(show.undoStorage()));
        QVERIFY(ProjectPackageReader::read(show.package).hasValue());
    }

    void closingWithoutSavingFailsWhenASavedFileIsFoundNowhere()
    {
        OpenShow show({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
        QVERIFY(show.store);
        show.select(QStringLiteral("a.wav"));
        show.store->deleteSelectedCue();
        // a.wav is now neither in "Audio" nor in the undo storage, although the saved document
        // still names it.
        QVERIFY(QDir(show.undoStorage()).removeRecursively());

        const StoreResult closed = show.store->discardChangesAndCloseProject();
        QCOMPARE(outcome(closed), QStringLiteral("package: プロジェクト内に音源がありません：a.wav"));
        // Closing is refused and the project stays open with its history, so the edited state is
        // not lost along with the file.
        QVERIFY(show.store->isProjectOpen());
        QVERIFY(show.store->canUndo());
    }

    void openingAnotherProjectKeepsEverythingWhenTheUnsavedOneCannotBeSaved()
    {
        OpenShow show({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
        QVERIFY(show.store);
        show.select(QStringLiteral("a.wav"));
        show.store->deleteSelectedCue();
        const CueProject edited = show.store->project();
        const QString other = show.dir.filePath(QStringLiteral("Other.qvp"));
        QVERIFY(writePackage(other, projectWithFiles(QStringLiteral("Other"), {QStringLiteral("o.wav")})));

        // A folder where "Project.json" belongs makes every save fail, even for root.
        const QString document = show.package + QStringLiteral("/Project.json");
        // Kept so that the document can be put back for the second half of the test.
        const QByteArray savedBytes = readBytes(document);
        QVERIFY(QFile::remove(document));
        QVERIFY(QDir().mkpath(document));

        QVERIFY(!show.store->openProject(other));
        QVERIFY(!show.store->createNewProject(show.dir.filePath(QStringLiteral("New"))));
        // The attempt has to stop at the failed save, before anything of the new package is
        // created.
        QVERIFY(!QFile::exists(show.dir.filePath(QStringLiteral("New.qvp"))));
        QCOMPARE(show.store->projectPackageURL(), std::optional<QString>(show.package));
        QVERIFY(show.store->project() == edited);
        QVERIFY(show.store->hasUnsavedChanges());
        QVERIFY(show.store->canUndo());
        // The files set aside must survive the refused switch, because the undo further down needs
        // them.
        QCOMPARE(show.stagedNames(), (QStringList{QStringLiteral("a.wav"), QStringLiteral("a.wav.waveform.json")}));

        // Once nothing is left unsaved, a failed save does not hold the operator back.
        QVERIFY(QDir(document).removeRecursively());
        writeBytes(document, savedBytes);
        QVERIFY(show.store->undoLastChange());
        QVERIFY(!show.store->hasUnsavedChanges());
        QVERIFY(QFile::remove(document));
        QVERIFY(QDir().mkpath(document));
        // The document is blocked again, but with nothing unsaved the switch goes ahead.
        QVERIFY(show.store->openProject(other));
        QCOMPARE(show.store->projectPackageURL(), std::optional<QString>(other));
    }

    void aPackageLeftByACrashOpensWithAllItsAudio()
    {
        OpenShow show({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
        QVERIFY(show.store);
        // a.wav is real sound here, so that the reopened cue can be decoded again.
        QProcess ffmpeg;
        // "-y" lets ffmpeg overwrite the placeholder a.wav that the fixture wrote; without it an
        // existing output file is not replaced.
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("sine=sample_rate=48000:duration=0.5"),
                                                show.audio(QStringLiteral("a.wav"))});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        const QByteArray sound = readBytes(show.audio(QStringLiteral("a.wav")));
        // The store lets go of the package before the child process works on it.
        QVERIFY(show.store->closeProject());
        const QByteArray documentBefore = readBytes(show.package + QStringLiteral("/Project.json"));

        QProcess child;
        child.start(QStringLiteral(UNDO_CRASH_CHILD),
                    {show.dir.filePath(QStringLiteral("child-support")), show.package, QStringLiteral("a.wav")});
        QVERIFY(child.waitForFinished(60000));
        // The child has to end by crashing. A normal exit would mean that the leftovers checked
        // below did not come from a crash.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(!QFile::exists(show.audio(QStringLiteral("a.wav"))));
        QCOMPARE(show.stagedNames(), (QStringList{QStringLiteral("a.wav"), QStringLiteral("a.wav.waveform.json")}));

        // Checking finds the file restorable and changes nothing.
        auto checked = ProjectPackageReader::read(show.package);
        QVERIFY(checked.hasValue());
        // The reader lists the file under its name in "Audio" as one that can be restored, instead
        // of rejecting the package for missing audio.
        QCOMPARE(checked->restorableAudio.keys(), QStringList{QStringLiteral("a.wav")});
        QVERIFY(!QFile::exists(show.audio(QStringLiteral("a.wav"))));
        QCOMPARE(readBytes(show.package + QStringLiteral("/Project.json")), documentBefore);

        // Opening puts it back with its cache and then clears the undo storage.
        QVERIFY(show.store->openProject(show.package));
        QCOMPARE(show.cueFiles(), (QStringList{QStringLiteral("a.wav"), QStringLiteral("b.wav")}));
        QCOMPARE(readBytes(show.audio(QStringLiteral("a.wav"))), sound);
        QVERIFY(QFile::exists(show.audio(QStringLiteral("a.wav.waveform.json"))));
        QVERIFY(!QFile::exists(show.undoStorage()));
        auto reader = AudioFileReader::open(show.audio(QStringLiteral("a.wav")));
        QVERIFY(reader.hasValue());
        // Half a second at 48000 frames per second is 24000 frames, so the restored file decodes
        // to its full length.
        QCOMPARE(reader.value()->lengthInFrames(), qint64(24000));
    }

    void creatingOpeningAndClosingRemoveTheUndoStorage()
    {
        OpenShow show({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
        QVERIFY(show.store);
        show.select(QStringLiteral("a.wav"));
        show.store->deleteSelectedCue();
        // Makes sure that the storage exists first; otherwise its absence after closing would
        // prove nothing.
        QVERIFY(QFile::exists(show.undoStorage()));
        QVERIFY(show.store->closeProject());
        QVERIFY(!QFile::exists(show.undoStorage()));
        QVERIFY(!show.store->canUndo());
        // With no project open nothing is recorded.
        show.store->registerUndo();
        QVERIFY(!show.store->canUndo());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(UndoRedoTest)
#include "tst_undo_redo.moc"
