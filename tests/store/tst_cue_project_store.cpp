/*
 * Exercises the life cycle of a project in the store against real folders: creating, opening,
 * closing, saving, saving elsewhere and renaming a package. Apart from the start-up test, each
 * test builds a Bench, brings the store into a known state and runs the operation under test.
 * Results are checked from three sides: the returned outcome, the state in memory and what the
 * folders hold afterwards. Failure tests take their snapshots and listings once the damage is in
 * place, so a later difference comes from the operation itself. Revision spies tell whether the
 * store regards the project as replaced.
 */
#include "CueProjectStore.h"
#include "ProjectPackageError.h"
#include "StoreFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <limits>

using namespace quorvel;
using namespace quorvel::fixtures;

using StoreChange = std::function<void(CueProjectStore&)>;
using PackageDamage = std::function<bool(const QString& package)>;
// The data tables keep these function types in columns, and addColumn and QFETCH carry column
// values through Qt's meta-type system.
Q_DECLARE_METATYPE(StoreChange)
Q_DECLARE_METATYPE(PackageDamage)

namespace {

// A change of the document that is no undo step.
void changeProject(CueProjectStore& store, const std::function<void(CueProject&)>& change)
{
    store.correctProject(change);
}

// The projects opened here start with a fade-in of 2 seconds, so another value such as 7 makes an
// unsaved change that is easy to recognise in the file, and setting 2 again takes it back.
void setFadeIn(CueProjectStore& store, double seconds)
{
    changeProject(store, [=](CueProject& p) { p.fadeInDuration = seconds; });
}

// Spells out the whole document that stands in while no project is open, so leftovers of a closed
// project in any of these values are noticed.
bool isPlaceholder(const CueProject& p)
{
    return p.name == "プロジェクトを開いてください" && p.cues.isEmpty() && p.playlists.size() == 1
        && p.playlists[0].name == "プレイリスト 1" && p.playlists[0].cues.isEmpty()
        && p.activePlaylistID == p.playlists[0].id && !p.selectedCueID && p.masterVolume == 1.0
        && p.crossfadeDuration == 2.0 && p.fadeInDuration == 2.0 && p.fadeOutDuration == 2.0 && p.repeatMode == "off"
        && p.workspaceState == ProjectWorkspaceState{};
}

// Goes through the typed document, so the result still decodes and only the changed values are
// wrong. Use rewriteJson for damage that CueProject cannot express, such as a missing key.
bool rewriteProjectFile(const QString& package, const std::function<void(CueProject&)>& change)
{
    auto project = readProjectFile(package);
    if (!project)
        return false;
    change(*project);
    auto bytes = ProjectPersistence::encode(*project);
    return bytes && writeBytes(package + "/Project.json", bytes.value());
}

// Edits the raw JSON without the encoder, which allows documents that the encoder would not
// produce, such as another format version.
bool rewriteJson(const QString& package, const std::function<void(QJsonObject&)>& change)
{
    QJsonObject object = QJsonDocument::fromJson(readBytes(package + "/Project.json")).object();
    change(object);
    return writeBytes(package + "/Project.json", QJsonDocument(object).toJson());
}

// Ways to make saving into an open package fail that hold for every user, root included
// (permissions do not stop root): what a save must write or create is occupied.
bool breakPackage(const QString& package, const QString& how)
{
    // The path includes a child folder x, so the folder standing in for the file is not empty and
    // a plain rmdir cannot clear it away.
    if (how == "projectFileIsFolder")
        return QFile::remove(package + "/Project.json") && QDir().mkpath(package + "/Project.json/x");
    if (how == "audioIsFile")
        return QDir(package + "/Audio").removeRecursively() && writeBytes(package + "/Audio", "not a folder");
    // "none" succeeds without touching the package. An unknown word returns false, so a typing
    // error in a data table fails the QVERIFY around the call instead of testing an intact
    // package.
    return how == "none";
}

// What a failed operation must leave exactly as it was.
struct StoreState {
    // Held by value, so later changes in the store do not reach the snapshot.
    CueProject project;
    std::optional<QUuid> selectedCueID;
    std::optional<QString> projectPackageURL;
    int projectLoadRevision = 0;
    bool isProjectOpen = false;
    bool hasUnsavedChanges = false;

    // Reads the store through its public getters alone, so taking a snapshot before and after an
    // operation compares what a user of the class would see.
    explicit StoreState(const CueProjectStore& store)
        : project(store.project())
        , selectedCueID(store.selectedCueID())
        , projectPackageURL(store.projectPackageURL())
        , projectLoadRevision(store.projectLoadRevision())
        , isProjectOpen(store.isProjectOpen())
        , hasUnsavedChanges(store.hasUnsavedChanges())
    {
    }
    // Being defaulted, the comparison takes in every member, including members added to the struct
    // later.
    friend bool operator==(const StoreState&, const StoreState&) = default;
};

// One temporary folder per test: "support" is the application-support folder of the store,
// "projects" holds the packages.
class Bench {
public:
    // The store's own files go to "support", apart from the packages, so a listing of "projects"
    // shows just the packages and anything an operation forgot to remove.
    Bench() : store(root.path() + "/support") { QDir().mkpath(projects()); }
    QString projects() const { return root.path() + "/projects"; }
    QString package(const QString& name) const { return projects() + "/" + name; }

    // Opens "Show.qvp": playlist one holds a.wav and b.wav (active), playlist two c.wav.
    bool openShow()
    {
        // The same list serves as the project's cues and as playlist one, because the project's
        // cue list is the working copy of the active playlist.
        const QList<Cue> first{cue("a.wav"), cue("b.wav")};
        const CuePlaylist one{makeRandomUuid(), "One", first};
        const CuePlaylist two{makeRandomUuid(), "Two", {cue("c.wav")}};
        // Master volume is 1 and the fades are 2 seconds; the selection starts on the first cue.
        // The tests rely on these values when they undo a change by hand or expect a.wav to be
        // selected.
        const CueProject project("Show", first, 1, 2, 2, 2, {one, two}, one.id, first[0].id, "off",
                                 ProjectWorkspaceState{}, std::nullopt);
        // Returns false when either writing or opening fails, and opening is not tried on a
        // package that could not be written.
        return writePackage(package("Show.qvp"), project) && store.openProject(package("Show.qvp"));
    }
    // The index counts in the working copy, so 0 is a.wav and 1 is b.wav right after openShow.
    // QList::at asserts on an index outside the list.
    QUuid cueID(int index) const { return store.project().cues.at(index).id; }

    // The folder must be declared before the store: the store's constructor needs its path, and
    // the folder is deleted only after the store has been destroyed.
    QTemporaryDir root;
    CueProjectStore store;
};

} // namespace

class CueProjectStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order of declaration and calls each test once per row of the
    // slot with the same name and the ending _data.
    void startUp();
    void createNewProject_data();
    void createNewProject();
    void replacingTheOpenProject_data();
    void replacingTheOpenProject();
    void openRestoresSelection_data();
    void openRestoresSelection();
    void openRepairsDocument();
    void openFailureChangesNothing_data();
    void openFailureChangesNothing();
    void reopeningTheOpenPackageKeepsEdits_data();
    void reopeningTheOpenPackageKeepsEdits();
    void closeSavesAndLeavesNoProject();
    void closeFailsWhenSaveFails_data();
    void closeFailsWhenSaveFails();
    void unsavedChanges_data();
    void unsavedChanges();
    void saveWritesDocument();
    void failedSaveKeepsPreviousFile_data();
    void failedSaveKeepsPreviousFile();
    void saveAsToOwnLocationOnlySaves_data();
    void saveAsToOwnLocationOnlySaves();
    void saveAsToNewPackage_data();
    void saveAsToNewPackage();
    void saveAsFailureChangesNothing_data();
    void saveAsFailureChangesNothing();
    void rename_data();
    void rename();
    void renameRejected_data();
    void renameRejected();
    void renameFailureRestoresName_data();
    void renameFailureRestoresName();
};

void CueProjectStoreTest::startUp()
{
    // No Bench here, because the support folder has to be filled before the store is constructed.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString support = root.path() + "/Quorvel Player";
    // Stands for undo storage that an earlier run left behind. It has to be gone once the store
    // exists, while audio lying in the support folder has to stay.
    QVERIFY(writeBytes(support + "/.QuorvelPlayerUndo/" + uuidText(makeRandomUuid()) + "/a.wav", "left over"));
    QVERIFY(writeBytes(support + "/Audio/keep.wav", "kept"));

    // The store gets the parent folder and adds "Quorvel Player" itself, so the folder prepared
    // above is the one it finds.
    CueProjectStore store(root.path());
    QCOMPARE(entries(support), QStringList{"Audio"});
    QVERIFY(!store.isProjectOpen());
    QVERIFY(isPlaceholder(store.project()));
    QVERIFY(!store.selectedCueID());
    QVERIFY(!store.projectPackageURL());
    // The placeholder does not count as a loaded project, so the revision is still at its starting
    // value.
    QCOMPARE(store.projectLoadRevision(), 0);
    QVERIFY(!store.hasUnsavedChanges());
    QVERIFY(!store.canUndo());
    QCOMPARE(store.projectWindowTitle(), "Quorvel Player");
    QCOMPARE(store.suggestedProjectFileName(), "プロジェクトを開いてください.qvp");
    QCOMPARE(store.audioDirectory(), support + "/Audio");

    // Without a project nothing is saved, closed, renamed or marked unsaved.
    setFadeIn(store, 5);
    // The change was made to the placeholder, which has no file that it could differ from.
    QVERIFY(!store.hasUnsavedChanges());
    // These calls succeed as if there were nothing to do. An error here would make a caller that
    // closes the store without a project report a failure.
    QCOMPARE(outcome(store.save()), "ok");
    QCOMPARE(outcome(store.closeProject()), "ok");
    QCOMPARE(outcome(store.renameProject("Show")), "ok");
    QCOMPARE(store.projectLoadRevision(), 0);
    // The listings show that none of the calls above wrote a file, neither in the support folder
    // nor beside it.
    QCOMPARE(entries(support), QStringList{"Audio"});
    QCOMPARE(entries(support + "/Audio"), QStringList{"keep.wav"});
    QCOMPARE(entries(root.path()), QStringList{"Quorvel Player"});
}

void CueProjectStoreTest::createNewProject_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("occupied");

    QTest::newRow("extension added") << "Show" << "Show.qvp" << "Show" << false;
    // The extension is recognised in any letter case and kept as typed; Show.QVP must not become
    // Show.QVP.qvp.
    QTest::newRow("upper-case extension kept") << "Show.QVP" << "Show.QVP" << "Show" << false;
    // Whatever follows the last dot is not taken for an extension unless it is the package's own,
    // so .qvp is added after "My.Show".
    QTest::newRow("dot in the name") << "My.Show" << "My.Show.qvp" << "My.Show" << false;
    QTest::newRow("trailing separator") << "Show/" << "Show.qvp" << "Show" << false;
    // The folders above the package are created along with it, and the project name comes from the
    // last path component alone.
    QTest::newRow("missing parent folders") << "2026/spring/Show" << "2026/spring/Show.qvp" << "Show" << false;
    QTest::newRow("existing item replaced") << "Show" << "Show.qvp" << "Show" << true;
}

void CueProjectStoreTest::createNewProject()
{
    QFETCH(QString, location);
    QFETCH(QString, package);
    QFETCH(QString, name);
    QFETCH(bool, occupied);

    Bench bench;
    // Built from the expected name, while the call below gets the location as the user would give
    // it.
    const QString path = bench.package(package);
    if (occupied)
        QVERIFY(writeBytes(path + "/old.txt", "old"));
    // Connected before the call, because the spy counts only signals sent after its construction.
    QSignalSpy revisions(&bench.store, &CueProjectStore::projectLoadRevisionChanged);

    QCOMPARE(outcome(bench.store.createNewProject(bench.package(location))), "ok");

    // The package is the single item in its folder, so no temporary item is left beside it.
    QCOMPARE(entries(QFileInfo(path).absolutePath()), QStringList{QFileInfo(path).fileName()});
    // In the occupied row old.txt must be gone: the existing folder is replaced as a whole and not
    // merged with the new package.
    QCOMPARE(entries(path), (QStringList{"Audio", "Project.json"}));
    QCOMPARE(entries(path + "/Audio"), QStringList{});
    const CueProject& project = bench.store.project();
    // The file already holds the same document as memory, which is why nothing is unsaved right
    // after creation.
    QVERIFY(readProjectFile(path) == project);
    QCOMPARE(project.name, name);
    QVERIFY(project.cues.isEmpty());
    QCOMPARE(project.playlists.size(), 1);
    QCOMPARE(project.playlists[0].name, "プレイリスト 1");
    QVERIFY(project.playlists[0].cues.isEmpty());
    QVERIFY(project.activePlaylistID == project.playlists[0].id);
    QVERIFY(!bench.store.selectedCueID());

    QVERIFY(bench.store.isProjectOpen());
    QCOMPARE(bench.store.projectPackageURL().value_or(""), path);
    QCOMPARE(bench.store.audioDirectory(), path + "/Audio");
    QVERIFY(!bench.store.hasUnsavedChanges());
    QVERIFY(!bench.store.canUndo());
    // The revision goes from 0 to 1 with one signal, so listeners reload once for the new project.
    QCOMPARE(bench.store.projectLoadRevision(), 1);
    QCOMPARE(revisions.count(), 1);
    QCOMPARE(bench.store.projectWindowTitle(), name);
    QCOMPARE(bench.store.suggestedProjectFileName(), name + ".qvp");
}

void CueProjectStoreTest::replacingTheOpenProject_data()
{
    // Creating or opening first saves the open project. When that save fails, unsaved work would
    // be lost, so the operation stops; without unsaved work it goes on.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<bool>("proceeds");

    QTest::newRow("create saves the work") << "create" << "none" << true << true;
    QTest::newRow("open saves the work") << "open" << "none" << true << true;
    QTest::newRow("create, unsaved, project file blocked") << "create" << "projectFileIsFolder" << true << false;
    QTest::newRow("create, unsaved, Audio blocked") << "create" << "audioIsFile" << true << false;
    QTest::newRow("open, unsaved, project file blocked") << "open" << "projectFileIsFolder" << true << false;
    QTest::newRow("open, unsaved, Audio blocked") << "open" << "audioIsFile" << true << false;
    // The save fails here as well, but the file on disk already holds all the work, so a damaged
    // package does not trap the user in it.
    QTest::newRow("create, saved, project file blocked") << "create" << "projectFileIsFolder" << false << true;
    QTest::newRow("open, saved, Audio blocked") << "open" << "audioIsFile" << false << true;
}

void CueProjectStoreTest::replacingTheOpenProject()
{
    QFETCH(QString, operation);
    QFETCH(QString, breakage);
    QFETCH(bool, unsaved);
    QFETCH(bool, proceeds);

    Bench bench;
    const QString show = bench.package("Show.qvp");
    const QString next = bench.package("Next.qvp");
    // Only opening needs a package to exist; in the create rows Next.qvp must come from the
    // operation itself.
    if (operation == "open")
        QVERIFY(writePackage(next, projectWithFiles("Next", {"n.wav"})));
    QVERIFY(bench.openShow());
    if (unsaved)
        setFadeIn(bench.store, 7);
    // Opening leaves nothing unsaved, so the flag depends on the edit above alone.
    QCOMPARE(bench.store.hasUnsavedChanges(), unsaved);
    QVERIFY(breakPackage(show, breakage));
    if (breakage != "none")
        QVERIFY(!bench.store.save()); // the breakage really makes saving fail

    // Taken after the failed trial save, so the comparison below covers the operation and not the
    // preparation.
    const StoreState before(bench.store);
    const QStringList projectsBefore = entries(bench.projects());
    const QStringList showBefore = entries(show);
    QSignalSpy revisions(&bench.store, &CueProjectStore::projectLoadRevisionChanged);

    // Creating gets the name without extension and must arrive at the same path that opening is
    // given.
    const StoreResult result = operation == "create" ? bench.store.createNewProject(bench.package("Next"))
                                                     : bench.store.openProject(next);
    if (proceeds) {
        QCOMPARE(outcome(result), "ok");
        QCOMPARE(bench.store.projectPackageURL().value_or(""), next);
        QCOMPARE(bench.store.project().name, "Next");
        QCOMPARE(revisions.count(), 1);
        // The package can be read back only where it was not broken. A fade-in of 7 in it proves
        // that the edit was saved before the project was replaced.
        if (breakage == "none")
            QCOMPARE(readProjectFile(show).value().fadeInDuration, 7.0);
    } else {
        QVERIFY(!result);
        // The error is the one from the blocked save, passed on to the caller of the create or
        // open call.
        QCOMPARE(errorKind(result.error()), "file");
        QVERIFY(StoreState(bench.store) == before);
        QCOMPARE(revisions.count(), 0);
        // In the create rows this also shows that no Next.qvp was begun before the save failed.
        QCOMPARE(entries(bench.projects()), projectsBefore);
        QCOMPARE(entries(show), showBefore);
    }
}

void CueProjectStoreTest::openRestoresSelection_data()
{
    QTest::addColumn<QString>("saved");
    // The rows use two cues, so index 1 can be reached only by keeping the saved choice, while 0
    // is the fallback to the first cue.
    QTest::addColumn<int>("expected"); // index of the selected cue, -1 for none

    QTest::newRow("saved selection kept") << "second" << 1;
    QTest::newRow("selection names a missing cue") << "missing" << 0;
    QTest::newRow("no selection") << "none" << 0;
    QTest::newRow("no cues") << "noCues" << -1;
}

void CueProjectStoreTest::openRestoresSelection()
{
    QFETCH(QString, saved);
    QFETCH(int, expected);

    Bench bench;
    CueProject project = projectWithFiles("Show", saved == "noCues" ? QStringList{} : QStringList{"a.wav", "b.wav"});
    // The id is taken from the cue itself, so it names an existing cue; the "missing" row uses a
    // fresh id that belongs to none.
    if (saved == "second")
        project.selectedCueID = project.cues[1].id;
    else if (saved == "missing")
        project.selectedCueID = makeRandomUuid();
    const QString path = bench.package("Show.qvp");
    QVERIFY(writePackage(path, project));
    QSignalSpy revisions(&bench.store, &CueProjectStore::projectLoadRevisionChanged);

    // The location contains a "." segment that the store is expected to clean away, since the
    // package path is compared with the plain spelling below.
    QCOMPARE(outcome(bench.store.openProject(bench.projects() + "/./Show.qvp")), "ok");

    // The conditional keeps -1 from being used as an index when the project has no cues.
    const std::optional<QUuid> selection =
        expected < 0 ? std::nullopt : std::optional<QUuid>(project.cues[expected].id);
    QVERIFY(bench.store.selectedCueID() == selection);
    // The selection is held by the store and by the document, and both must agree after the
    // fallback too.
    QVERIFY(bench.store.project().selectedCueID == selection);
    QVERIFY(bench.store.project().cues == project.cues);
    QVERIFY(bench.store.isProjectOpen());
    QCOMPARE(bench.store.projectPackageURL().value_or(""), path);
    QCOMPARE(bench.store.projectWindowTitle(), "Show");
    // Falling back to another cue while opening does not count as an edit by the user.
    QVERIFY(!bench.store.hasUnsavedChanges());
    QVERIFY(!bench.store.canUndo());
    QCOMPARE(revisions.count(), 1);
}

void CueProjectStoreTest::openRepairsDocument()
{
    Bench bench;
    const CuePlaylist one{makeRandomUuid(), "One", {cue("a.wav")}};
    const CuePlaylist two{makeRandomUuid(), "Two", {cue("b.wav")}};
    // Five values are wrong on purpose: volume 3, fade-in -1, an active playlist id that belongs
    // to no playlist, the repeat mode "ALL" and, below, a list width of 1000. The working copy and
    // the selection belong to playlist two.
    CueProject project("Show", two.cues, 3, 2, -1, 2, {one, two}, makeRandomUuid(), two.cues[0].id, "ALL",
                       ProjectWorkspaceState{}, std::nullopt);
    project.workspaceState.audioListWidth = 1000;
    const QString path = bench.package("Show.qvp");
    QVERIFY(writePackage(path, project));
    const QByteArray written = readBytes(path + "/Project.json");

    QCOMPARE(outcome(bench.store.openProject(path)), "ok");

    const CueProject& opened = bench.store.project();
    // Numbers outside their range move to the nearest limit: volume 3 becomes 1, fade-in -1
    // becomes 0 and width 1000 becomes 480. The unknown repeat mode becomes "off".
    QCOMPARE(opened.masterVolume, 1.0);
    QCOMPARE(opened.fadeInDuration, 0.0);
    QCOMPARE(opened.repeatMode, "off");
    QCOMPARE(opened.workspaceState.audioListWidth, 480.0);
    // With no playlist matching the active id, the first one becomes active. Its cues replace the
    // working copy, which held b.wav, and the selected b.wav is then missing, so the selection
    // falls to a.wav.
    QVERIFY(opened.activePlaylistID == one.id);
    QVERIFY(opened.cues == one.cues);
    QVERIFY(bench.store.selectedCueID() == one.cues[0].id);
    QVERIFY(!bench.store.hasUnsavedChanges());
    // The repair stays in memory. The file keeps its bytes until the next save, and the difference
    // is not reported as unsaved.
    QCOMPARE(readBytes(path + "/Project.json"), written);
}

void CueProjectStoreTest::openFailureChangesNothing_data()
{
    // How a valid package "Next.qvp" (a.wav and b.wav) is damaged, and the error opening gives.
    QTest::addColumn<PackageDamage>("damage");
    // Every row names the kind of error; the exact text is checked only where a package error is
    // expected, since other messages come from the system or the parser.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected"); // the whole outcome of a package error, else empty

    using E = ProjectPackageError;
    auto row = [](const char* name, PackageDamage damage, const QString& kind, const QString& expected = {}) {
        QTest::newRow(name) << damage << kind << expected;
    };
    // QFile::link takes the target first and the name of the new link second.
    auto link = [](const QString& target, const QString& at) { return QFile::link(target, at); };

    row("no package", [](const QString& p) { return QDir(p).removeRecursively(); }, "file");
    row("no Project.json", [](const QString& p) { return QFile::remove(p + "/Project.json"); }, "file");
    // The text ends in the middle of the object, so parsing fails before any field is looked at.
    row("not JSON", [](const QString& p) { return writeBytes(p + "/Project.json", "{\"formatVersion\": 2,"); },
        "json");
    // The JSON is well formed and the rest of the document is unchanged, so the version number
    // alone causes the refusal.
    row("format version 1",
        [](const QString& p) { return rewriteJson(p, [](QJsonObject& o) { o["formatVersion"] = 1; }); },
        "persistence");
    row("playlist without name",
        [](const QString& p) {
            // toArray and toObject return copies, so the shortened playlist has to be put back
            // into the array and the array into the document.
            return rewriteJson(p, [](QJsonObject& o) {
                QJsonArray playlists = o["playlists"].toArray();
                QJsonObject first = playlists[0].toObject();
                first.remove("name");
                playlists[0] = first;
                o["playlists"] = playlists;
            });
        },
        "decoding");
    row("unsafe file names",
        [](const QString& p) {
            // One bad name sits in the working copy and the other in a playlist, so both places
            // must be searched. The expected error lists them sorted, the empty name first, and
            // not in the order in which they occur.
            return rewriteProjectFile(p, [](CueProject& project) {
                project.cues[0].fileName = "../x.wav";
                project.playlists[0].cues[1].fileName = "";
            });
        },
        "package", packageOutcome(E::invalidAudioReferences({"", "../x.wav"})));
    // The link leads to a real folder with all the audio, even inside the same package, and is
    // still refused because Audio itself must be a folder.
    row("Audio is a symlink to a folder",
        [=](const QString& p) { return QDir().rename(p + "/Audio", p + "/Real") && link(p + "/Real", p + "/Audio"); },
        "package", packageOutcome(E::invalidAudioContainer()));
    row("Audio missing", [](const QString& p) { return QDir(p + "/Audio").removeRecursively(); }, "package",
        packageOutcome(E::invalidAudioContainer()));
    // The file is moved beside the package and linked back, so it can still be read through the
    // link; being a link is the only thing wrong with it.
    row("audio file is a symlink outside",
        [=](const QString& p) {
            return QFile::rename(p + "/Audio/b.wav", p + "/../b.wav") && link(p + "/../b.wav", p + "/Audio/b.wav");
        },
        "package", packageOutcome(E::invalidAudioFiles({"b.wav"})));
    // a.wav is missing and b.wav is a folder, yet only b.wav is reported: invalid files come
    // before missing ones in the choice of error.
    row("one missing, one a folder",
        [](const QString& p) {
            return QFile::remove(p + "/Audio/a.wav") && QFile::remove(p + "/Audio/b.wav")
                && QDir().mkpath(p + "/Audio/b.wav");
        },
        "package", packageOutcome(E::invalidAudioFiles({"b.wav"})));
    row("audio file missing", [](const QString& p) { return QFile::remove(p + "/Audio/b.wav"); }, "package",
        packageOutcome(E::missingAudio({"b.wav"})));
}

void CueProjectStoreTest::openFailureChangesNothing()
{
    QFETCH(PackageDamage, damage);
    QFETCH(QString, kind);
    QFETCH(QString, expected);

    Bench bench;
    const QString next = bench.package("Next.qvp");
    QVERIFY(writePackage(next, projectWithFiles("Next", {"a.wav", "b.wav"})));
    // The damage functions return whether each step worked, so a package that was not damaged as
    // planned stops the test here.
    QVERIFY(damage(next));
    QVERIFY(bench.openShow());
    // Leaves both a moved selection and a changed value unsaved, so losing either would show in
    // the snapshot comparison.
    bench.store.setSelectedCueID(bench.cueID(1));
    setFadeIn(bench.store, 7);
    const StoreState before(bench.store);
    const QByteArray showFile = readBytes(bench.package("Show.qvp/Project.json"));
    // Recorded after the damage, to show that a refused package is not repaired or completed by
    // the attempt.
    const QStringList nextBefore = entries(next);
    QSignalSpy revisions(&bench.store, &CueProjectStore::projectLoadRevisionChanged);

    const StoreResult result = bench.store.openProject(next);

    QVERIFY(!result);
    QCOMPARE(errorKind(result.error()), kind);
    // An empty expectation stands for an error whose wording is not fixed by this test.
    if (!expected.isEmpty())
        QCOMPARE(outcome(result), expected);
    QVERIFY(StoreState(bench.store) == before);
    QVERIFY(bench.store.hasUnsavedChanges());
    QCOMPARE(revisions.count(), 0);
    // The open project has unsaved edits, yet its file is unchanged. The new package is therefore
    // checked before the open project is saved.
    QCOMPARE(readBytes(bench.package("Show.qvp/Project.json")), showFile);
    QCOMPARE(entries(next), nextBefore);
}

void CueProjectStoreTest::reopeningTheOpenPackageKeepsEdits_data()
{
    // Opening the package that is open, however its location is spelled, keeps the project as it
    // is in memory and saves it, as opening any package first saves the open one. Reading the
    // package again would bring back the state before the unsaved edits, and the next save would
    // write that over them.
    QTest::addColumn<QString>("location"); // relative to the projects folder
    QTest::addColumn<bool>("playbackOnly");
    QTest::addColumn<QString>("breakage");

    QTest::newRow("same path") << "Show.qvp" << false << "none";
    QTest::newRow("trailing separator") << "Show.qvp/" << false << "none";
    // No folder "elsewhere" exists, so the path has to be cleaned as text; asking the file system
    // to resolve it would fail.
    QTest::newRow("dot segments") << "./elsewhere/../Show.qvp/." << false << "none";
    // Here cleaning the text is not enough: only following the link shows that both paths lead to
    // the same package.
    QTest::newRow("symbolic link") << "Link.qvp" << false << "none";
    QTest::newRow("playback only") << "Show.qvp/" << true << "none";
    QTest::newRow("save fails") << "Show.qvp" << false << "audioIsFile";
}

void CueProjectStoreTest::reopeningTheOpenPackageKeepsEdits()
{
    QFETCH(QString, location);
    QFETCH(bool, playbackOnly);
    QFETCH(QString, breakage);

    Bench bench;
    QVERIFY(bench.openShow());
    const QString show = bench.package("Show.qvp");
    QVERIFY(QFile::link(show, bench.package("Link.qvp")));
    // Unsaved edits, one of them a deletion whose audio waits in the undo storage.
    const Cue deleted = bench.store.project().cues[0];
    // The selected cue is the first one, a.wav. Its audio leaves the Audio folder with it, which
    // the listing further down confirms.
    bench.store.deleteSelectedCue();
    // Adds a step on top of the deletion, so the end of the test has to undo twice before the cue
    // is back.
    bench.store.registerUndo();
    setFadeIn(bench.store, 7);
    QVERIFY(bench.store.hasUnsavedChanges());
    // The package is broken only after the deletion, which still needs a working Audio folder to
    // move the file out of.
    QVERIFY(breakPackage(show, breakage));
    const StoreState before(bench.store);
    const QByteArray fileBefore = readBytes(show + "/Project.json");
    QSignalSpy revisions(&bench.store, &CueProjectStore::projectLoadRevisionChanged);

    const QString spelled = bench.projects() + "/" + location;
    // Both ways of opening have to recognise the open package; the playback row uses a differing
    // spelling as well.
    const StoreResult result = playbackOnly ? bench.store.openProjectForPlaybackOnly(spelled)
                                            : bench.store.openProject(spelled);

    // Nothing was replaced: same project, same package, same history.
    QVERIFY(bench.store.project().cues == before.project.cues);
    QCOMPARE(bench.store.project().fadeInDuration, 7.0);
    // The path stays as it was first opened, even when the second request came through the link.
    QCOMPARE(bench.store.projectPackageURL().value_or(""), show);
    QCOMPARE(revisions.count(), 0);
    QVERIFY(bench.store.canUndo());
    if (breakage != "none") {
        // The edits could not be saved: that is reported and they stay in memory.
        QVERIFY(!result);
        QCOMPARE(errorKind(result.error()), "file");
        // The whole state is compared, so the edits must still count as unsaved and can be saved
        // once the obstacle is gone.
        QVERIFY(StoreState(bench.store) == before);
        QCOMPARE(readBytes(show + "/Project.json"), fileBefore);
        return;
    }
    QCOMPARE(outcome(result), "ok");
    QVERIFY(!bench.store.hasUnsavedChanges());
    QVERIFY(readProjectFile(show).value() == bench.store.project());
    // a.wav is still away because its cue was deleted, while c.wav stays since playlist two uses
    // it.
    QCOMPARE(entries(show + "/Audio"), (QStringList{"b.wav", "c.wav"}));

    // Work goes on in the same package: a later save keeps every edit and undo still brings back
    // the deleted cue with its audio.
    changeProject(bench.store, [](CueProject& p) { p.masterVolume = 0.5; });
    QCOMPARE(outcome(bench.store.save()), "ok");
    const CueProject saved = readProjectFile(show).value();
    QCOMPARE(saved.fadeInDuration, 7.0);
    QCOMPARE(saved.masterVolume, 0.5);
    // Deleting a.wav left one of two cues, and the later save must not bring the old list back.
    QCOMPARE(saved.cues.size(), 1);
    // Undoes the step registered after the deletion first; the next line takes back the deletion
    // itself.
    QCOMPARE(outcome(bench.store.undoLastChange()), "ok");
    QCOMPARE(outcome(bench.store.undoLastChange()), "ok");
    QVERIFY(bench.store.project().cues.contains(deleted));
    // Compares the content and not just the name, so an empty or wrong file put back under a.wav
    // would fail.
    QCOMPARE(readBytes(show + "/Audio/a.wav"), audioBytes("a.wav"));
}

void CueProjectStoreTest::closeSavesAndLeavesNoProject()
{
    Bench bench;
    QVERIFY(bench.openShow());
    const QUuid second = bench.cueID(1);
    // The package was written with the first cue selected, so finding the second one in the file
    // proves that closing saved the selection too.
    bench.store.setSelectedCueID(second);
    setFadeIn(bench.store, 7);
    QSignalSpy revisions(&bench.store, &CueProjectStore::projectLoadRevisionChanged);

    QCOMPARE(outcome(bench.store.closeProject()), "ok");

    // Read from disk, since the store no longer holds this project.
    const CueProject saved = readProjectFile(bench.package("Show.qvp")).value();
    QCOMPARE(saved.fadeInDuration, 7.0);
    QVERIFY(saved.selectedCueID == second);
    QVERIFY(!bench.store.isProjectOpen());
    QVERIFY(isPlaceholder(bench.store.project()));
    QVERIFY(!bench.store.selectedCueID());
    QVERIFY(!bench.store.projectPackageURL());
    QVERIFY(!bench.store.hasUnsavedChanges());
    // Closing replaces the document with the placeholder and so counts as one load for listeners.
    QCOMPARE(revisions.count(), 1);
    QCOMPARE(bench.store.projectWindowTitle(), "Quorvel Player");
    QCOMPARE(bench.store.suggestedProjectFileName(), "プロジェクトを開いてください.qvp");
    // Without a package the audio folder is the one in the support folder again and no longer the
    // path inside Show.qvp.
    QCOMPARE(bench.store.audioDirectory(), bench.root.path() + "/support/Quorvel Player/Audio");
    QCOMPARE(outcome(bench.store.save()), "ok");
    // Saving after closing reports success but must not store the placeholder in the support
    // folder.
    QVERIFY(!QFileInfo::exists(bench.root.path() + "/support/Quorvel Player/current-project.json"));
}

void CueProjectStoreTest::closeFailsWhenSaveFails_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::newRow("project file blocked") << "projectFileIsFolder";
    QTest::newRow("Audio blocked") << "audioIsFile";
}

void CueProjectStoreTest::closeFailsWhenSaveFails()
{
    QFETCH(QString, breakage);

    Bench bench;
    QVERIFY(bench.openShow());
    setFadeIn(bench.store, 7);
    QVERIFY(breakPackage(bench.package("Show.qvp"), breakage));
    // Taken with the edit and the damage in place, so it includes the unsaved flag that has to
    // survive the failed closing.
    const StoreState before(bench.store);
    QSignalSpy revisions(&bench.store, &CueProjectStore::projectLoadRevisionChanged);

    const StoreResult result = bench.store.closeProject();

    QVERIFY(!result);
    QCOMPARE(errorKind(result.error()), "file");
    QVERIFY(StoreState(bench.store) == before);
    // The project stays open, because closing it now would throw away the edit that could not be
    // saved.
    QVERIFY(bench.store.isProjectOpen());
    QCOMPARE(revisions.count(), 0);
}

void CueProjectStoreTest::unsavedChanges_data()
{
    QTest::addColumn<StoreChange>("change");
    QTest::addColumn<bool>("unsaved");
    // Counts the signals and not the final state: a change that is taken back gives two, one for
    // each direction.
    QTest::addColumn<int>("notifications");

    auto row = [](const char* name, StoreChange change, bool unsaved, int notifications) {
        QTest::newRow(name) << change << unsaved << notifications;
    };
    row("fade changed", [](CueProjectStore& s) { setFadeIn(s, 3); }, true, 1);
    // The fade-in goes from 2 to 3 and back to 2. The document equals the saved one again, so the
    // flag must clear, which a mark set on every change would not do.
    row("fade changed and back", [](CueProjectStore& s) { setFadeIn(s, 3); setFadeIn(s, 2); }, false, 2);
    // The selection is stored in the document, so moving it alone already makes the project
    // unsaved.
    row("another cue selected", [](CueProjectStore& s) { s.setSelectedCueID(s.project().cues[1].id); }, true, 1);
    row("selection moved and back",
        [](CueProjectStore& s) {
            s.setSelectedCueID(s.project().cues[1].id);
            s.setSelectedCueID(s.project().cues[0].id);
        },
        false, 2);
    // Only the working copy is edited here; the test body then checks that the active playlist has
    // followed.
    row("cue of the working copy renamed",
        [](CueProjectStore& s) { changeProject(s, [](CueProject& p) { p.cues[0].name = "Overture"; }); }, true, 1);
    row("cue moved to the end and back",
        [](CueProjectStore& s) {
            // With two cues, moving the first to index 1 gives b, a, and the opposite move
            // restores a, b. The order of cues therefore counts as content.
            changeProject(s, [](CueProject& p) { p.cues.move(0, 1); });
            changeProject(s, [](CueProject& p) { p.cues.move(1, 0); });
        },
        false, 2);
}

void CueProjectStoreTest::unsavedChanges()
{
    QFETCH(StoreChange, change);
    QFETCH(bool, unsaved);
    QFETCH(int, notifications);

    Bench bench;
    QVERIFY(bench.openShow());
    const QByteArray file = readBytes(bench.package("Show.qvp/Project.json"));
    // Created after openShow, so signals sent while opening are not counted.
    QSignalSpy spy(&bench.store, &CueProjectStore::hasUnsavedChangesChanged);

    change(bench.store);

    QCOMPARE(bench.store.hasUnsavedChanges(), unsaved);
    QCOMPARE(spy.count(), notifications);
    // The working copy is part of the document through its playlist; nothing is written.
    const CueProject& project = bench.store.project();
    // The project keeps the cues of the active playlist twice, and every row must leave the two
    // lists equal, including the rows that edit just one of them.
    QVERIFY(project.playlists[0].cues == project.cues);
    QVERIFY(project.selectedCueID == bench.store.selectedCueID());
    // Changing the document does not write it; the file changes only with a save.
    QCOMPARE(readBytes(bench.package("Show.qvp/Project.json")), file);
}

void CueProjectStoreTest::saveWritesDocument()
{
    Bench bench;
    QVERIFY(bench.openShow());
    const QString show = bench.package("Show.qvp");
    bench.store.setSelectedCueID(bench.cueID(1));
    changeProject(bench.store, [](CueProject& p) { p.cues[0].name = "Overture"; p.masterVolume = 0.5; });
    // Removes the folder together with its audio. The save must create it again and must not fail
    // over the missing files, unlike saving to another package.
    QVERIFY(QDir(show + "/Audio").removeRecursively());

    QCOMPARE(outcome(bench.store.save()), "ok");

    const CueProject saved = readProjectFile(show).value();
    // Saving must store exactly what is in memory, without adjusting one side alone.
    QVERIFY(saved == bench.store.project());
    // The edit was made in the working copy, so finding it in the playlist shows that the two were
    // brought together before writing.
    QCOMPARE(saved.playlists[0].cues[0].name, "Overture");
    QCOMPARE(saved.masterVolume, 0.5);
    QVERIFY(saved.selectedCueID == bench.cueID(1));
    QVERIFY(!bench.store.hasUnsavedChanges());
    // Both listings would show a temporary file that the save left in the package or beside it.
    QCOMPARE(entries(show), (QStringList{"Audio", "Project.json"}));
    QCOMPARE(entries(bench.projects()), QStringList{"Show.qvp"});
}

void CueProjectStoreTest::failedSaveKeepsPreviousFile_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("kind");
    QTest::newRow("Audio blocked") << "audioIsFile" << "file";
    // JSON has no notation for NaN, so the document cannot be encoded and there is nothing to put
    // in place of the old file.
    QTest::newRow("value not finite") << "notFinite" << "encoding";
}

void CueProjectStoreTest::failedSaveKeepsPreviousFile()
{
    QFETCH(QString, damage);
    QFETCH(QString, kind);

    Bench bench;
    QVERIFY(bench.openShow());
    const QString show = bench.package("Show.qvp");
    const QByteArray file = readBytes(show + "/Project.json");
    // Both rows need an ordinary unsaved edit, which must still be marked as unsaved after the
    // failure.
    setFadeIn(bench.store, 7);
    if (damage == "notFinite")
        changeProject(bench.store, [](CueProject& p) { p.masterVolume = std::numeric_limits<double>::quiet_NaN(); });
    else
        QVERIFY(breakPackage(show, damage));
    const QStringList showBefore = entries(show);

    const StoreResult result = bench.store.save();

    QVERIFY(!result);
    QCOMPARE(errorKind(result.error()), kind);
    // Compared byte by byte: a file that was shortened or partly overwritten would differ even if
    // it could still be read.
    QCOMPARE(readBytes(show + "/Project.json"), file);
    QVERIFY(bench.store.hasUnsavedChanges());
    QCOMPARE(entries(show), showBefore);
}

void CueProjectStoreTest::saveAsToOwnLocationOnlySaves_data()
{
    QTest::addColumn<QString>("location");
    QTest::newRow("same path") << "Show.qvp";
    // The extension is added before the comparison, so "Show" also means the open package.
    QTest::newRow("without extension") << "Show";
    // The folder "elsewhere" does not exist, so this spelling matches only after the path has been
    // cleaned as text.
    QTest::newRow("through a detour") << "elsewhere/../Show.qvp";
}

void CueProjectStoreTest::saveAsToOwnLocationOnlySaves()
{
    QFETCH(QString, location);

    Bench bench;
    QVERIFY(bench.openShow());
    setFadeIn(bench.store, 7);
    QSignalSpy revisions(&bench.store, &CueProjectStore::projectLoadRevisionChanged);

    QCOMPARE(outcome(bench.store.saveProjectAs(bench.package(location))), "ok");

    QCOMPARE(readProjectFile(bench.package("Show.qvp")).value().fadeInDuration, 7.0);
    QCOMPARE(bench.store.projectPackageURL().value_or(""), bench.package("Show.qvp"));
    QVERIFY(!bench.store.hasUnsavedChanges());
    // The project stays in its package, so this counts as a save and not as a load.
    QCOMPARE(revisions.count(), 0);
    QCOMPARE(entries(bench.projects()), QStringList{"Show.qvp"});
}

void CueProjectStoreTest::saveAsToNewPackage_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("occupant"); // what is already at the destination: "", "package" or "file"

    QTest::newRow("new name") << "Encore" << "Encore.qvp" << "";
    // Combines a parent folder that has to be created with an upper-case extension that has to be
    // kept.
    QTest::newRow("new folder") << "tour/Encore.QVP" << "tour/Encore.QVP" << "";
    QTest::newRow("replacing a package") << "Encore.qvp" << "Encore.qvp" << "package";
    QTest::newRow("replacing a file") << "Encore" << "Encore.qvp" << "file";
}

void CueProjectStoreTest::saveAsToNewPackage()
{
    QFETCH(QString, location);
    QFETCH(QString, package);
    QFETCH(QString, occupant);

    Bench bench;
    QVERIFY(bench.openShow());
    const QString show = bench.package("Show.qvp");
    // No cue names this file, and the waveform file below is not named by one either; neither may
    // be copied to the new package.
    QVERIFY(writeBytes(show + "/Audio/unused.wav", "unused"));
    QVERIFY(writeBytes(show + "/Audio/a.wav.waveform.json", "{}"));
    const QString destination = bench.package(package);
    if (occupant == "package")
        QVERIFY(writePackage(destination, projectWithFiles("Old", {"old.wav"})));
    else if (occupant == "file")
        QVERIFY(writeBytes(destination, "old"));
    // Read before the edits, because the old package must keep this state while the edits go only
    // into the new one.
    const QByteArray showFile = readBytes(show + "/Project.json");
    const QStringList showAudio = entries(show + "/Audio");
    bench.store.setSelectedCueID(bench.cueID(1));
    setFadeIn(bench.store, 7);
    QSignalSpy revisions(&bench.store, &CueProjectStore::projectLoadRevisionChanged);

    QCOMPARE(outcome(bench.store.saveProjectAs(bench.package(location))), "ok");

    const QString name = QFileInfo(destination).completeBaseName();
    // A package in "tour" is alone in its folder, while one in the projects folder stands beside
    // Show.qvp. Encore is put first because the two lists are joined in name order.
    QCOMPARE(entries(QFileInfo(destination).absolutePath()), QStringList{QFileInfo(destination).fileName()}
                                                                  + (package.contains('/') ? QStringList{}
                                                                                           : QStringList{"Show.qvp"}));
    QCOMPARE(entries(destination), (QStringList{"Audio", "Project.json"}));
    // c.wav belongs to the playlist that is not active, so the files must be gathered from all
    // playlists and not just from the working copy. An old.wav from a replaced package must be
    // gone.
    QCOMPARE(entries(destination + "/Audio"), (QStringList{"a.wav", "b.wav", "c.wav"}));
    for (const QString& file : QStringList{"a.wav", "b.wav", "c.wav"})
        QCOMPARE(readBytes(destination + "/Audio/" + file), audioBytes(file));
    const CueProject saved = readProjectFile(destination).value();
    QVERIFY(saved == bench.store.project());
    // The project takes the name of its new package, without folder and extension.
    QCOMPARE(saved.name, name);
    QCOMPARE(saved.fadeInDuration, 7.0);

    QCOMPARE(bench.store.projectPackageURL().value_or(""), destination);
    QCOMPARE(bench.store.audioDirectory(), destination + "/Audio");
    QCOMPARE(bench.store.projectWindowTitle(), name);
    QVERIFY(bench.store.selectedCueID() == bench.cueID(1));
    QVERIFY(!bench.store.hasUnsavedChanges());
    // The package changed even though the content did not, so listeners are told once to load
    // again, for instance because the audio folder is another one.
    QCOMPARE(revisions.count(), 1);
    // The previous package stays as it was last saved.
    QCOMPARE(readBytes(show + "/Project.json"), showFile);
    QCOMPARE(entries(show + "/Audio"), showAudio);
}

void CueProjectStoreTest::saveAsFailureChangesNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("occupied");
    // Holds either the full text of a package error or only a kind such as "file"; the colon in
    // the full text tells them apart.
    QTest::addColumn<QString>("expected");

    using E = ProjectPackageError;
    QTest::newRow("audio missing") << "missing" << "Encore" << false << packageOutcome(E::missingAudio({"b.wav"}));
    // The same failure with a package in the way, to show that the old one is not removed before
    // the new one is complete.
    QTest::newRow("audio missing, destination exists")
        << "missing" << "Encore" << true << packageOutcome(E::missingAudio({"b.wav"}));
    QTest::newRow("audio file is a symlink")
        << "symlink" << "Encore" << true << packageOutcome(E::invalidAudioFiles({"c.wav"}));
    // "blocker" is a regular file, so no folder can be created below it, whatever the user's
    // rights.
    QTest::newRow("parent is a file") << "none" << "blocker/Encore" << false << "file";
}

void CueProjectStoreTest::saveAsFailureChangesNothing()
{
    QFETCH(QString, damage);
    QFETCH(QString, location);
    QFETCH(bool, occupied);
    QFETCH(QString, expected);

    Bench bench;
    QVERIFY(bench.openShow());
    const QString audio = bench.package("Show.qvp/Audio");
    // Damaged only after opening, because the store refuses to open a package with missing or
    // linked audio.
    if (damage == "missing")
        QVERIFY(QFile::remove(audio + "/b.wav"));
    else if (damage == "symlink")
        QVERIFY(QFile::rename(audio + "/c.wav", audio + "/.c.wav") && QFile::link(audio + "/.c.wav", audio + "/c.wav"));
    // Written for every row, so the folder listings need no special case; only the last row uses
    // it as a parent.
    QVERIFY(writeBytes(bench.package("blocker"), "a file"));
    if (occupied)
        QVERIFY(writePackage(bench.package("Encore.qvp"), projectWithFiles("Old", {"old.wav"})));
    setFadeIn(bench.store, 7);
    const StoreState before(bench.store);
    const QStringList projectsBefore = entries(bench.projects());
    const QByteArray occupant = readBytes(bench.package("Encore.qvp/Project.json"));

    const StoreResult result = bench.store.saveProjectAs(bench.package(location));

    QVERIFY(!result);
    // Package errors are compared word for word, as in "package: ...", and other errors by kind.
    QCOMPARE(expected.contains(':') ? outcome(result) : errorKind(result.error()), expected);
    QVERIFY(StoreState(bench.store) == before);
    // A half-built copy left beside the packages would show up here.
    QCOMPARE(entries(bench.projects()), projectsBefore);
    if (occupied) {
        // The package that was to be replaced keeps its document and its audio.
        QCOMPARE(readBytes(bench.package("Encore.qvp/Project.json")), occupant);
        QCOMPARE(entries(bench.package("Encore.qvp/Audio")), QStringList{"old.wav"});
    }
}

void CueProjectStoreTest::rename_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("name");

    // Trimming gives "Live 2026.QVP", and the extension is then removed in any letter case, which
    // leaves "Live 2026".
    QTest::newRow("spaces and upper-case extension") << "  Live 2026.QVP  " << "Live 2026";
    QTest::newRow("line break") << "Encore\n" << "Encore";
    // Trimming gives "Encore .qvp" and removing the extension leaves "Encore " with a space at its
    // end, so the name has to be trimmed a second time.
    QTest::newRow("trimmed again after the extension") << " Encore .qvp" << "Encore";
    // These characters are ordinary in file names here; the rejected rows below cover the slash
    // and the colon.
    QTest::newRow("other characters allowed") << "a*b?\\c<d>|" << "a*b?\\c<d>|";
    QTest::newRow("Japanese") << "春の公演" << "春の公演";
    // Keeping the name is not an error, although an item with that name exists: it is the package
    // itself.
    QTest::newRow("same name") << "Show" << "Show";
    // The check for an existing name must not mistake the package's own old spelling for another
    // package.
    QTest::newRow("letter case only") << "SHOW" << "SHOW";
}

void CueProjectStoreTest::rename()
{
    QFETCH(QString, request);
    QFETCH(QString, name);

    Bench bench;
    QVERIFY(bench.openShow());
    // Renaming has to carry this edit into the renamed package's file.
    setFadeIn(bench.store, 7);
    QSignalSpy revisions(&bench.store, &CueProjectStore::projectLoadRevisionChanged);

    QCOMPARE(outcome(bench.store.renameProject(request)), "ok");

    const QString package = bench.package(name + ".qvp");
    // The renamed package is the only item, so the old one was moved and not copied.
    QCOMPARE(entries(bench.projects()), QStringList{name + ".qvp"});
    QCOMPARE(entries(package + "/Audio"), (QStringList{"a.wav", "b.wav", "c.wav"}));
    const CueProject saved = readProjectFile(package).value();
    QCOMPARE(saved.name, name);
    QCOMPARE(saved.fadeInDuration, 7.0);
    QVERIFY(saved == bench.store.project());
    QCOMPARE(bench.store.projectPackageURL().value_or(""), package);
    QCOMPARE(bench.store.audioDirectory(), package + "/Audio");
    QCOMPARE(bench.store.projectWindowTitle(), name);
    QCOMPARE(bench.store.suggestedProjectFileName(), name + ".qvp");
    QVERIFY(!bench.store.hasUnsavedChanges());
    // One signal is expected in every row, even when the name stays the same.
    QCOMPARE(revisions.count(), 1);

    // The store keeps working in the renamed package.
    setFadeIn(bench.store, 9);
    QCOMPARE(outcome(bench.store.save()), "ok");
    QCOMPARE(readProjectFile(package).value().fadeInDuration, 9.0);
}

void CueProjectStoreTest::renameRejected_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("occupant"); // an item created beside the package first
    QTest::addColumn<QString>("expected");

    using E = ProjectPackageError;
    const QString empty = packageOutcome(E::emptyProjectName());
    const QString invalid = packageOutcome(E::invalidProjectName());
    QTest::newRow("empty") << "" << "" << empty;
    QTest::newRow("spaces") << "   " << "" << empty;
    // Trimming leaves ".QVP" and removing the extension leaves nothing, so this is an empty name
    // and not an invalid one.
    QTest::newRow("extension only") << " .QVP " << "" << empty;
    QTest::newRow("dot") << "." << "" << invalid;
    QTest::newRow("dot dot") << ".." << "" << invalid;
    // Removing .qvp leaves ".", which must be rejected like the plain dot; checking before the
    // extension is removed would let it pass.
    QTest::newRow("dot before the extension") << "..qvp" << "" << invalid;
    // A slash would turn the name into a path to another folder.
    QTest::newRow("slash") << "a/b" << "" << invalid;
    QTest::newRow("colon") << "a:b" << "" << invalid;
    // Written out in full, so the wording is checked too; the other rows build their expectation
    // with the same error functions that the store can use.
    QTest::newRow("another package") << "Other" << "package" << "package: 「Other.qvp」はすでに存在します";
    // The message shows the extension once, although the request already contained it together
    // with a space.
    QTest::newRow("another package, with extension") << "Other.qvp " << "package"
                                                     << packageOutcome(E::projectNameAlreadyExists("Other"));
    // Any item under the target name counts as taken, not just a package.
    QTest::newRow("a file of that name") << "Other" << "file" << packageOutcome(E::projectNameAlreadyExists("Other"));
}

void CueProjectStoreTest::renameRejected()
{
    QFETCH(QString, request);
    QFETCH(QString, occupant);
    QFETCH(QString, expected);

    Bench bench;
    QVERIFY(bench.openShow());
    if (occupant == "package")
        QVERIFY(writePackage(bench.package("Other.qvp"), projectWithFiles("Other", {"o.wav"})));
    else if (occupant == "file")
        QVERIFY(writeBytes(bench.package("Other.qvp"), "a file"));
    // Leaves an edit unsaved, to see that a rejected rename neither loses it nor writes it.
    setFadeIn(bench.store, 7);
    const StoreState before(bench.store);
    const QStringList projectsBefore = entries(bench.projects());
    const QByteArray showFile = readBytes(bench.package("Show.qvp/Project.json"));
    const QByteArray otherFile = readBytes(bench.package("Other.qvp/Project.json"));

    QCOMPARE(outcome(bench.store.renameProject(request)), expected);

    QVERIFY(StoreState(bench.store) == before);
    QCOMPARE(entries(bench.projects()), projectsBefore);
    // The edit is not in the file, so the name is checked before anything is saved.
    QCOMPARE(readBytes(bench.package("Show.qvp/Project.json")), showFile);
    // The item that already had the name must keep its document; in rows without a readable one,
    // both reads give the same result.
    QCOMPARE(readBytes(bench.package("Other.qvp/Project.json")), otherFile);
}

void CueProjectStoreTest::renameFailureRestoresName_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("obstacle");

    // Only the letter case differs, so the occupied "SHOW.qvp" is found only by the move.
    QTest::newRow("move blocked") << "SHOW" << "caseTwin";
    QTest::newRow("save fails") << "Encore" << "audioIsFile";
}

void CueProjectStoreTest::renameFailureRestoresName()
{
    QFETCH(QString, request);
    QFETCH(QString, obstacle);

    Bench bench;
    QVERIFY(bench.openShow());
    const QString show = bench.package("Show.qvp");
    // Needs a file system that tells upper and lower case apart, since Show.qvp and SHOW.qvp have
    // to exist side by side.
    if (obstacle == "caseTwin")
        QVERIFY(writePackage(bench.package("SHOW.qvp"), projectWithFiles("Twin", {"t.wav"})));
    else
        QVERIFY(breakPackage(show, obstacle));
    // Recorded with the obstacle in place; the same listing afterwards shows that the package is
    // back under its old name.
    const QStringList projectsBefore = entries(bench.projects());
    const int revision = bench.store.projectLoadRevision();

    // Both rows expect the same rename error, so the caller does not see which step failed, not
    // even the file error that a blocked save gives elsewhere.
    QCOMPARE(outcome(bench.store.renameProject(request)), packageOutcome(ProjectPackageError::projectRenameFailed()));

    QCOMPARE(entries(bench.projects()), projectsBefore);
    // Name, path and revision are compared one by one, because these are what a rename would have
    // changed in memory.
    QCOMPARE(bench.store.project().name, "Show");
    QCOMPARE(bench.store.projectPackageURL().value_or(""), show);
    QCOMPARE(bench.store.projectLoadRevision(), revision);
    if (obstacle == "caseTwin") {
        QCOMPARE(readProjectFile(show).value().name, "Show");
        // The twin must not have been overwritten or merged; its project name still tells it apart
        // from the open package.
        QCOMPARE(readProjectFile(bench.package("SHOW.qvp")).value().name, "Twin");
        QCOMPARE(entries(show + "/Audio"), (QStringList{"a.wav", "b.wav", "c.wav"}));
    }
}

// A QCoreApplication is enough for the signals and files used here, so no display is needed. The
// moc include must follow the class, since its generated code refers to the full definition.
QTEST_GUILESS_MAIN(CueProjectStoreTest)
#include "tst_cue_project_store.moc"
