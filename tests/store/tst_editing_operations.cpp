/*
 * Drives CueProjectStore through its playlist and cue edits and checks what each one leaves
 * behind: the working list, the selection, the undo steps, the unsaved mark and the files on disk.
 * Show builds a real project in a temporary folder from a short layout text and gives the tests
 * compact views of the store, so that "BDACE" can stand for a whole cue order. QtTest runs the
 * private slots one by one, feeding a slot the rows of its "_data" partner, and each run makes its
 * own Show. A typical test opens a layout, performs one edit, compares the views, then undoes the
 * edit and expects the starting state back. Two rules recur: the active playlist equals the
 * working copy, and related changes close together in time share an undo step.
 */
#include "CueProjectStore.h"
#include "ManualClock.h"
#include "StoreFixtures.h"
#include "Uuid.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace quorvel;
using namespace quorvel::fixtures;
using namespace std::chrono_literals;

namespace {

// A store with a new package open, laid out from a short text: playlists "P1", "P2", ...
// separated by "|", each a list of cue labels separated by spaces ("A B|C|" is three playlists,
// the last one empty). Label "A" is a cue named "A" playing "A.wav"; "A:shared" plays
// "shared.wav"; a label used again is the same cue (same id) held by another playlist. Every
// file is in "Audio" with a waveform cache beside it, and the project is saved, so it starts
// with no unsaved changes and no undo history.
class Show {
public:
    // The store is handed the manual clock, so the tests decide how much time passes between two
    // edits and never have to sleep.
    Show() : store(dir.path() + QStringLiteral("/Support"), &clock) {}

    // Returns a bool instead of using QVERIFY, which can only leave the test function it stands
    // in; callers wrap the call in QVERIFY and must not go on after false. "active" has to be a
    // valid index into the layout. Even an empty layout text gives one empty playlist, because
    // splitting an empty string yields one empty part.
    bool open(const QString& layout, int active = 0, const QString& selected = {})
    {
        if (!dir.isValid() || !store.createNewProject(dir.path() + QStringLiteral("/Show")))
            return false;
        package = store.projectPackageURL().value_or(QString());
        // Edits a copy and hands it back whole further down, so the store is not given a
        // half-built layout.
        CueProject project = store.project();
        project.playlists.clear();
        const QStringList lists = layout.split(QLatin1Char('|'));
        for (qsizetype i = 0; i < lists.size(); ++i) {
            // Names count from 1 while the indices used by the tests count from 0: playlist(0) is
            // "P1".
            CuePlaylist playlist{makeRandomUuid(), QStringLiteral("P%1").arg(i + 1), {}};
            // Skipping empty parts is what makes "A|B|" end in a playlist without cues rather than
            // one with a nameless cue.
            for (const QString& token : lists.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString label = token.section(QLatin1Char(':'), 0, 0);
                // The first use of a label fixes its cue and its file. In "A:own B|A" the second
                // "A" still plays "own.wav", since the stored cue is taken and the token's file
                // part is not looked at again.
                if (!cues.contains(label)) {
                    const QString file = (token.contains(QLatin1Char(':')) ? token.section(QLatin1Char(':'), 1) : label)
                        + QStringLiteral(".wav");
                    // Every field set apart from its default, so that copies show what they dropped.
                    cues.insert(label, Cue(makeRandomUuid(), label, file, 10.0, label + QStringLiteral(" notes"),
                                           QStringLiteral("#123456"), 0.8, true, QStringLiteral("3\u20134"), 1.5, 9.0));
                    // With "A:shared B:shared" the same file is written twice with bytes derived
                    // from its name, so the second write changes nothing. The bytes depend on the
                    // name so that a test can later tell that the right content came back.
                    if (!writeBytes(audioFile(file), audioBytes(file))
                        || !writeBytes(audioFile(file) + QStringLiteral(".waveform.json"), "{}"))
                        return false;
                }
                // Appends a copy that keeps the id; that shared id is what makes it the same cue
                // in two playlists.
                playlist.cues.append(cues.value(label));
            }
            project.playlists.append(playlist);
        }
        // Both lines are needed to start in step: the id names the active playlist, and the
        // working copy has to repeat that playlist's cues.
        project.activePlaylistID = project.playlists.at(active).id;
        project.cues = project.playlists.at(active).cues;
        // A correction rather than an edit, so that the setup adds no undo step that a test would
        // later count.
        store.correctProject([&](CueProject& replaced) { replaced = project; });
        // A label missing from the layout becomes a null id here, which is a selection of an
        // unknown cue and not the same as no selection.
        store.setSelectedCueID(selected.isEmpty() ? std::nullopt : std::optional<QUuid>(id(selected)));
        // The order matters: the correction has left unsaved changes, so save() must run before
        // the two checks can hold.
        return store.save() && !store.hasUnsavedChanges() && !store.canUndo();
    }

    // The cue of a label; a null id for a label not in the layout.
    QUuid id(const QString& label) const { return cues.value(label).id; }
    // Reads the store's present order, so an index may mean another playlist after a deletion.
    QUuid playlistID(int index) const { return store.project().playlists.at(index).id; }
    QString audioFile(const QString& name) const { return package + QStringLiteral("/Audio/") + name; }

    // Joins the names without a separator. The result is unambiguous as long as labels are single
    // letters, which the layouts keep to.
    static QString names(const QList<Cue>& list)
    {
        QString text;
        for (const Cue& cue : list)
            text += cue.name;
        return text;
    }
    QString working() const { return names(store.project().cues); }
    QString playlist(int index) const { return names(store.project().playlists.at(index).cues); }

    // The selected cue's name: "-" for no selection, "?" for an id the working copy lacks.
    QString selected() const
    {
        const std::optional<QUuid> selection = store.selectedCueID();
        if (!selection)
            return QStringLiteral("-");
        for (const Cue& cue : store.project().cues)
            if (cue.id == *selection)
                return cue.name;
        return QStringLiteral("?");
    }

    // The active playlist holds exactly the working copy.
    bool inStep() const
    {
        // Compares whole cues, not just ids or order, so a field changed in the working copy but
        // not in the playlist also counts as out of step. An active id that matches no playlist
        // gives false.
        const CueProject& project = store.project();
        for (const CuePlaylist& playlist : project.playlists)
            if (project.activePlaylistID == playlist.id)
                return playlist.cues == project.cues;
        return false;
    }

    QStringList audio() const { return entries(package + QStringLiteral("/Audio")); }

    // The names of the files set aside in the undo storage, over all snapshots.
    QStringList staged() const
    {
        QStringList names;
        // Hidden files are included so that nothing left in the undo storage escapes the check. A
        // folder that does not exist yields no entries, hence an empty list.
        QDirIterator it(package + QStringLiteral("/.QuorvelPlayerUndo"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            names.append(it.next().section(QLatin1Char('/'), -1));
        // QDirIterator promises no order; sorting makes the list comparable with the result of
        // withCaches().
        names.sort();
        return names;
    }

    // Undoes every step; the number of steps, or -1 when one fails.
    int undoAll()
    {
        int steps = 0;
        // The limit of 100 keeps a store whose canUndo() stays true from hanging the test run; the
        // wrong count then fails the comparison instead.
        while (store.canUndo() && steps < 100) {
            if (!store.undoLastChange())
                return -1;
            ++steps;
        }
        return steps;
    }

    // The order of these members is load-bearing. The store's constructor uses the folder's path
    // and the clock's address, so both must be declared before it; destruction runs in reverse, so
    // the store is gone before the clock and before the folder is removed.
    QTemporaryDir dir;
    ManualClock clock;
    CueProjectStore store;
    QString package;
    // Holds each cue as it was first laid out and is not updated by edits, which makes it the
    // reference for what a copy or an undo should give.
    QMap<QString, Cue> cues;
};

// Audio files with their waveform caches, as the "Audio" folder lists them.
QStringList withCaches(const QStringList& files)
{
    QStringList names;
    for (const QString& file : files)
        names << file << file + QStringLiteral(".waveform.json");
    // Sorts the combined list, since the callers compare it with sorted folder listings: for
    // "B.wav" and "A.wav" the two "A" names come first.
    names.sort();
    return names;
}

} // namespace

using ShowAction = std::function<void(Show&)>;
// Lets QVariant, and so a test data column, hold the function type. It specializes a template of
// Qt and therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(ShowAction)

class TestEditingOperations : public QObject {
    Q_OBJECT

private slots:
    void createPlaylist_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("expectedName");
        // The number in the new name is the playlist count after the insertion: one playlist gives
        // 2, three give 4.
        QTest::newRow("one playlist") << "A B" << 0 << "プレイリスト 2";
        QTest::newRow("three playlists") << "A B|C D|E" << 1 << "プレイリスト 4";
    }

    void createPlaylist()
    {
        QFETCH(QString, layout);
        QFETCH(int, active);
        QFETCH(QString, expectedName);
        Show show;
        // Selects the first cue of the active playlist: for "A B|C D|E" with index 1 the part is
        // "C D" and the label "C". Starting with a selection is what lets the test see it cleared.
        QVERIFY(show.open(layout, active, layout.split('|').at(active).left(1)));
        // Kept by value, so that it still shows the old state after the store has changed.
        const CueProject before = show.store.project();

        show.store.createPlaylist();
        const CueProject& after = show.store.project();
        QCOMPARE(after.playlists.size(), before.playlists.size() + 1);
        QCOMPARE(after.playlists.last().name, expectedName);
        // The new playlist goes to the end and becomes the active one at once, with an empty
        // working copy and nothing selected.
        QCOMPARE(after.activePlaylistID, after.playlists.last().id);
        QCOMPARE(show.store.activePlaylistName(), expectedName);
        QVERIFY(after.cues.isEmpty());
        // The selection can be read from the store and from the project it saves; both have to be
        // cleared, or a saved document would point at a cue of the playlist just left.
        QCOMPARE(show.store.selectedCueID(), std::nullopt);
        QCOMPARE(after.selectedCueID, std::nullopt);
        // Emptying the working copy must not empty the playlist that was active before.
        QCOMPARE(show.playlist(active), show.names(before.cues));
        QVERIFY(show.inStep());
        QVERIFY(show.store.canUndo());
        QVERIFY(show.store.hasUnsavedChanges());

        QVERIFY(show.store.undoLastChange());
        QVERIFY(show.store.project() == before);
        QCOMPARE(show.store.selectedCueID(), before.selectedCueID);
        // Undoing back to the saved state also takes away the unsaved mark.
        QVERIFY(!show.store.hasUnsavedChanges());
    }

    void createPlaylist_repeatsNamesAfterDeletion()
    {
        Show show;
        QVERIFY(show.open("A|B"));
        show.store.createPlaylist();
        show.store.deleteActivePlaylist();
        // The number comes from the present count, not from a counter that remembers deletions.
        // Two playlists become three ("3"), deletion brings them back to two, and the next one is
        // "3" again.
        show.store.createPlaylist();
        QCOMPARE(show.store.project().playlists.size(), 3);
        QCOMPARE(show.store.activePlaylistName(), "プレイリスト 3");
    }

    void deleteActivePlaylist_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("expectedActive"); // empty: nothing happens
        QTest::addColumn<QString>("expectedWorking");
        QTest::addColumn<QString>("expectedSelected");
        // The last remaining playlist cannot be deleted; the call leaves no undo step and no
        // unsaved change.
        QTest::newRow("only playlist") << "A B" << 0 << "" << "AB" << "A";
        QTest::newRow("first of three") << "A B|C|D E" << 0 << "P2" << "C" << "C";
        // The playlist that moves up into the gap becomes active, and its first cue is selected:
        // deleting index 1 of three makes "P3" active with "D".
        QTest::newRow("middle of three") << "A B|C|D E" << 1 << "P3" << "DE" << "D";
        // Nothing follows the last playlist, so the one before it becomes active instead.
        QTest::newRow("last of three") << "A B|C|D E" << 2 << "P2" << "C" << "C";
        // The successor wins even when it is empty and "P1" has a cue; there is then nothing to
        // select.
        QTest::newRow("next one empty") << "A|B|" << 1 << "P3" << "" << "-";
    }

    void deleteActivePlaylist()
    {
        QFETCH(QString, layout);
        QFETCH(int, active);
        QFETCH(QString, expectedActive);
        QFETCH(QString, expectedWorking);
        QFETCH(QString, expectedSelected);
        Show show;
        QVERIFY(show.open(layout, active, layout.split('|').at(active).left(1)));
        const CueProject before = show.store.project();
        // The store's own selection is remembered apart from the project, so that undo is checked
        // for both.
        const std::optional<QUuid> selectedBefore = show.store.selectedCueID();

        show.store.deleteActivePlaylist();
        if (expectedActive.isEmpty()) {
            QVERIFY(show.store.project() == before);
            QVERIFY(!show.store.canUndo());
            QVERIFY(!show.store.hasUnsavedChanges());
            return;
        }
        QCOMPARE(show.store.project().playlists.size(), before.playlists.size() - 1);
        QCOMPARE(show.store.activePlaylistName(), expectedActive);
        QCOMPARE(show.working(), expectedWorking);
        QCOMPARE(show.selected(), expectedSelected);
        QVERIFY(show.inStep());
        QVERIFY(show.store.hasUnsavedChanges());

        QVERIFY(show.store.undoLastChange());
        QVERIFY(show.store.project() == before);
        QCOMPARE(show.store.selectedCueID(), selectedBefore);
    }

    void deleteActivePlaylist_setsAsideUnsharedFiles_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("setAside");
        // A file stays as long as a cue outside the deleted playlist plays it: "C" keeps
        // "shared.wav", while "own.wav" loses its only user.
        QTest::newRow("shared with another playlist")
            << "A:shared B:own|C:shared" << QStringList{"shared.wav"} << QStringList{"own.wav"};
        // Uses inside the deleted playlist do not count, as they all go with it. Two cues playing
        // "own.wav" still leave it without a user, and it is set aside once.
        QTest::newRow("used twice by the deleted playlist")
            << "A:own B:own|C" << QStringList{"C.wav"} << QStringList{"own.wav"};
        QTest::newRow("same cue in another playlist") << "A B|A" << QStringList{"A.wav"} << QStringList{"B.wav"};
    }

    void deleteActivePlaylist_setsAsideUnsharedFiles()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, setAside);
        Show show;
        QVERIFY(show.open(layout));
        const QStringList allFiles = show.audio();

        show.store.deleteActivePlaylist();
        QCOMPARE(show.audio(), withCaches(kept));
        QCOMPARE(show.staged(), withCaches(setAside));
        // Everything set aside by one deletion lies under a single entry of the undo storage,
        // however many files there are.
        QCOMPARE(entries(show.package + "/.QuorvelPlayerUndo").size(), 1);
        QCOMPARE(show.store.lastErrorTitle(), std::nullopt);

        QVERIFY(show.store.undoLastChange());
        QCOMPARE(show.audio(), allFiles);
        QVERIFY(show.staged().isEmpty());
        // Listing names alone would not notice an empty or swapped file, so the restored content
        // is compared as well.
        for (const QString& file : setAside)
            QCOMPARE(readBytes(show.audioFile(file)), audioBytes(file));
    }

    void selectPlaylist_ignoresActiveAndUnknown_data()
    {
        QTest::addColumn<int>("target"); // index of a playlist; -1 an unknown id; -2 no id
        QTest::newRow("active playlist") << 0;
        QTest::newRow("unknown playlist") << -1;
        QTest::newRow("no playlist") << -2;
    }

    void selectPlaylist_ignoresActiveAndUnknown()
    {
        QFETCH(int, target);
        Show show;
        QVERIFY(show.open("A B|C", 0, "B"));
        const CueProject before = show.store.project();
        // Created after open(), so that signals sent while the project was set up are not counted.
        QSignalSpy changes(&show.store, &CueProjectStore::projectChanged);
        const std::optional<QUuid> id = target >= 0 ? std::optional<QUuid>(show.playlistID(target))
            : target == -1                          ? std::optional<QUuid>(makeRandomUuid())
                                                    : std::nullopt;

        show.store.selectPlaylist(id);
        QCOMPARE(changes.size(), 0);
        QVERIFY(show.store.project() == before);
        QCOMPARE(show.selected(), "B");
        QVERIFY(!show.store.hasUnsavedChanges());
        QVERIFY(!show.store.canUndo());
    }

    void selectPlaylist_switchesWorkingCopy()
    {
        Show show;
        QVERIFY(show.open("A B|C D|", 0, "B"));
        // A change of the working copy that is no undo step.
        CueProject reordered = show.store.project();
        // Changes the working copy alone; the stored playlist in this value still reads "AB".
        std::swap(reordered.cues[0], reordered.cues[1]);
        show.store.correctProject([&](CueProject& replaced) { replaced = reordered; });

        show.store.selectPlaylist(show.playlistID(1));
        QCOMPARE(show.store.activePlaylistName(), "P2");
        QCOMPARE(show.working(), "CD");
        QCOMPARE(show.selected(), "C");
        // The switch must not lose the reordered working copy: the playlist being left holds "BA",
        // not the "AB" it was laid out with.
        QCOMPARE(show.playlist(0), "BA");
        QVERIFY(show.inStep());
        QVERIFY(show.store.hasUnsavedChanges());
        // Switching marks no undo step, so undo later goes straight to the last real edit.
        QVERIFY(!show.store.canUndo());

        show.store.selectPlaylist(show.playlistID(2));
        QCOMPARE(show.working(), "");
        QCOMPARE(show.selected(), "-");

        show.store.selectPlaylist(show.playlistID(0));
        QCOMPARE(show.working(), "BA");
        // "B" is the first cue of the reordered list; switching selects the first cue of the
        // playlist it arrives at.
        QCOMPARE(show.selected(), "B");
        QVERIFY(!show.store.canUndo());
    }

    void moveCue_data()
    {
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("placeAfter");
        QTest::addColumn<QString>("expected");
        // Asking for the place the cue already has changes nothing and adds no undo step, unlike
        // moveCues(), which records one.
        QTest::newRow("before its successor") << "B" << "C" << false << "ABCDE";
        QTest::newRow("after its predecessor") << "B" << "A" << true << "ABCDE";
        QTest::newRow("onto itself") << "C" << "C" << true << "ABCDE";
        QTest::newRow("first after last") << "A" << "E" << true << "BCDEA";
        QTest::newRow("last before first") << "E" << "A" << false << "EABCD";
        // The place is relative to the target cue, not to an index. Taking "A" out leaves "BCDE",
        // and putting it before "D" gives "BCADE".
        QTest::newRow("forward, before") << "A" << "D" << false << "BCADE";
        QTest::newRow("backward, after") << "D" << "A" << true << "ADBCE";
        // "F" is a real cue but not in the working copy, so it cannot serve as a target; "X" in
        // the next row is no cue at all. Both leave the list alone.
        QTest::newRow("target in another playlist") << "A" << "F" << true << "ABCDE";
        QTest::newRow("unknown target") << "A" << "X" << false << "ABCDE";
    }

    void moveCue()
    {
        QFETCH(QString, moved);
        QFETCH(QString, target);
        QFETCH(bool, placeAfter);
        QFETCH(QString, expected);
        Show show;
        QVERIFY(show.open("A B C D E|F"));
        const bool changes = expected != "ABCDE";

        show.store.moveCue(show.id(moved), show.id(target), placeAfter);
        QCOMPARE(show.working(), expected);
        QVERIFY(show.inStep());
        QCOMPARE(show.store.canUndo(), changes);
        QCOMPARE(show.store.hasUnsavedChanges(), changes);
        QCOMPARE(show.undoAll(), changes ? 1 : 0);
        QCOMPARE(show.working(), "ABCDE");
    }

    void moveCues_data()
    {
        QTest::addColumn<QList<int>>("indices");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("expected");
        // The destination counts positions in the list before anything is taken out. Removing "A"
        // and "C" from "ABCDE" leaves "BDE"; both stood above position 4, so the insertion point
        // becomes 4 - 2 = 2 and the result is "BDACE".
        QTest::newRow("two forward") << QList<int>{0, 2} << 4 << "BDACE";
        // The moved cues keep their order in the list, whatever order the indices come in.
        QTest::newRow("unsorted indices") << QList<int>{2, 0} << 4 << "BDACE";
        QTest::newRow("last to top") << QList<int>{4} << 0 << "EABCD";
        QTest::newRow("first to end") << QList<int>{0} << 5 << "BCDEA";
        QTest::newRow("two to top") << QList<int>{3, 4} << 0 << "DEABC";
        QTest::newRow("onto itself") << QList<int>{1} << 1 << "ABCDE";
        // Position 2 is the gap right below "B". With "B" taken out it becomes 2 - 1 = 1, which is
        // where "B" came from.
        QTest::newRow("just below itself") << QList<int>{1} << 2 << "ABCDE";
        // A destination past the end means the end: "CDE" remains and "AB" follows it.
        QTest::newRow("beyond the end") << QList<int>{0, 1} << 99 << "CDEAB";
        QTest::newRow("no indices") << QList<int>{} << 3 << "ABCDE";
        // A drag that outlived a change of the rows: the positions that no longer exist are left out.
        QTest::newRow("one stale index among good ones") << QList<int>{1, 7} << 4 << "ACDBE";
        QTest::newRow("only stale indices") << QList<int>{-1, 5, 99} << 0 << "ABCDE";
    }

    void moveCues()
    {
        QFETCH(QList<int>, indices);
        QFETCH(int, destination);
        QFETCH(QString, expected);
        Show show;
        QVERIFY(show.open("A B C D E"));

        show.store.moveCues(indices, destination);
        QCOMPARE(show.working(), expected);
        QVERIFY(show.inStep());
        // A reorder is an undo step even when the order comes out the same; naming no cue is none.
        const bool namesACue = std::any_of(indices.cbegin(), indices.cend(), [](int i) { return i >= 0 && i < 5; });
        QCOMPARE(show.store.canUndo(), namesACue);
        QCOMPARE(show.undoAll(), namesACue ? 1 : 0);
        QCOMPARE(show.working(), "ABCDE");
    }

    void pasteCopiedCue_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<int>("expectedIndex");
        // The pasted cue goes right below the selected one, so the expected index is the selected
        // position plus one. Without a selection in the working copy it goes to the end, index 3
        // of four.
        QTest::newRow("no selection") << "" << 3;
        QTest::newRow("first selected") << "A" << 1;
        QTest::newRow("copied cue selected") << "B" << 2;
        QTest::newRow("last selected") << "C" << 3;
        QTest::newRow("selection outside the working copy") << "D" << 3;
    }

    void pasteCopiedCue()
    {
        QFETCH(QString, selection);
        QFETCH(int, expectedIndex);
        Show show;
        QVERIFY(show.open("A B C|D"));
        const Cue original = show.cues.value("B");
        show.store.copyCue(original.id);
        // Copying by id also selects the cue, which is why the row's own selection has to be set
        // after this.
        QCOMPARE(show.selected(), "B");
        QCOMPARE(show.store.copiedCue(), original);
        QVERIFY(!show.store.canUndo());
        show.store.setSelectedCueID(selection.isEmpty() ? std::nullopt : std::optional<QUuid>(show.id(selection)));

        show.store.pasteCopiedCue();
        QCOMPARE(show.store.project().cues.size(), 4);
        const Cue pasted = show.store.project().cues.at(expectedIndex);
        QVERIFY(!pasted.id.isNull());
        QVERIFY(pasted.id != original.id);
        // Only the id may differ. Each other field must survive, and as open() keeps the fields
        // off their defaults, a field forgotten in copying shows up here.
        Cue expected = original;
        expected.id = pasted.id;
        QCOMPARE(pasted, expected);
        QCOMPARE(show.store.selectedCueID(), pasted.id);
        QCOMPARE(show.store.copiedCue(), original);
        QVERIFY(show.inStep());
        // The copy plays the same file as the original; no second audio file is written.
        QCOMPARE(show.audio(), withCaches({"A.wav", "B.wav", "C.wav", "D.wav"}));

        // The first paste selected its new cue, so the second one lands directly below that, at
        // expectedIndex + 1. The copied cue stays available for this.
        show.store.pasteCopiedCue();
        QCOMPARE(show.store.project().cues.size(), 5);
        QCOMPARE(show.store.project().cues.at(expectedIndex + 1).fileName, "B.wav");
        QVERIFY(show.store.project().cues.at(expectedIndex + 1).id != pasted.id);
        QCOMPARE(show.undoAll(), 2);
        QCOMPARE(show.working(), "ABC");
    }

    void copyCueToPlaylist_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("target"); // playlist index; -1 an unknown playlist
        QTest::addColumn<QString>("expectedWorking");
        QTest::addColumn<QString>("expectedOther");
        QTest::addColumn<int>("expectedSelection"); // index in the working copy
        // The copy is appended at the end and selected, so "AB" becomes "ABA" with index 2
        // selected. The second "A" has the same name but its own id.
        QTest::newRow("into the active playlist") << "A" << 0 << "ABA" << "C" << 2;
        // Copying into a playlist that is not active leaves both the working copy and the
        // selection alone.
        QTest::newRow("into another playlist") << "A" << 1 << "AB" << "CA" << 0;
        // The source may lie outside the working copy; it is found by id across the playlists.
        QTest::newRow("from another playlist") << "C" << 0 << "ABC" << "C" << 2;
        QTest::newRow("unknown playlist") << "A" << -1 << "AB" << "C" << 0;
        QTest::newRow("unknown cue") << "X" << 1 << "AB" << "C" << 0;
    }

    void copyCueToPlaylist()
    {
        QFETCH(QString, source);
        QFETCH(int, target);
        QFETCH(QString, expectedWorking);
        QFETCH(QString, expectedOther);
        QFETCH(int, expectedSelection);
        Show show;
        QVERIFY(show.open("A B|C", 0, "A"));
        const bool changes = expectedWorking != "AB" || expectedOther != "C";

        show.store.copyCueToPlaylist(show.id(source), target >= 0 ? show.playlistID(target) : makeRandomUuid());
        QCOMPARE(show.working(), expectedWorking);
        QCOMPARE(show.playlist(1), expectedOther);
        QCOMPARE(show.store.selectedCueID(), show.store.project().cues.at(expectedSelection).id);
        QVERIFY(show.inStep());
        QCOMPARE(show.store.canUndo(), changes);
        if (changes) {
            const QList<Cue>& list = show.store.project().playlists.at(target).cues;
            // Were the id reused, the two would count as one cue, and a later update of one would
            // change the other too.
            QVERIFY(list.last().id != show.id(source));
            QCOMPARE(list.last().fileName, show.cues.value(source).fileName);
        }
        QCOMPARE(show.undoAll(), changes ? 1 : 0);
        QCOMPARE(show.working(), "AB");
        QCOMPARE(show.playlist(1), "C");
    }

    void deleteSelectedCue_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("expectedWorking");
        QTest::addColumn<QString>("expectedSelected");
        // The selection passes to the cue that moves into the gap: "B" takes the place of "A".
        QTest::newRow("first") << "A B C" << "A" << "BC" << "B";
        QTest::newRow("middle") << "A B C" << "B" << "AC" << "C";
        // After the last cue nothing moves up, so the selection goes to the one before.
        QTest::newRow("last") << "A B C" << "C" << "AB" << "B";
        QTest::newRow("only cue") << "A|B" << "A" << "" << "-";
        QTest::newRow("no selection") << "A B" << "" << "AB" << "-";
        // The selected cue exists, but only in the other playlist. It must not be deleted there,
        // and the selection stays as it was, shown as "?".
        QTest::newRow("selection outside the working copy") << "A B|C" << "C" << "AB" << "?";
    }

    void deleteSelectedCue()
    {
        QFETCH(QString, layout);
        QFETCH(QString, selection);
        QFETCH(QString, expectedWorking);
        QFETCH(QString, expectedSelected);
        Show show;
        // The selection is made before open() saves, so it does not itself count as an unsaved
        // change below.
        QVERIFY(show.open(layout, 0, selection));
        const QString workingBefore = show.working();
        const QString selectedBefore = show.selected();
        const bool changes = expectedWorking != workingBefore;

        show.store.deleteSelectedCue();
        QCOMPARE(show.working(), expectedWorking);
        QCOMPARE(show.selected(), expectedSelected);
        QVERIFY(show.inStep());
        QCOMPARE(show.store.canUndo(), changes);
        QCOMPARE(show.store.hasUnsavedChanges(), changes);
        QCOMPARE(show.undoAll(), changes ? 1 : 0);
        QCOMPARE(show.working(), workingBefore);
        QCOMPARE(show.selected(), selectedBefore);
    }

    void deleteSelectedCue_setsAsideUnreferencedFile_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("used by this cue only") << "A:own B" << "own.wav" << true;
        // Unlike the deletion of a whole playlist, another cue in the same list stays behind here
        // and keeps the file in use.
        QTest::newRow("used by another cue here") << "A:shared B:shared" << "shared.wav" << false;
        QTest::newRow("used in another playlist") << "A:shared B|C:shared" << "shared.wav" << false;
        // The cue is removed from the working list only; its copy with the same id in the second
        // playlist still needs "A.wav".
        QTest::newRow("same cue in another playlist") << "A B|A" << "A.wav" << false;
    }

    void deleteSelectedCue_setsAsideUnreferencedFile()
    {
        QFETCH(QString, layout);
        QFETCH(QString, file);
        QFETCH(bool, setAside);
        Show show;
        QVERIFY(show.open(layout, 0, "A"));
        const QStringList allFiles = show.audio();

        show.store.deleteSelectedCue();
        QCOMPARE(show.audio().contains(file), !setAside);
        // The waveform cache goes and stays together with its audio file.
        QCOMPARE(show.audio().contains(file + ".waveform.json"), !setAside);
        QCOMPARE(show.staged(), setAside ? withCaches({file}) : QStringList());
        QCOMPARE(show.store.lastErrorTitle(), std::nullopt);

        QVERIFY(show.store.undoLastChange());
        QCOMPARE(show.audio(), allFiles);
        QCOMPARE(readBytes(show.audioFile(file)), audioBytes(file));
        QVERIFY(show.staged().isEmpty());
    }

    void updateSelectedCue_coalescing_data()
    {
        QTest::addColumn<QStringList>("keys"); // "" for a change without key
        QTest::addColumn<QList<int>>("pausesMs");
        QTest::addColumn<int>("expectedSteps");
        QTest::newRow("same key within the window") << QStringList{"volume", "volume"} << QList<int>{500} << 1;
        // A change without a key never combines, however quickly the next one follows.
        QTest::newRow("no key") << QStringList{"", ""} << QList<int>{500} << 2;
        QTest::newRow("same key 1.5 s apart") << QStringList{"volume", "volume"} << QList<int>{1500} << 2;
        // The window is open at its end: at exactly 1200 ms the second change is already a step of
        // its own.
        QTest::newRow("same key at the window's end") << QStringList{"volume", "volume"} << QList<int>{1200} << 2;
        // The time is measured from the latest change, not the first. The third change comes 1600
        // ms after the first but only 800 ms after the second, so all three form one step.
        QTest::newRow("window moves with each change")
            << QStringList{"volume", "volume", "volume"} << QList<int>{800, 800} << 1;
        QTest::newRow("long pause before the third")
            << QStringList{"volume", "volume", "volume"} << QList<int>{500, 1500} << 2;
        QTest::newRow("different keys") << QStringList{"volume", "notes"} << QList<int>{100} << 2;
        // The keyless change ends the run. The second "volume" is only 200 ms after the first, yet
        // it starts a new step.
        QTest::newRow("change without key in between")
            << QStringList{"volume", "", "volume"} << QList<int>{100, 100} << 3;
    }

    void updateSelectedCue_coalescing()
    {
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, pausesMs);
        QFETCH(int, expectedSteps);
        Show show;
        QVERIFY(show.open("A B", 0, "B"));
        QString appended = show.cues.value("B").notes;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (i > 0)
                show.clock.advance(std::chrono::milliseconds(pausesMs.at(i - 1)));
            const std::optional<QString> key = keys.at(i).isEmpty() ? std::nullopt : std::optional<QString>(keys.at(i));
            // Each change adds its own number, so a lost or repeated change shows in the text:
            // three changes must end in "012".
            show.store.updateSelectedCue(key, [i](Cue& cue) { cue.notes += QString::number(i); });
            appended += QString::number(i);
        }
        QCOMPARE(show.store.selectedCue()->notes, appended);
        QVERIFY(show.inStep());

        QCOMPARE(show.undoAll(), expectedSteps);
        // Undoing everything has to give back the cue as laid out, also when several changes were
        // combined into one step.
        QVERIFY(show.store.project().cues.at(1) == show.cues.value("B"));
    }

    void updateSelectedCue_needsSelectionInWorkingCopy()
    {
        Show show;
        QVERIFY(show.open("A|B"));
        const CueProject before = show.store.project();
        // Nothing is selected at this point, so the change function has no cue to work on.
        show.store.updateSelectedCue(std::nullopt, [](Cue& cue) { cue.notes = "x"; });
        show.store.copyCue(show.id("B")); // selects a cue of another playlist
        show.store.updateSelectedCue(std::nullopt, [](Cue& cue) { cue.notes = "x"; });
        // copyCue() has moved the selection in the meantime, so the cues and playlists are
        // compared rather than the whole project.
        QCOMPARE(show.store.project().cues, before.cues);
        QCOMPARE(show.store.project().playlists, before.playlists);
        QVERIFY(!show.store.canUndo());
    }

    void updateCue_changesEveryCopy()
    {
        Show show;
        QVERIFY(show.open("A X|X B|C"));
        auto mark = [](Cue& cue) { cue.notes += "!"; };
        // Works out the expected project independently of the store, by marking each cue with the
        // id in the working copy and in every playlist. It takes the project by value, so the
        // store's own state is not touched.
        auto expectMarked = [&](CueProject project, const QUuid& id) {
            for (Cue& cue : project.cues)
                if (cue.id == id)
                    mark(cue);
            for (CuePlaylist& playlist : project.playlists)
                for (Cue& cue : playlist.cues)
                    if (cue.id == id)
                        mark(cue);
            return project;
        };

        CueProject expected = expectMarked(show.store.project(), show.id("X"));
        // "X" is in two playlists, one of them active, so three places change: the working copy
        // and both playlists.
        show.store.updateCue(show.id("X"), std::nullopt, mark);
        QVERIFY(show.store.project() == expected);

        // Held by a playlist that is not active: the working copy stays as it is.
        expected = expectMarked(expected, show.id("B"));
        show.store.updateCue(show.id("B"), std::nullopt, mark);
        QVERIFY(show.store.project() == expected);

        show.store.updateCue(makeRandomUuid(), std::nullopt, mark);
        QVERIFY(show.store.project() == expected);
        QVERIFY(show.inStep());
        // Only the two updates that found their cue count; the unknown id adds no step.
        QCOMPARE(show.undoAll(), 2);
    }

    // The inspector's edits: the selected cue changes in every playlist that holds it.
    void updateSelectedCue_changesEveryCopy()
    {
        Show show;
        QVERIFY(show.open("A X|X B", 0, "X"));
        show.store.updateSelectedCue(QStringLiteral("name"), [](Cue& cue) { cue.name = "Y"; });
        QCOMPARE(show.working(), "AY");
        QCOMPARE(show.playlist(0), "AY");
        QCOMPARE(show.playlist(1), "YB");
        // All copies change in one step, so a single undo restores them together.
        QCOMPARE(show.undoAll(), 1);
        QCOMPARE(show.playlist(1), "XB");
    }

    void editProject_stepsByKey_data()
    {
        QTest::addColumn<QStringList>("keys"); // "" for an edit without key, "-" for a correction
        QTest::addColumn<int>("expectedSteps");
        QTest::newRow("same key") << QStringList{"master", "master"} << 1;
        QTest::newRow("no key") << QStringList{"", ""} << 2;
        QTest::newRow("different keys") << QStringList{"master", "fade"} << 2;
        // Corrections alone leave nothing to undo, although the project now differs from the saved
        // one.
        QTest::newRow("corrections") << QStringList{"-", "-"} << 0;
        // A correction does not end a run, unlike an edit without key: the two "master" edits
        // around it are still one step.
        QTest::newRow("a correction between") << QStringList{"master", "-", "master"} << 1;
    }

    // The one edit entry point: each edit is saved state and an undo step, combined by key within
    // the window; a correction is saved state but no step.
    void editProject_stepsByKey()
    {
        QFETCH(QStringList, keys);
        QFETCH(int, expectedSteps);
        Show show;
        QVERIFY(show.open("A B"));
        const CueProject before = show.store.project();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            // 100 ms apart is well inside the combining window, so the keys alone decide the
            // number of steps.
            show.clock.advance(100ms);
            const auto change = [i](CueProject& project) { project.fadeInDuration = double(i + 3); };
            if (keys.at(i) == "-")
                show.store.correctProject(change);
            else
                show.store.editProject(keys.at(i).isEmpty() ? std::nullopt : std::optional<QString>(keys.at(i)), change);
            QCOMPARE(show.store.project().fadeInDuration, double(i + 3));
        }
        QVERIFY(show.store.hasUnsavedChanges());
        QVERIFY(show.inStep());
        QCOMPARE(show.undoAll(), expectedSteps);
        // With corrections only there was no step to take back, so the project stays changed and
        // the comparison would not hold. Where a correction lies between two combined edits, undo
        // returns to the state before the first edit and takes the correction with it.
        if (expectedSteps > 0)
            QVERIFY(show.store.project() == before);
    }

    // Both update operations combine by cue and key: the same key on another cue is a new step.
    void cueUpdateKeysArePerCue()
    {
        Show show;
        QVERIFY(show.open("A B"));
        const auto louder = [](Cue& cue) { cue.volume += 0.1; };
        show.store.updateCue(show.id("A"), QStringLiteral("volume"), louder);
        show.clock.advance(100ms);
        show.store.updateCue(show.id("A"), QStringLiteral("volume"), louder);
        show.clock.advance(100ms);
        show.store.setSelectedCueID(show.id("B"));
        // The same cue, key and window as the updateCue() call after it, so the two operations
        // share one step.
        show.store.updateSelectedCue(QStringLiteral("volume"), louder);
        show.clock.advance(100ms);
        show.store.updateCue(show.id("B"), QStringLiteral("volume"), louder);
        show.clock.advance(100ms);
        show.store.updateCue(show.id("A"), QStringLiteral("volume"), louder);
        // The steps are "A" twice, "B" twice, and "A" again. The last one comes only 300 ms after
        // the previous change of "A", but the run on "B" lies between them.
        QCOMPARE(show.undoAll(), 3);
        QVERIFY(show.store.project().cues == show.store.project().playlists.at(0).cues);
        QCOMPARE(show.store.project().cues.at(0).volume, 0.8);
    }

    void activePlaylistName()
    {
        Show show;
        QVERIFY(show.open("A|B", 1));
        QCOMPARE(show.store.activePlaylistName(), "P2");

        CueProject orphaned = show.store.project();
        // An id that belongs to no playlist, which differs from having no id at all; that case
        // follows at the end.
        orphaned.activePlaylistID = makeRandomUuid();
        show.store.correctProject([&](CueProject& replaced) { replaced = orphaned; });
        // The fallback is the plain word without a number, so it cannot be taken for a playlist
        // made by createPlaylist().
        QCOMPARE(show.store.activePlaylistName(), "プレイリスト");
        // With no active playlist there is nothing to rename or delete.
        show.store.renameActivePlaylist("New");
        show.store.deleteActivePlaylist();
        QVERIFY(show.store.project() == orphaned);
        QVERIFY(!show.store.canUndo());

        orphaned.activePlaylistID.reset();
        show.store.correctProject([&](CueProject& replaced) { replaced = orphaned; });
        QCOMPARE(show.store.activePlaylistName(), "プレイリスト");
    }

    void renameActivePlaylist_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        // The name is stored exactly as given: not trimmed, allowed to be empty, and not made
        // unique.
        QTest::newRow("surrounding spaces") << "  Intro  ";
        QTest::newRow("same as another") << "P2";
    }

    void renameActivePlaylist()
    {
        QFETCH(QString, name);
        Show show;
        QVERIFY(show.open("A|B"));
        show.store.renameActivePlaylist(name);
        QCOMPARE(show.store.activePlaylistName(), name);
        QCOMPARE(show.store.project().playlists.at(0).name, name);
        QCOMPARE(show.store.project().playlists.at(1).name, "P2");
        QVERIFY(show.store.hasUnsavedChanges());
        QVERIFY(show.store.undoLastChange());
        QCOMPARE(show.store.activePlaylistName(), "P1");
    }

    void renameActivePlaylist_coalescesPerPlaylist()
    {
        Show show;
        QVERIFY(show.open("A|B"));
        auto names = [&] {
            const QList<CuePlaylist>& playlists = show.store.project().playlists;
            return playlists.at(0).name + "/" + playlists.at(1).name;
        };
        // "I" and "In" are 500 ms apart on the same playlist and become one step, as when a name
        // is being typed.
        show.store.renameActivePlaylist("I");
        show.clock.advance(500ms);
        show.store.renameActivePlaylist("In");
        show.store.selectPlaylist(show.playlistID(1));
        show.clock.advance(100ms);
        show.store.renameActivePlaylist("Out");
        show.clock.advance(100ms);
        show.store.selectPlaylist(show.playlistID(0));
        // Only 200 ms after "In" on the same playlist, but the rename of the other playlist came
        // between, so this is a third step.
        show.store.renameActivePlaylist("Intro");
        QCOMPARE(names(), "Intro/Out");

        QVERIFY(show.store.undoLastChange());
        QCOMPARE(names(), "In/Out");
        QVERIFY(show.store.undoLastChange());
        // The playlist switches are not steps, so each undo takes back one rename: "Intro", then
        // "Out", then "I" and "In" together.
        QCOMPARE(names(), "In/P2");
        QVERIFY(show.store.undoLastChange());
        QCOMPARE(names(), "P1/P2");
        QVERIFY(!show.store.canUndo());
    }

    void copyAndPasteAvailability()
    {
        Show show;
        // No project is open yet. The two calls below must be harmless in that state and leave
        // nothing copied.
        QVERIFY(!show.store.canCopySelectedCue());
        QVERIFY(!show.store.canPasteCue());
        show.store.copySelectedCue();
        show.store.pasteCopiedCue();
        QCOMPARE(show.store.copiedCue(), std::nullopt);
        QVERIFY(show.store.project().cues.isEmpty());

        QVERIFY(show.open("A B|C"));
        QVERIFY(!show.store.canCopySelectedCue());
        // Copying without a selection must not make pasting available.
        show.store.copySelectedCue();
        QVERIFY(!show.store.canPasteCue());

        show.store.setSelectedCueID(show.id("A"));
        QVERIFY(show.store.canCopySelectedCue());
        show.store.copySelectedCue();
        QCOMPARE(show.store.copiedCue(), show.cues.value("A"));
        QVERIFY(show.store.canPasteCue());
        QVERIFY(!show.store.canUndo());

        // A cue of another playlist can be copied, but it is not the selected cue of the list.
        show.store.copyCue(show.id("C"));
        QCOMPARE(show.store.copiedCue(), show.cues.value("C"));
        QCOMPARE(show.store.selectedCueID(), show.id("C"));
        QVERIFY(!show.store.canCopySelectedCue());

        QVERIFY(show.store.closeProject());
        QVERIFY(!show.store.canPasteCue());
        QVERIFY(!show.store.canCopySelectedCue());
        // The copied cue does not outlive its project; its file belongs to the package that was
        // closed.
        QCOMPARE(show.store.copiedCue(), std::nullopt);
    }

    void savedDocumentMatchesWorkingCopy_data()
    {
        QTest::addColumn<ShowAction>("action");
        QTest::newRow("moveCue") << ShowAction([](Show& s) { s.store.moveCue(s.id("A"), s.id("C"), true); });
        // "A" and "C" leave "B"; position 1 has one moved cue above it, so they go in at 0 and the
        // order becomes "ACB". The row needs a real change, as the test expects unsaved changes.
        QTest::newRow("moveCues") << ShowAction([](Show& s) { s.store.moveCues({0, 2}, 1); });
        QTest::newRow("paste") << ShowAction([](Show& s) {
            s.store.copySelectedCue();
            s.store.pasteCopiedCue();
        });
        QTest::newRow("copy into active")
            << ShowAction([](Show& s) { s.store.copyCueToPlaylist(s.id("D"), s.playlistID(0)); });
        QTest::newRow("delete cue") << ShowAction([](Show& s) { s.store.deleteSelectedCue(); });
        QTest::newRow("update selected") << ShowAction([](Show& s) {
            s.store.updateSelectedCue(QStringLiteral("name"), [](Cue& cue) { cue.name = "Z"; });
        });
        // Updates "C" while "B" is selected, so the change reaches the working copy by id and not
        // through the selection.
        QTest::newRow("update cue") << ShowAction([](Show& s) {
            s.store.updateCue(s.id("C"), std::nullopt, [](Cue& cue) { cue.volume = 0.5; });
        });
        QTest::newRow("select playlist") << ShowAction([](Show& s) { s.store.selectPlaylist(s.playlistID(1)); });
        QTest::newRow("create playlist") << ShowAction([](Show& s) { s.store.createPlaylist(); });
        QTest::newRow("delete playlist") << ShowAction([](Show& s) { s.store.deleteActivePlaylist(); });
        // Undo takes back the move but not the switch, which is no step, so the project still
        // differs from the saved one afterwards.
        QTest::newRow("undo of a move") << ShowAction([](Show& s) {
            s.store.selectPlaylist(s.playlistID(1));
            s.store.moveCues({1}, 0);
            (void)s.store.undoLastChange();
        });
    }

    void savedDocumentMatchesWorkingCopy()
    {
        QFETCH(ShowAction, action);
        Show show;
        QVERIFY(show.open("A B C|D E", 0, "B"));

        action(show);
        QVERIFY(show.store.hasUnsavedChanges());
        QVERIFY(show.inStep());
        QVERIFY(show.store.save());
        // Reads the document back from the disk, so that what was written is checked and not what
        // the store holds in memory.
        const std::optional<CueProject> saved = readProjectFile(show.package);
        QVERIFY(saved);
        QVERIFY(*saved == show.store.project());
        // Without this flag the loop would pass silently if the saved active id matched no
        // playlist.
        bool found = false;
        for (const CuePlaylist& playlist : saved->playlists) {
            if (playlist.id == saved->activePlaylistID) {
                QCOMPARE(playlist.cues, show.store.project().cues);
                found = true;
            }
        }
        QVERIFY(found);
        QCOMPARE(saved->selectedCueID, show.store.selectedCueID());
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The generated moc code is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestEditingOperations)
#include "tst_editing_operations.moc"
