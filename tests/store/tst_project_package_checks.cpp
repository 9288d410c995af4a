/*
 * Checks the messages of ProjectPackageError and three functions of ProjectPackageChecks: the test
 * for acceptable audio file names, the check of the "Audio" folder on disk, and the repair of
 * out-of-range project values. The tests are table-driven, so most of the knowledge sits in the
 * rows and the test bodies stay short. The storage test builds a real folder tree for each row and
 * runs the check on it. The repair test makes two copies of one base project, damages one, edits
 * the other into the expected result and compares them after the repair.
 */
#include "ProjectPackageChecks.h"
#include "ProjectPackageError.h"
#include "StoreFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace quorvel;
using namespace quorvel::fixtures;

using ProjectChange = std::function<void(CueProject&)>;
// Qt Test keeps row values by metatype, so a custom column type has to be declared here, at global
// scope and before the first addColumn or QFETCH that names it.
Q_DECLARE_METATYPE(quorvel::ProjectPackageError)
Q_DECLARE_METATYPE(ProjectChange)

namespace {

// NaN makes every ordering comparison false, so limiting a value by comparisons alone can let it
// through. That is why NaN has rows of its own beside the too-large and too-small ones.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// The limit that the two rows with a cue volume of 40 expect. It is written out here instead of
// being taken from the checked code, so a changed limit has to be changed here too.
constexpr double maximumCueVolume = 31.622776601683793;

// Two playlists, the first active: a.wav (trimmed 1–9) and b.wav, then c.wav; b.wav selected.
CueProject repairBase()
{
    // The trim lies strictly inside the duration of 10, which leaves room to push either end out
    // and see which bound it is brought back to.
    const QList<Cue> first{Cue(makeRandomUuid(), "A", "a.wav", 10, {}, Cue::defaultColorHex, 1, false,
                               Cue::defaultOutputChannels, 1, 9),
                           cue("b.wav", 20)};
    // The active playlist's stored list and the working copy start out equal but are separate
    // values. Rows damage one or the other to show that both are repaired and neither overwrites
    // the other.
    const CuePlaylist one{makeRandomUuid(), "One", first};
    const CuePlaylist two{makeRandomUuid(), "Two", {cue("c.wav", 30)}};
    // These values are in range and differ from the fallbacks in the rows below: master volume 0.8
    // against 1, repeat "all" against "off", the second cue selected and not the first. A repair
    // that wrongly reset a healthy value would therefore show up in the comparison.
    return CueProject("Base", first, 0.8, 3, 4, 5, {one, two}, one.id, first.at(1).id, "all",
                      ProjectWorkspaceState{}, std::nullopt);
}

// Where a storage row puts the "Audio" folder (see storageCheck_data).
struct StorageSetup {
    QString audioFolder; // as handed to the check
    QString realFolder;  // where its items are created
};

} // namespace

// Qt Test finds the tests among the private slots by name. A slot ending in _data fills the table
// first, then the slot without that ending runs once per row, so the two names must change
// together.
class ProjectPackageChecksTest : public QObject {
    Q_OBJECT

private slots:
    void description_data();
    void description();
    void safeAudioFileName_data();
    void safeAudioFileName();
    void storageCheck_data();
    void storageCheck();
    void repair_data();
    void repair();
};

// Messages that list names show the first three, joined by "、", and then the number left over. An
// expected text has to match to the character, so a change of wording in the error type needs a
// change here.
void ProjectPackageChecksTest::description_data()
{
    QTest::addColumn<ProjectPackageError>("error");
    // Literals streamed into a QString column are read as UTF-8, so this file has to stay in UTF-8
    // for the Japanese texts to match.
    QTest::addColumn<QString>("expected");

    using E = ProjectPackageError;
    // The error is given the bare project name; the message adds the ".qvp" ending itself.
    QTest::newRow("name exists") << E::projectNameAlreadyExists("Live 2026") << "「Live 2026.qvp」はすでに存在します";
    QTest::newRow("missing, one") << E::missingAudio({"a.wav"}) << "プロジェクト内に音源がありません：a.wav";
    QTest::newRow("missing, three") << E::missingAudio({"a", "b", "c"}) << "プロジェクト内に音源がありません：a、b、c";
    // First length at which the list is cut: four names, three shown, 4 - 3 = 1 left over.
    QTest::newRow("missing, four") << E::missingAudio({"a", "b", "c", "d"})
                                   << "プロジェクト内に音源がありません：a、b、c ほか1件";
    QTest::newRow("invalid audio") << E::invalidAudio("x.txt") << "音源として読み取れません：x.txt";
    // An empty name is neither dropped nor replaced, so the list begins directly with a separator.
    // It still counts as one of the three shown, which leaves 5 - 3 = 2.
    QTest::newRow("references, five") << E::invalidAudioReferences({"", "../x.wav", "c", "d", "e"})
                                      << "プロジェクト内の音源名が不正です：、../x.wav、c ほか2件";
    QTest::newRow("files, two") << E::invalidAudioFiles({"a.wav", "b.wav"})
                                << "プロジェクト内の音源ファイルが不正です：a.wav、b.wav";
    // Thirteen names, "0" to "12", give a remainder of two digits: 13 - 3 = 10.
    QStringList thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen.append(QString::number(i));
    QTest::newRow("files, thirteen") << E::invalidAudioFiles(thirteen)
                                     << "プロジェクト内の音源ファイルが不正です：0、1、2 ほか10件";
    QTest::newRow("empty name") << E::emptyProjectName() << "プロジェクト名を入力してください";
    QTest::newRow("invalid name") << E::invalidProjectName() << "プロジェクト名に使用できない文字が含まれています";
    QTest::newRow("rename failed") << E::projectRenameFailed() << "プロジェクトファイル名を変更できませんでした";
    QTest::newRow("container") << E::invalidAudioContainer() << "プロジェクト内のAudioフォルダが不正です";
}

void ProjectPackageChecksTest::description()
{
    QFETCH(ProjectPackageError, error);
    QFETCH(QString, expected);
    QCOMPARE(error.description(), expected);
}

// A name is accepted when it is a single path component: not empty, not "." or "..", and without
// "/" in any position. Everything else counts as an ordinary character.
void ProjectPackageChecksTest::safeAudioFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");

    QTest::newRow("plain") << "a.wav" << true;
    QTest::newRow("spaces and Japanese") << " 開演ベル 1 .wav" << true;
    QTest::newRow("hidden file") << ".a.wav" << true;
    // Only one or two dots have a special meaning in a path; three dots are a normal file name.
    QTest::newRow("three dots") << "..." << true;
    // On Unix-like systems only "/" separates folders, so a backslash does not make this a path.
    QTest::newRow("backslash is a character") << "a\\b.wav" << true;
    QTest::newRow("colon is a character") << "a:b.wav" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("parent path") << "../x.wav" << false;
    QTest::newRow("sub folder") << "sub/a.wav" << false;
    QTest::newRow("absolute") << "/tmp/a.wav" << false;
    // A separator is refused even at the end, where no further component follows it.
    QTest::newRow("trailing separator") << "a.wav/" << false;
}

void ProjectPackageChecksTest::safeAudioFileName()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(ProjectPackageChecks::isSafeAudioFileName(name), safe);
}

void ProjectPackageChecksTest::storageCheck_data()
{
    // container: how "Audio" itself is made. items: "name=kind" created in it, kind one of file,
    // folder, linkOutside (symbolic link to a file outside), linkInside (symbolic link to a file
    // beside it). Referenced names without an item are missing.
    QTest::addColumn<QString>("container");
    QTest::addColumn<QStringList>("activeNames");
    QTest::addColumn<QStringList>("otherPlaylistNames");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("allowMissing");
    QTest::addColumn<QString>("expected");

    using E = ProjectPackageError;
    const QStringList ab{"a.wav", "b.wav"};
    const QStringList abFiles{"a.wav=file", "b.wav=file"};
    // The text that outcome() is expected to give when the check reports no error.
    const QString ok = "ok";

    QTest::newRow("regular files") << "folder" << ab << QStringList{"c.wav"}
                                   << QStringList{"a.wav=file", "b.wav=file", "c.wav=file"} << false << ok;
    // Both extras would be errors under a referenced name. They pass because the check looks only
    // at names that the project's cues use.
    QTest::newRow("unreferenced extras are ignored") << "folder" << ab << QStringList{}
                                                     << (abFiles + QStringList{"x=folder", "y=linkOutside"}) << false
                                                     << ok;
    // A link higher up in the path is accepted; only "Audio" itself must not be one, as the next
    // row shows.
    QTest::newRow("package under a symlinked parent") << "underSymlinkedParent" << ab << QStringList{} << abFiles
                                                      << false << ok;
    QTest::newRow("Audio is a symlink to a folder")
        << "symlinkToFolder" << ab << QStringList{} << abFiles << false << packageOutcome(E::invalidAudioContainer());
    // allowMissing is true here and the check still fails: it excuses absent audio files, not an
    // absent folder.
    QTest::newRow("Audio missing") << "missing" << ab << QStringList{} << QStringList{} << true
                                   << packageOutcome(E::invalidAudioContainer());
    QTest::newRow("Audio is a file") << "file" << ab << QStringList{} << QStringList{} << true
                                     << packageOutcome(E::invalidAudioContainer());
    QTest::newRow("symlink to a file outside") << "folder" << ab << QStringList{}
                                               << QStringList{"a.wav=file", "b.wav=linkOutside"} << false
                                               << packageOutcome(E::invalidAudioFiles({"b.wav"}));
    // A link is refused for being a link, wherever it points. Here the target is a regular file in
    // the same folder.
    QTest::newRow("symlink to a file inside") << "folder" << ab << QStringList{}
                                              << QStringList{"a.wav=linkInside", "b.wav=file"} << false
                                              << packageOutcome(E::invalidAudioFiles({"a.wav"}));
    QTest::newRow("folder under a referenced name") << "folder" << ab << QStringList{}
                                                    << QStringList{"a.wav=folder", "b.wav=file"} << false
                                                    << packageOutcome(E::invalidAudioFiles({"a.wav"}));
    // a.wav is missing and b.wav is a folder, but only b.wav is reported. Missing names come up
    // only when no referenced item is invalid.
    QTest::newRow("invalid wins over missing") << "folder" << ab << QStringList{} << QStringList{"b.wav=folder"}
                                               << false << packageOutcome(E::invalidAudioFiles({"b.wav"}));
    QTest::newRow("invalid even when missing is allowed")
        << "folder" << ab << QStringList{} << QStringList{"b.wav=linkOutside"} << true
        << packageOutcome(E::invalidAudioFiles({"b.wav"}));
    // The cues name z, m, a and the error lists a, m, z, so the report does not depend on cue
    // order. The three items also cover all invalid kinds in one error.
    QTest::newRow("invalid names sorted") << "folder" << QStringList{"z.wav", "m.wav", "a.wav"} << QStringList{}
                                          << QStringList{"z.wav=folder", "m.wav=linkInside", "a.wav=linkOutside"}
                                          << false << packageOutcome(E::invalidAudioFiles({"a.wav", "m.wav", "z.wav"}));
    // Names from both playlists go into one sorted list: a.wav comes from the second playlist,
    // m.wav and z.wav from the active one, and k.wav exists.
    QTest::newRow("only missing, sorted") << "folder" << QStringList{"z.wav", "m.wav", "k.wav"}
                                          << QStringList{"a.wav"} << QStringList{"k.wav=file"} << false
                                          << packageOutcome(E::missingAudio({"a.wav", "m.wav", "z.wav"}));
    QTest::newRow("missing in another playlist") << "folder" << ab << QStringList{"c.wav"} << abFiles << false
                                                 << packageOutcome(E::missingAudio({"c.wav"}));
    // b.wav and c.wav are both absent, one from each playlist, and the check still passes.
    QTest::newRow("missing allowed") << "folder" << ab << QStringList{"c.wav"} << QStringList{"a.wav=file"} << true
                                     << ok;
}

// Builds the tree that the row describes, runs the check, and then compares the folder listing
// with the one taken before, because the check must not change what it inspects.
void ProjectPackageChecksTest::storageCheck()
{
    QFETCH(QString, container);
    QFETCH(QStringList, activeNames);
    QFETCH(QStringList, otherPlaylistNames);
    QFETCH(QStringList, items);
    QFETCH(bool, allowMissing);
    QFETCH(QString, expected);

    // Each row gets a fresh folder, deleted with its contents when the function returns, so rows
    // cannot see each other's files.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The package sits one level down so that a link to this folder can be placed beside it,
    // outside the real path.
    const QString base = root.path() + "/real";
    // Both paths start out the same. A package under a linked parent changes only the path handed
    // to the check; a linked "Audio" changes only the place where the items are created.
    StorageSetup setup{base + "/Show.qvp/Audio", base + "/Show.qvp/Audio"};
    QVERIFY(QDir().mkpath(base + "/Show.qvp"));
    QVERIFY(QDir().mkpath(root.path() + "/outside"));
    if (container == "folder") {
        QVERIFY(QDir().mkpath(setup.realFolder));
    } else if (container == "underSymlinkedParent") {
        QVERIFY(QDir().mkpath(setup.realFolder));
        QVERIFY(QFile::link(base, root.path() + "/link"));
        setup.audioFolder = root.path() + "/link/Show.qvp/Audio";
    } else if (container == "symlinkToFolder") {
        setup.realFolder = base + "/Show.qvp/RealAudio";
        QVERIFY(QDir().mkpath(setup.realFolder));
        // QFile::link takes the existing target first and the path of the new link second.
        QVERIFY(QFile::link(setup.realFolder, setup.audioFolder));
    } else if (container == "file") {
        QVERIFY(writeBytes(setup.audioFolder, "not a folder"));
    } else {
        // Nothing is created for "missing". The comparison makes a mistyped container name fail
        // instead of passing as this case.
        QCOMPARE(container, QString("missing"));
    }

    for (const QString& item : items) {
        // "a.wav=file" splits into "a.wav", the field before the first "=", and "file", everything
        // after it. A file name in the table therefore cannot contain "=".
        const QString name = item.section('=', 0, 0);
        const QString kind = item.section('=', 1);
        const QString path = setup.realFolder + "/" + name;
        if (kind == "file") {
            QVERIFY(writeBytes(path, audioBytes(name)));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "linkOutside") {
            QVERIFY(writeBytes(root.path() + "/outside/" + name, audioBytes(name)));
            QVERIFY(QFile::link(root.path() + "/outside/" + name, path));
        } else {
            QCOMPARE(kind, QString("linkInside"));
            // The target needs a name of its own because the link takes the referenced one:
            // "a.wav=linkInside" creates ".target-a.wav" and a link "a.wav" to it.
            QVERIFY(writeBytes(setup.realFolder + "/.target-" + name, audioBytes(name)));
            QVERIFY(QFile::link(setup.realFolder + "/.target-" + name, path));
        }
    }

    QList<Cue> active;
    for (const QString& name : activeNames)
        active.append(cue(name));
    QList<Cue> other;
    for (const QString& name : otherPlaylistNames)
        other.append(cue(name));
    // The first playlist is the active one and shares its cues with the working copy, so names
    // found only in the second playlist show that the check looks beyond the active cues.
    const CuePlaylist first{makeRandomUuid(), "One", active};
    const CuePlaylist second{makeRandomUuid(), "Two", other};
    const CueProject project("Show", active, 1, 2, 2, 2, {first, second}, first.id, std::nullopt, "off",
                             ProjectWorkspaceState{}, std::nullopt);

    const QStringList before = entries(setup.realFolder);
    QCOMPARE(outcome(ProjectPackageChecks::checkAudioStorage(project, setup.audioFolder, allowMissing)), expected);
    QCOMPARE(entries(setup.realFolder), before);
}

void ProjectPackageChecksTest::repair_data()
{
    // A change that puts a value out of range, and what the repaired project holds instead; the
    // rest of the project must come through untouched.
    QTest::addColumn<ProjectChange>("damage");
    QTest::addColumn<ProjectChange>("repaired");

    // The parameter types turn each lambda into a ProjectChange before it is streamed. A lambda
    // streamed directly would have its own type, which does not match the column.
    auto row = [](const char* name, ProjectChange damage, ProjectChange repaired) {
        QTest::newRow(name) << damage << repaired;
    };
    auto none = [](CueProject&) {};

    row("valid project unchanged", none, none);
    // A finite value out of range goes to the nearest limit, here 3 to 1 and, in the next row,
    // -0.5 to 0.
    row("master 3", [](CueProject& p) { p.masterVolume = 3; }, [](CueProject& p) { p.masterVolume = 1; });
    row("master negative", [](CueProject& p) { p.masterVolume = -0.5; }, [](CueProject& p) { p.masterVolume = 0; });
    row("master NaN", [](CueProject& p) { p.masterVolume = notANumber; }, [](CueProject& p) { p.masterVolume = 1; });
    // Infinity is treated like NaN and replaced by the default, not limited: the result is 1,
    // although the nearest limit would be 0.
    row("master -infinity", [](CueProject& p) { p.masterVolume = -infinity; }, [](CueProject& p) { p.masterVolume = 1; });
    row("fade in -1", [](CueProject& p) { p.fadeInDuration = -1; }, [](CueProject& p) { p.fadeInDuration = 0; });
    row("fade out 25", [](CueProject& p) { p.fadeOutDuration = 25; }, [](CueProject& p) { p.fadeOutDuration = 20; });
    row("crossfade NaN", [](CueProject& p) { p.crossfadeDuration = notANumber; },
        [](CueProject& p) { p.crossfadeDuration = 2; });
    row("crossfade -infinity", [](CueProject& p) { p.crossfadeDuration = -infinity; },
        [](CueProject& p) { p.crossfadeDuration = 2; });
    // The sidebar width is held between 120 and 260, with 160 as the value for a number that is
    // not finite.
    row("sidebar 50", [](CueProject& p) { p.workspaceState.playlistSidebarWidth = 50; },
        [](CueProject& p) { p.workspaceState.playlistSidebarWidth = 120; });
    row("sidebar 300", [](CueProject& p) { p.workspaceState.playlistSidebarWidth = 300; },
        [](CueProject& p) { p.workspaceState.playlistSidebarWidth = 260; });
    row("sidebar NaN", [](CueProject& p) { p.workspaceState.playlistSidebarWidth = notANumber; },
        [](CueProject& p) { p.workspaceState.playlistSidebarWidth = 160; });
    // The audio list has its own range, 180 to 480, and its own default, 260. That default equals
    // the sidebar's upper limit, so the two are easy to mix up.
    row("audio list 1000", [](CueProject& p) { p.workspaceState.audioListWidth = 1000; },
        [](CueProject& p) { p.workspaceState.audioListWidth = 480; });
    row("audio list 100", [](CueProject& p) { p.workspaceState.audioListWidth = 100; },
        [](CueProject& p) { p.workspaceState.audioListWidth = 180; });
    row("audio list infinity", [](CueProject& p) { p.workspaceState.audioListWidth = infinity; },
        [](CueProject& p) { p.workspaceState.audioListWidth = 260; });
    // The comparison is case-sensitive: "ALL" is unknown although "all" is valid, and unknown
    // modes become "off".
    row("repeat ALL", [](CueProject& p) { p.repeatMode = "ALL"; }, [](CueProject& p) { p.repeatMode = "off"; });
    row("repeat empty", [](CueProject& p) { p.repeatMode = ""; }, [](CueProject& p) { p.repeatMode = "off"; });
    row("repeat one kept", [](CueProject& p) { p.repeatMode = "one"; }, [](CueProject& p) { p.repeatMode = "one"; });

    // The duration is settled before the trim, which has to fit inside it. With a duration of 0,
    // the trim from 1 to 9 shrinks to 0 and 0.
    row("cue duration negative", [](CueProject& p) { p.cues[0].duration = -5; },
        [](CueProject& p) { p.cues[0].duration = 0; p.cues[0].trimStart = 0; p.cues[0].trimEnd = 0; });
    row("cue duration NaN", [](CueProject& p) { p.cues[0].duration = notANumber; },
        [](CueProject& p) { p.cues[0].duration = 0; p.cues[0].trimStart = 0; p.cues[0].trimEnd = 0; });
    row("cue volume 40", [](CueProject& p) { p.cues[1].volume = 40; },
        [](CueProject& p) { p.cues[1].volume = maximumCueVolume; });
    row("cue volume negative", [](CueProject& p) { p.cues[1].volume = -1; },
        [](CueProject& p) { p.cues[1].volume = 0; });
    row("cue volume NaN", [](CueProject& p) { p.cues[1].volume = notANumber; }, [](CueProject& p) { p.cues[1].volume = 1; });
    row("trim start NaN", [](CueProject& p) { p.cues[0].trimStart = notANumber; },
        [](CueProject& p) { p.cues[0].trimStart = 0; });
    // The start is limited to the duration, 15 to 10. The end of 9 would then lie before the
    // start, so it is raised to 10 as well.
    row("trim start past the end", [](CueProject& p) { p.cues[0].trimStart = 15; },
        [](CueProject& p) { p.cues[0].trimStart = 10; p.cues[0].trimEnd = 10; });
    row("trim end NaN", [](CueProject& p) { p.cues[0].trimEnd = notANumber; }, [](CueProject& p) { p.cues[0].trimEnd = 10; });
    // The lower limit of the end is the trim start, not zero, so 0.5 becomes 1.
    row("trim end before start", [](CueProject& p) { p.cues[0].trimEnd = 0.5; },
        [](CueProject& p) { p.cues[0].trimEnd = 1; });
    row("trim end past the end", [](CueProject& p) { p.cues[0].trimEnd = 12; },
        [](CueProject& p) { p.cues[0].trimEnd = 10; });
    row("cue of another playlist", [](CueProject& p) { p.playlists[1].cues[0].volume = 40; },
        [](CueProject& p) { p.playlists[1].cues[0].volume = maximumCueVolume; });
    // Only the stored list is damaged here, so only that list may change; the end falls back to
    // the cue's own duration, 20.
    row("cue of the active playlist's own list", [](CueProject& p) { p.playlists[0].cues[1].trimEnd = notANumber; },
        [](CueProject& p) { p.playlists[0].cues[1].trimEnd = 20; });

    // The swap puts "Two" first. Without it the fallback to the first playlist would land on
    // "One", whose cues the working copy already holds, and replacing the working copy could not
    // be seen.
    row("active playlist matches nothing",
        [](CueProject& p) { p.activePlaylistID = makeRandomUuid(); p.playlists.swapItemsAt(0, 1); },
        [](CueProject& p) {
            p.playlists.swapItemsAt(0, 1);
            p.activePlaylistID = p.playlists[0].id;
            p.cues = p.playlists[0].cues;
            p.selectedCueID = p.cues[0].id; // b.wav is not in the new working copy
        });
    // The first playlist becomes active. Its cues equal the working copy here, so this row does
    // not show which of the two lists is kept.
    row("active playlist absent", [](CueProject& p) { p.activePlaylistID.reset(); },
        [](CueProject& p) { p.activePlaylistID = p.playlists[0].id; });
    // The active playlist is found, so the shorter working copy, b.wav alone, is valid unsaved
    // state and must not be refilled from the stored list.
    row("working copy differing from its playlist is kept", [](CueProject& p) { p.cues.removeFirst(); },
        [](CueProject& p) { p.cues.removeFirst(); });
    // Without playlists there is nothing to be active, so the ID is cleared, while the working
    // copy and the selection stay.
    row("no playlists", [](CueProject& p) { p.playlists.clear(); },
        [](CueProject& p) { p.playlists.clear(); p.activePlaylistID.reset(); });
    row("selection names a missing cue", [](CueProject& p) { p.selectedCueID = makeRandomUuid(); },
        [](CueProject& p) { p.selectedCueID = p.cues[0].id; });
    // With no first cue to fall back on, the selection is cleared. The emptied working copy stays
    // empty although its playlist still has cues.
    row("selection missing and no cues", [](CueProject& p) { p.cues.clear(); p.selectedCueID = makeRandomUuid(); },
        [](CueProject& p) { p.cues.clear(); p.selectedCueID.reset(); });
    // An absent selection is a valid state, unlike one that names an unknown cue, so no cue is
    // chosen for it.
    row("no selection stays none", [](CueProject& p) { p.selectedCueID.reset(); },
        [](CueProject& p) { p.selectedCueID.reset(); });
}

void ProjectPackageChecksTest::repair()
{
    QFETCH(ProjectChange, damage);
    QFETCH(ProjectChange, repaired);

    // The base is built once and copied. A second call of repairBase() would create new random
    // IDs, and the two projects could never be equal.
    const CueProject base = repairBase();
    CueProject damaged = base;
    damage(damaged);
    CueProject expected = base;
    repaired(expected);

    const CueProject result = ProjectPackageChecks::repair(damaged);
    // These single comparisons print both values when they fail, whereas the final check of the
    // whole project can only say that something differs. That last one is what covers the
    // remaining fields.
    QCOMPARE(result.masterVolume, expected.masterVolume);
    QCOMPARE(result.workspaceState.audioListWidth, expected.workspaceState.audioListWidth);
    QCOMPARE(result.repeatMode, expected.repeatMode);
    QCOMPARE(result.activePlaylistID, expected.activePlaylistID);
    QCOMPARE(result.selectedCueID, expected.selectedCueID);
    QVERIFY(result == expected);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ProjectPackageChecksTest)
#include "tst_project_package_checks.moc"
