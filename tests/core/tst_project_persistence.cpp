/*
 * Feeds JSON documents to ProjectPersistence::decode and project records to
 * ProjectPersistence::encode, and checks both the results and the errors. Small helpers build the
 * inputs: one wraps members in a version 2 object, one supplies a populated project, and two walk
 * a parsed document and rebuild it with one value changed. Most tests are table-driven, with a
 * _data slot filling rows that the slot of the same name fetches and runs once per row. The tests
 * share constants and helpers but no mutable state, so they don't depend on the order in which
 * they run. Decode errors come in two sorts that the tests keep apart: an incompatible format, and
 * a malformed record with a coding path and a kind.
 */
#include "ProjectPersistence.h"
#include "Uuid.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace quorvel;

using ProjectEdit = void (*)(CueProject&);
// Makes the function pointer type usable as a test data column, so a row can carry the edit to
// apply to a project.
Q_DECLARE_METATYPE(ProjectEdit)
Q_DECLARE_METATYPE(quorvel::DecodingError::Kind)

namespace {

// Both ids contain hex letters, which the case test depends on: an id made of digits alone would
// look the same in lower and upper case and prove nothing.
const QString upperID = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const QString secondID = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");

QUuid idFrom(const QString& text)
{
    // The parse result is dereferenced without a check, so callers must pass text that is a
    // well-formed UUID.
    return *parseUuidText(text);
}

// A document of version 2 with the given members after "formatVersion".
QByteArray document(const QString& members = {})
{
    // The empty case has its own template because a trailing comma, as in {"formatVersion":2,}, is
    // not valid JSON. Members must therefore come without a leading or trailing comma.
    const QString text = members.isEmpty() ? QStringLiteral(R"({"formatVersion":2})")
                                           : QStringLiteral(R"({"formatVersion":2,%1})").arg(members);
    return text.toUtf8();
}

// Gives an empty string for a success, so it can be used as the message of QVERIFY2 whatever the
// outcome, without touching the error of a result that has none.
QString failureText(const Expected<CueProject, ProjectDecodeError>& result)
{
    return result ? QString() : describe(result.error());
}

// A project that uses every field with values other than the defaults, strings that need
// escaping, and numbers without a short decimal spelling.
CueProject sampleProject()
{
    // The trim points 0.25 and 11.75 lie inside the duration of 12.5, so clamping on reading
    // leaves them as they are.
    const Cue bell(makeRandomUuid(), QStringLiteral(R"(開演ベル "1")"), QStringLiteral("bell.wav"), 12.5,
                   QStringLiteral("行1\n行2\t\\ / タブ"), QStringLiteral("#FF0000"), 0.1, true, QStringLiteral("3\u20134"),
                   0.25, 11.75);
    // Values chosen to catch lossy output: 1/3 has no finite decimal form, the emoji lies outside
    // the 16-bit range and needs a surrogate pair, and U+0001 may appear in JSON only as an
    // escape. The trim end is left unset.
    const Cue music(makeRandomUuid(), QStringLiteral("😀 客入れ"), QStringLiteral("music.mp3"), 1.0 / 3.0,
                    QStringLiteral("\u0001 control"), QStringLiteral("#00ff00"), 31.622776601683793, false,
                    Cue::defaultOutputChannels, 0, std::nullopt);
    // Covers the extremes: empty strings, a very large and a very small number, and a trim end of
    // 0.0 that lies before the trim start of 1e-7. Reading raises such an end to the start, so the
    // round trip can only compare equal if the record holds the raised value before it is encoded.
    const Cue silence(makeRandomUuid(), QString(), QString(), 1e21, QString(), QString(), 0, false, QString(), 1e-7,
                      0.0);
    const CuePlaylist first{makeRandomUuid(), CueProject::firstPlaylistName, {bell, music}};
    // Holds the same cue as the working list below, so one cue id occurs in two places of the
    // document, and once more as the selected cue.
    const CuePlaylist second{makeRandomUuid(), QStringLiteral("休憩"), {silence}};
    const ProjectWorkspaceState workspace{false, true, 123.456, 479.5, true, false, true, false, true, false};
    // The active playlist is the second one, which tells a stored choice apart from the fallback
    // to the first. The last argument leaves the shortcut overrides unset, because they are not
    // written and a value here would be lost in the round trip.
    return CueProject(QStringLiteral("公演 2024"), {silence}, 0.75, 0, 20, 3.5, {first, second}, second.id, silence.id,
                      QStringLiteral("all"), workspace, std::nullopt);
}

// A failed encoding becomes an empty array, so a caller has to check for content, or for something
// that implies it, before relying on the bytes.
QByteArray encoded(const CueProject& project)
{
    const auto result = ProjectPersistence::encode(project);
    return result ? result.value() : QByteArray();
}

// One member or array element of a parsed document: its coding path and how to reach it.
struct Position {
    QString path;
    QJsonValue value;
    // Keys are stored as strings and array indexes as ints; the type of a step tells replacedAt
    // which container to open.
    QVariantList steps;
};

// Walks the tree depth first and records a container before its contents, so objects and arrays
// become positions too, not just the scalars in them. The root itself is not recorded.
void collectPositions(const QJsonValue& node, const QString& path, const QVariantList& steps,
                      QList<Position>& positions)
{
    if (node.isObject()) {
        const QJsonObject object = node.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The first level has no leading dot. With the index form below this gives paths such
            // as playlists[1].cues[0].duration, the spelling the tests expect in
            // DecodingError::codingPath.
            const QString childPath = path.isEmpty() ? it.key() : path + QLatin1Char('.') + it.key();
            const QVariantList childSteps = steps + QVariantList{it.key()};
            positions.append({childPath, it.value(), childSteps});
            collectPositions(it.value(), childPath, childSteps, positions);
        }
    } else if (node.isArray()) {
        const QJsonArray array = node.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QString childPath = path + QStringLiteral("[%1]").arg(i);
            // The cast keeps the step a plain int instead of the wider qsizetype.
            const QVariantList childSteps = steps + QVariantList{int(i)};
            positions.append({childPath, array.at(i), childSteps});
            collectPositions(array.at(i), childPath, childSteps, positions);
        }
    }
}

// Returns a copy of the tree with one value exchanged. Qt's JSON values are copied, not
// referenced, so each container on the path has to be rebuilt and put back into its parent. For
// the steps "cues", 0, "volume" it opens the object, then the array, then the cue, and inserts the
// changed copies on the way out.
QJsonValue replacedAt(const QJsonValue& node, QVariantList steps, const QJsonValue& replacement)
{
    if (steps.isEmpty())
        return replacement;
    // The steps are taken by value, so removing the first one here leaves the caller's list intact
    // for other uses.
    const QVariant step = steps.takeFirst();
    if (step.typeId() == QMetaType::QString) {
        QJsonObject object = node.toObject();
        object.insert(step.toString(), replacedAt(object.value(step.toString()), steps, replacement));
        return object;
    }
    QJsonArray array = node.toArray();
    array.replace(step.toInt(), replacedAt(array.at(step.toInt()), steps, replacement));
    return array;
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one that has its name plus
// _data. A new table-driven test therefore needs both declarations with matching names.
class ProjectPersistenceTest : public QObject {
    Q_OBJECT

private slots:
    void minimalDocumentReadsAsDefaults_data();
    void minimalDocumentReadsAsDefaults();
    void incompatibleFormatIsRefused_data();
    void incompatibleFormatIsRefused();
    void malformedRecordFails_data();
    void malformedRecordFails();
    void everyPositionRefusesAWrongType_data();
    void everyPositionRefusesAWrongType();
    void absentOrNullCueAndWorkspaceMembersTakeDefaults_data();
    void absentOrNullCueAndWorkspaceMembersTakeDefaults();
    void documentWithoutPlaylistsIsBroughtForward_data();
    void documentWithoutPlaylistsIsBroughtForward();
    void activePlaylistID_data();
    void activePlaylistID();
    void trimPointsAreClampedOnReading_data();
    void trimPointsAreClampedOnReading();
    void uuidsAreReadInEitherCaseAndWrittenUpperCase();
    void writtenDocumentHasEveryKeySorted();
    void absentOptionalsAndOverridesAreNotWritten();
    void nonFiniteNumberFailsWithoutBytes_data();
    void nonFiniteNumberFailsWithoutBytes();
    void roundTripThroughFileAndIndependentReader();
    void badInputEndsInAnError_data();
    void badInputEndsInAnError();
    void everyTruncationEndsInAnError();
};

void ProjectPersistenceTest::minimalDocumentReadsAsDefaults_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("only the version") << document();
    QTest::newRow("version spelled 2.0") << QByteArray(R"({"formatVersion": 2.0})");
    // An explicit null has to count as absent for the top-level members other than the version,
    // whose null is refused in the incompatible format test.
    QTest::newRow("every member null") << document(QStringLiteral(
        R"("name":null,"cues":null,"masterVolume":null,"crossfadeDuration":null,"fadeInDuration":null,)"
        R"("fadeOutDuration":null,"playlists":null,"activePlaylistID":null,"selectedCueID":null,)"
        R"("repeatMode":null,"workspaceState":null,"shortcutOverrides":null)"));
    // The override table here is well-formed, yet the test expects shortcutOverrides to stay
    // unset: the member is ignored on reading just like an unknown one.
    QTest::newRow("unknown members and overrides") << document(QStringLiteral(
        R"("futureFeature":{"nested":[1,"x",null]},)"
        R"("shortcutOverrides":{"togglePlayback":{"keyCode":49,"key":"Space","modifiers":[]}})"));
}

void ProjectPersistenceTest::minimalDocumentReadsAsDefaults()
{
    QFETCH(QByteArray, json);
    const auto result = ProjectPersistence::decode(json);
    QVERIFY2(result, qPrintable(failureText(result)));
    const CueProject& project = result.value();
    QCOMPARE(project.formatVersion, 2);
    QCOMPARE(project.name, QStringLiteral("名称未設定のプロジェクト"));
    QVERIFY(project.cues.isEmpty());
    QCOMPARE(project.masterVolume, 1.0);
    QCOMPARE(project.crossfadeDuration, 2.0);
    QCOMPARE(project.fadeInDuration, 2.0);
    QCOMPARE(project.fadeOutDuration, 2.0);
    QCOMPARE(project.repeatMode, QStringLiteral("off"));
    QVERIFY(project.workspaceState == ProjectWorkspaceState{});
    // Even an empty document yields one playlist. It has a freshly made id, so the test can only
    // require that the id is not null and that the active id points to it.
    QCOMPARE(project.playlists.size(), 1);
    QCOMPARE(project.playlists.first().name, QStringLiteral("プレイリスト 1"));
    QVERIFY(project.playlists.first().cues.isEmpty());
    QVERIFY(!project.playlists.first().id.isNull());
    QCOMPARE(project.activePlaylistID, std::optional<QUuid>(project.playlists.first().id));
    QVERIFY(!project.selectedCueID);
    QVERIFY(!project.shortcutOverrides);
}

// These rows must be refused as a whole before any member is looked at. A missing, null or wrongly
// typed version counts as a foreign format, not as a malformed record, and so does a top-level
// array, even one that holds a valid object.
void ProjectPersistenceTest::incompatibleFormatIsRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("version 1") << QByteArray(R"({"formatVersion":1})");
    QTest::newRow("version 3") << QByteArray(R"({"formatVersion":3,"name":"x"})");
    QTest::newRow("version as string") << QByteArray(R"({"formatVersion":"2"})");
    // A fractional version must not be truncated to 2, while 2.0 is accepted in the defaults test
    // because JSON has a single number type.
    QTest::newRow("version 2.5") << QByteArray(R"({"formatVersion":2.5})");
    QTest::newRow("version null") << QByteArray(R"({"formatVersion":null})");
    QTest::newRow("version true") << QByteArray(R"({"formatVersion":true})");
    QTest::newRow("version missing") << QByteArray(R"({"name":"x","cues":[]})");
    QTest::newRow("top-level array") << QByteArray(R"([{"formatVersion":2}])");
}

void ProjectPersistenceTest::incompatibleFormatIsRefused()
{
    QFETCH(QByteArray, json);
    const auto result = ProjectPersistence::decode(json);
    QVERIFY(!result);
    // The error must be the format alternative of the variant; a DecodingError would also make the
    // result false but would give the user a different message.
    QVERIFY(std::holds_alternative<ProjectPersistenceError>(result.error()));
    QCOMPARE(describe(result.error()),
             QStringLiteral("このプロジェクトはQuorvel Playerのバージョン2形式ではありません。元のファイルには変更を加えていません。"));
}

// Each row breaks one thing and names the path and kind to expect. A required member that is
// missing gives keyNotFound, a null where a value is required gives valueNotFound, another JSON
// type gives typeMismatch, and a string that is not a valid UUID gives dataCorrupted.
void ProjectPersistenceTest::malformedRecordFails_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("path");
    QTest::addColumn<DecodingError::Kind>("kind");
    using Kind = DecodingError::Kind;
    const QString playlist = QStringLiteral(R"("playlists":[{%1}])");
    // Expanded here, before it goes into the playlist template, so that the template's own %1 is
    // the only marker left to fill.
    const QString id = QStringLiteral(R"("id":"%1")").arg(upperID);

    QTest::newRow("playlist without name")
        << document(playlist.arg(id + QStringLiteral(R"(,"cues":[])"))) << "playlists[0].name" << Kind::keyNotFound;
    QTest::newRow("playlist without id")
        << document(playlist.arg(QStringLiteral(R"("name":"A","cues":[])"))) << "playlists[0].id" << Kind::keyNotFound;
    QTest::newRow("playlist without cues")
        << document(playlist.arg(id + QStringLiteral(R"(,"name":"A")"))) << "playlists[0].cues" << Kind::keyNotFound;
    QTest::newRow("playlist id null")
        << document(playlist.arg(QStringLiteral(R"("id":null,"name":"A","cues":[])"))) << "playlists[0].id"
        << Kind::valueNotFound;
    QTest::newRow("playlist cues null")
        << document(playlist.arg(id + QStringLiteral(R"(,"name":"A","cues":null)"))) << "playlists[0].cues"
        << Kind::valueNotFound;
    QTest::newRow("playlist element null") << document(R"("playlists":[null])") << "playlists[0]"
                                           << Kind::valueNotFound;
    // The empty object before the null is a valid cue made of defaults, so the error has to point
    // at index 1 and not at the array or its first element.
    QTest::newRow("cue element null") << document(R"("cues":[{},null])") << "cues[1]" << Kind::valueNotFound;
    // The first playlist is valid, which shows that the path carries the index at both levels of
    // nesting.
    QTest::newRow("cue in second playlist")
        << document(QStringLiteral(R"("playlists":[{%1,"name":"A","cues":[]},)"
                                   R"({"id":"%2","name":"B","cues":[{"duration":"5"}]}])")
                        .arg(id, secondID))
        << "playlists[1].cues[0].duration" << Kind::typeMismatch;
    QTest::newRow("cue volume loud") << document(R"("cues":[{"volume":"loud"}])") << "cues[0].volume"
                                     << Kind::typeMismatch;
    // Numbers and booleans are not interchangeable: 1 is no boolean here, and true is no width in
    // the workspace row below.
    QTest::newRow("cue volumeLocked as 1") << document(R"("cues":[{"volumeLocked":1}])")
                                           << "cues[0].volumeLocked" << Kind::typeMismatch;
    QTest::newRow("workspace flag as string") << document(R"("workspaceState":{"showInspector":"true"})")
                                              << "workspaceState.showInspector" << Kind::typeMismatch;
    QTest::newRow("workspace width as bool") << document(R"("workspaceState":{"audioListWidth":true})")
                                             << "workspaceState.audioListWidth" << Kind::typeMismatch;
    QTest::newRow("top-level number as string") << document(R"("masterVolume":"1")") << "masterVolume"
                                                << Kind::typeMismatch;
    QTest::newRow("active id not a UUID") << document(R"("activePlaylistID":"not-a-uuid")")
                                          << "activePlaylistID" << Kind::dataCorrupted;
    // QUuid's own parser accepts text in braces, so this row pins the stricter rule that ids in a
    // project are written without them.
    QTest::newRow("selected id with braces") << document(QStringLiteral(R"("selectedCueID":"{%1}")").arg(upperID))
                                             << "selectedCueID" << Kind::dataCorrupted;
    // Works on a copy, because replace changes the string in place and the shared constant must
    // stay valid for the other rows. Only the first character becomes G; length and hyphens stay
    // right.
    QTest::newRow("cue id with a non-hex digit")
        << document(QStringLiteral(R"("cues":[{"id":"%1"}])").arg(QString(upperID).replace(0, 1, QLatin1Char('G'))))
        << "cues[0].id" << Kind::dataCorrupted;
    QTest::newRow("playlist id one digit short")
        << document(playlist.arg(QStringLiteral(R"("id":"%1","name":"A","cues":[])").arg(upperID.chopped(1))))
        << "playlists[0].id" << Kind::dataCorrupted;
}

void ProjectPersistenceTest::malformedRecordFails()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, path);
    QFETCH(DecodingError::Kind, kind);
    const auto result = ProjectPersistence::decode(json);
    QVERIFY(!result);
    QVERIFY2(std::holds_alternative<DecodingError>(result.error()), qPrintable(describe(result.error())));
    const auto& error = std::get<DecodingError>(result.error());
    QCOMPARE(error.codingPath, path);
    QCOMPARE(error.kind, kind);
    // The text shown to the user must name the position as well, not only the structured field.
    QVERIFY(describe(result.error()).contains(path));
}

// Every member and element of a full document, replaced by a value of another JSON type, must
// make the whole document unreadable, and the error must name that position.
void ProjectPersistenceTest::everyPositionRefusesAWrongType_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("path");
    const QJsonDocument sample = QJsonDocument::fromJson(encoded(sampleProject()));
    QList<Position> positions;
    collectPositions(sample.object(), QString(), {}, positions);
    // Guards against an empty table: if encoding failed, no positions would be found and the test
    // would have nothing to refuse. The sample gives 78: 12 top-level members, 10 for the
    // workspace, 12 for the working cue and 44 for the playlists with their three cues.
    QVERIFY(positions.size() > 60);
    for (const Position& position : positions) {
        if (position.path == QLatin1String("formatVersion"))
            continue; // refused earlier, as an incompatible format
        // A string becomes a number; numbers, booleans, objects and arrays become a string. The
        // replacement thus always differs in type from the original, and UUID strings fail as
        // typeMismatch before their text matters.
        const QJsonValue wrong = position.value.isString() ? QJsonValue(17) : QJsonValue(QStringLiteral("text"));
        const QJsonValue changed = replacedAt(sample.object(), position.steps, wrong);
        QTest::newRow(qPrintable(position.path)) << QJsonDocument(changed.toObject()).toJson() << position.path;
    }
}

void ProjectPersistenceTest::everyPositionRefusesAWrongType()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, path);
    const auto result = ProjectPersistence::decode(json);
    QVERIFY(!result);
    QVERIFY2(std::holds_alternative<DecodingError>(result.error()), qPrintable(describe(result.error())));
    const auto& error = std::get<DecodingError>(result.error());
    QCOMPARE(error.codingPath, path);
    QCOMPARE(error.kind, DecodingError::Kind::typeMismatch);
}

// In contrast to the playlist members, which are required, the members of a cue and of the
// workspace may be missing or null. The playlist is spelled out in full so that the only gaps are
// in the cue and the workspace.
void ProjectPersistenceTest::absentOrNullCueAndWorkspaceMembersTakeDefaults_data()
{
    QTest::addColumn<QByteArray>("json");
    const QString cues = QStringLiteral(R"("playlists":[{"id":"%1","name":"P","cues":[%2]}],"workspaceState":{%3})");
    QTest::newRow("absent") << document(cues.arg(upperID, QStringLiteral("{}"), QString()));
    QTest::newRow("null") << document(cues.arg(
        upperID,
        QStringLiteral(R"({"colorHex":null,"duration":null,"fileName":null,"id":null,"name":null,"notes":null,)"
                       R"("outputChannels":null,"trimEnd":null,"trimStart":null,"volume":null,"volumeLocked":null})"),
        QStringLiteral(R"("audioListWidth":null,"crossfadeLocked":null,"fadeInLocked":null,"fadeOutLocked":null,)"
                       R"("masterLocked":null,"outputDeviceLocked":null,"playlistSidebarWidth":null,)"
                       R"("repeatLocked":null,"showInspector":null,"showPlaylistSidebar":null)")));
}

void ProjectPersistenceTest::absentOrNullCueAndWorkspaceMembersTakeDefaults()
{
    QFETCH(QByteArray, json);
    const auto result = ProjectPersistence::decode(json);
    QVERIFY2(result, qPrintable(failureText(result)));
    const CueProject& project = result.value();
    QVERIFY(project.workspaceState == ProjectWorkspaceState{});
    QCOMPARE(project.playlists.size(), 1);
    QCOMPARE(project.playlists.first().id, idFrom(upperID));
    QCOMPARE(project.playlists.first().cues.size(), 1);
    const Cue& cue = project.playlists.first().cues.first();
    QVERIFY(!cue.id.isNull());
    // The id is generated on reading and can't be known beforehand, so it is taken from the result
    // and the comparison covers the remaining fields. The trim end is 0 because an absent end
    // falls back to the duration, which is 0 here.
    const Cue expected(cue.id, QStringLiteral("名称未設定の音源"), QString(), 0, QString(), QStringLiteral("#4A90E2"), 1.0,
                       false, QStringLiteral("1\u20132"), 0, 0.0);
    QVERIFY(cue == expected);
}

// An empty playlist array must behave like a missing one: in both cases the top-level cues are
// gathered into a new playlist.
void ProjectPersistenceTest::documentWithoutPlaylistsIsBroughtForward_data()
{
    QTest::addColumn<QByteArray>("json");
    const QString members = QStringLiteral(
        R"("activePlaylistID":"%1","cues":[{"id":"%2","name":"A","duration":3},{"name":"B"}])");
    QTest::newRow("no playlists member") << document(members.arg(upperID, secondID));
    QTest::newRow("empty playlists") << document(members.arg(upperID, secondID) + QStringLiteral(R"(,"playlists":[])"));
}

void ProjectPersistenceTest::documentWithoutPlaylistsIsBroughtForward()
{
    QFETCH(QByteArray, json);
    const auto first = ProjectPersistence::decode(json);
    // A second reading of the same bytes, needed to show below that generated ids differ between
    // readings.
    const auto second = ProjectPersistence::decode(json);
    QVERIFY2(first && second, qPrintable(failureText(first)));
    const CueProject& project = first.value();
    QCOMPARE(project.cues.size(), 2);
    QCOMPARE(project.cues.at(0).id, idFrom(secondID));
    QCOMPARE(project.cues.at(1).name, QStringLiteral("B"));
    QCOMPARE(project.playlists.size(), 1);
    QCOMPARE(project.playlists.first().name, QStringLiteral("プレイリスト 1"));
    QVERIFY(project.playlists.first().cues == project.cues);
    QCOMPARE(project.activePlaylistID, std::optional<QUuid>(project.playlists.first().id));
    // The id in the document refers to no playlist, since the only one has just been created, so
    // it must give way to the new playlist's id. When a document does have playlists, an unknown
    // active id is kept instead; see activePlaylistID.
    QVERIFY(project.activePlaylistID != idFrom(upperID));
    // A cue without an id gets a new one on every reading, and so does the new playlist.
    QVERIFY(!project.cues.at(1).id.isNull());
    QVERIFY(project.cues.at(1).id != second.value().cues.at(1).id);
    QVERIFY(project.playlists.first().id != second.value().playlists.first().id);
}

void ProjectPersistenceTest::activePlaylistID_data()
{
    QTest::addColumn<QString>("activeMember");
    // The member text brings its own leading comma, so that an empty string leaves the document
    // valid when it is appended after the playlists.
    QTest::addColumn<QString>("expected");
    const QString unknownID = QStringLiteral("11111111-2222-4333-8444-555555555555");
    QTest::newRow("absent: the first playlist") << QString() << upperID;
    QTest::newRow("the second playlist") << QStringLiteral(R"(,"activePlaylistID":"%1")").arg(secondID) << secondID;
    QTest::newRow("unknown id kept") << QStringLiteral(R"(,"activePlaylistID":"%1")").arg(unknownID) << unknownID;
}

void ProjectPersistenceTest::activePlaylistID()
{
    QFETCH(QString, activeMember);
    QFETCH(QString, expected);
    // The three values are filled in by one call to arg, which doesn't search the inserted text
    // for further markers.
    const QByteArray json = document(QStringLiteral(R"("playlists":[{"id":"%1","name":"A","cues":[]},)"
                                                    R"({"id":"%2","name":"B","cues":[]}]%3)")
                                         .arg(upperID, secondID, activeMember));
    const auto result = ProjectPersistence::decode(json);
    QVERIFY2(result, qPrintable(failureText(result)));
    QCOMPARE(result->playlists.size(), 2);
    QCOMPARE(result->activePlaylistID, std::optional<QUuid>(idFrom(expected)));
}

// The rows follow one rule: the start is held between 0 and the duration, and the end between that
// start and the duration, with a negative duration counting as 0 for the limits. For duration 5,
// start 7 and end 9, the start drops to 5 and the end can then only be 5.
void ProjectPersistenceTest::trimPointsAreClampedOnReading_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("trimStart");
    QTest::addColumn<double>("trimEnd");
    QTest::newRow("end beyond the file") << R"("duration":5,"trimEnd":9)" << 5.0 << 0.0 << 5.0;
    QTest::newRow("start beyond the file") << R"("duration":5,"trimStart":7,"trimEnd":9)" << 5.0 << 5.0 << 5.0;
    QTest::newRow("end absent") << R"("duration":8)" << 8.0 << 0.0 << 8.0;
    QTest::newRow("end null") << R"("duration":8,"trimEnd":null)" << 8.0 << 0.0 << 8.0;
    QTest::newRow("negative start") << R"("duration":8,"trimStart":-2,"trimEnd":3)" << 8.0 << 0.0 << 3.0;
    // An explicit end of 0 is not treated as absent: it is raised to the start, 2, whereas a
    // missing end would give 8.
    QTest::newRow("end 0 after start") << R"("duration":8,"trimStart":2,"trimEnd":0)" << 8.0 << 2.0 << 2.0;
    // Only the trim points are corrected; the duration itself is passed on unchanged.
    QTest::newRow("negative duration kept") << R"("duration":-1,"trimStart":1,"trimEnd":1)" << -1.0 << 0.0 << 0.0;
    QTest::newRow("inside the file") << R"("duration":8,"trimStart":2.5,"trimEnd":6.25)" << 8.0 << 2.5 << 6.25;
}

void ProjectPersistenceTest::trimPointsAreClampedOnReading()
{
    QFETCH(QString, members);
    QFETCH(double, duration);
    QFETCH(double, trimStart);
    QFETCH(double, trimEnd);
    const auto result = ProjectPersistence::decode(document(QStringLiteral(R"("cues":[{%1}])").arg(members)));
    QVERIFY2(result, qPrintable(failureText(result)));
    const Cue& cue = result->cues.first();
    QCOMPARE(cue.duration, duration);
    QCOMPARE(cue.trimStart, trimStart);
    QCOMPARE(cue.trimEnd, trimEnd);
}

void ProjectPersistenceTest::uuidsAreReadInEitherCaseAndWrittenUpperCase()
{
    const QString lower = upperID.toLower();
    const QString secondLower = secondID.toLower();
    const QByteArray json = document(
        QStringLiteral(R"("activePlaylistID":"%1","selectedCueID":"%2","cues":[{"id":"%2"}],)"
                       R"("playlists":[{"id":"%1","name":"A","cues":[{"id":"%2"}]}])")
            .arg(lower, secondLower));
    const auto result = ProjectPersistence::decode(json);
    QVERIFY2(result, qPrintable(failureText(result)));
    QCOMPARE(result->activePlaylistID, std::optional<QUuid>(idFrom(upperID)));
    QCOMPARE(result->selectedCueID, std::optional<QUuid>(idFrom(secondID)));
    QCOMPARE(result->playlists.first().id, idFrom(upperID));
    QCOMPARE(result->playlists.first().cues.first().id, idFrom(secondID));

    const QString written = QString::fromUtf8(encoded(result.value()));
    QVERIFY(!written.isEmpty());
    // The search is case-sensitive, so this fails if any id was stored as the text that was read
    // instead of being spelled anew.
    QVERIFY(!written.contains(lower));
    QVERIFY(!written.contains(secondLower));
    QCOMPARE(written.count(upperID), 2);  // activePlaylistID, the playlist's id
    QCOMPARE(written.count(secondID), 3); // selectedCueID, the working cue and the playlist's cue
}

void ProjectPersistenceTest::writtenDocumentHasEveryKeySorted()
{
    CueProject project = sampleProject();
    project.formatVersion = 7; // the document is version 2 whatever the record says
    const QByteArray bytes = encoded(project);
    QVERIFY(!bytes.isEmpty());
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();

    const QStringList cueKeys{"colorHex", "duration", "fileName", "id", "name", "notes", "outputChannels", "trimEnd",
                              "trimStart", "volume", "volumeLocked"};
    // QJsonObject keeps its keys sorted by itself, so this shows which keys exist but not their
    // order in the bytes. The order is checked on the text further down, and by the independent
    // reader in the round trip test.
    QCOMPARE(root.keys(), (QStringList{"activePlaylistID", "crossfadeDuration", "cues", "fadeInDuration",
                                       "fadeOutDuration", "formatVersion", "masterVolume", "name", "playlists",
                                       "repeatMode", "selectedCueID", "workspaceState"}));
    QCOMPARE(root.value("formatVersion").toDouble(), 2.0);
    QCOMPARE(root.value("cues").toArray().first().toObject().keys(), cueKeys);
    const QJsonArray playlists = root.value("playlists").toArray();
    QCOMPARE(playlists.size(), 2);
    for (const QJsonValue& playlist : playlists) {
        QCOMPARE(playlist.toObject().keys(), (QStringList{"cues", "id", "name"}));
        for (const QJsonValue& cue : playlist.toObject().value("cues").toArray())
            QCOMPARE(cue.toObject().keys(), cueKeys);
    }
    QCOMPARE(root.value("workspaceState").toObject().keys(),
             (QStringList{"audioListWidth", "crossfadeLocked", "fadeInLocked", "fadeOutLocked", "masterLocked",
                          "outputDeviceLocked", "playlistSidebarWidth", "repeatLocked", "showInspector",
                          "showPlaylistSidebar"}));
    QCOMPARE(root.value("selectedCueID").toString(), uuidText(*project.selectedCueID));
    QCOMPARE(root.value("activePlaylistID").toString(), uuidText(*project.activePlaylistID));

    // The bytes themselves: every member on a line of its own, keys in order, integral numbers
    // without a fractional part, UUIDs in upper case.
    const QString text = QString::fromUtf8(bytes);
    QVERIFY(text.contains(QStringLiteral("\n    \"formatVersion\": 2,\n")));
    // The key comparison above has already shown that both members are present; without it, a
    // missing first key would give -1 and pass.
    QVERIFY(text.indexOf(QStringLiteral(R"("activePlaylistID")"))
            < text.indexOf(QStringLiteral(R"("workspaceState")")));
    // The opening quote belongs to the pattern, so "id" matches only as a whole key and not as the
    // end of a longer one. The single space after the colon is part of the expected layout.
    const QRegularExpression uuidMember(QStringLiteral("\"(?:id|activePlaylistID|selectedCueID)\": \"([^\"]*)\""));
    int uuidCount = 0;
    for (const auto& match : uuidMember.globalMatch(text)) {
        QVERIFY(parseUuidText(match.captured(1)));
        QCOMPARE(match.captured(1), match.captured(1).toUpper());
        ++uuidCount;
    }
    // The active and selected ids, the working cue, the three cues in playlists and the two
    // playlists: 8 in all. A fixed count keeps the loop from passing because nothing matched.
    QCOMPARE(uuidCount, 2 + 1 + 3 + 2);
}

void ProjectPersistenceTest::absentOptionalsAndOverridesAreNotWritten()
{
    CueProject project = CueProject::makeNew(QStringLiteral("新規"));
    // Cleared by hand so that the project has no active playlist, whatever makeNew sets.
    project.activePlaylistID.reset();
    KeyboardShortcutDefinition space;
    space.keyCode = 49;
    space.key = QStringLiteral("Space");
    project.shortcutOverrides = KeyboardShortcutBindingTable{{QStringLiteral("togglePlayback"), space}};

    const QByteArray bytes = encoded(project);
    QVERIFY(!bytes.isEmpty());
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    QVERIFY(!root.contains("selectedCueID"));
    QVERIFY(!root.contains("activePlaylistID"));
    QVERIFY(!bytes.contains("shortcutOverrides"));
    // Absent optionals have to be left out altogether, not written as null.
    QVERIFY(!bytes.contains("null"));
    // The 12 members of a full document less the selected cue and the active playlist.
    QCOMPARE(root.size(), 10);
}

// JSON has no spelling for NaN or infinity, so encoding must fail and name the field instead of
// writing a substitute. The indexes follow sampleProject: the first playlist holds two cues, the
// second and the working list one each.
void ProjectPersistenceTest::nonFiniteNumberFailsWithoutBytes_data()
{
    QTest::addColumn<ProjectEdit>("edit");
    QTest::addColumn<QString>("path");
    // Being constexpr, these can be used in the lambdas without a capture. A capture would stop
    // the lambdas from converting to the plain function pointer that ProjectEdit is.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("master") << ProjectEdit([](CueProject& p) { p.masterVolume = nan; }) << "masterVolume";
    QTest::newRow("crossfade") << ProjectEdit([](CueProject& p) { p.crossfadeDuration = inf; }) << "crossfadeDuration";
    QTest::newRow("fade-in") << ProjectEdit([](CueProject& p) { p.fadeInDuration = nan; }) << "fadeInDuration";
    QTest::newRow("fade-out") << ProjectEdit([](CueProject& p) { p.fadeOutDuration = -inf; }) << "fadeOutDuration";
    QTest::newRow("working cue volume") << ProjectEdit([](CueProject& p) { p.cues[0].volume = inf; })
                                        << "cues[0].volume";
    QTest::newRow("playlist cue duration") << ProjectEdit([](CueProject& p) { p.playlists[1].cues[0].duration = nan; })
                                           << "playlists[1].cues[0].duration";
    QTest::newRow("playlist cue trimStart")
        << ProjectEdit([](CueProject& p) { p.playlists[0].cues[1].trimStart = -inf; }) << "playlists[0].cues[1].trimStart";
    QTest::newRow("playlist cue trimEnd") << ProjectEdit([](CueProject& p) { p.playlists[0].cues[0].trimEnd = nan; })
                                          << "playlists[0].cues[0].trimEnd";
    QTest::newRow("sidebar width") << ProjectEdit([](CueProject& p) { p.workspaceState.playlistSidebarWidth = nan; })
                                   << "workspaceState.playlistSidebarWidth";
    QTest::newRow("list width") << ProjectEdit([](CueProject& p) { p.workspaceState.audioListWidth = inf; })
                                << "workspaceState.audioListWidth";
}

void ProjectPersistenceTest::nonFiniteNumberFailsWithoutBytes()
{
    QFETCH(ProjectEdit, edit);
    QFETCH(QString, path);
    CueProject project = sampleProject();
    // The edit assigns to the fields of a finished record, so the bad value reaches the encoder
    // without passing through a constructor.
    edit(project);
    const auto result = ProjectPersistence::encode(project);
    QVERIFY(!result);
    QCOMPARE(result.error().codingPath, path);
    QVERIFY(result.error().description().contains(path));
}

// The written file is read back by this reader and by an independent JSON reader, which also
// checks that the keys of every object are sorted; what that reader writes back in its own
// spelling (every non-ASCII character escaped) must read as the same project.
void ProjectPersistenceTest::roundTripThroughFileAndIndependentReader()
{
    const CueProject project = sampleProject();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Project.json"));
    {
        const auto bytes = ProjectPersistence::encode(project);
        QVERIFY2(bytes, qPrintable(bytes ? QString() : bytes.error().description()));
        // The inner scope destroys this file object at its end, which flushes and closes it before
        // the same path is opened for reading.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes.value()), bytes.value().size());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    const auto reread = ProjectPersistence::decode(stored);
    QVERIFY2(reread, qPrintable(failureText(reread)));
    QVERIFY(reread.value() == project);
    // Writing what was read must give the same bytes, so saving an unchanged project doesn't alter
    // its file.
    QCOMPARE(encoded(reread.value()), stored);

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Skipping comes only after the checks above have run, so a machine without Python still tests
    // this program's own round trip.
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    // The hook receives the pairs of an object in file order, before they become a dict, which is
    // the point where the order of the keys can still be seen. Unsorted keys end the script with a
    // message and a non-zero exit code.
    const QString script = QStringLiteral(
        "import json, sys\n"
        "def pairs(items):\n"
        "    keys = [k for k, _ in items]\n"
        "    if keys != sorted(keys):\n"
        "        sys.exit('keys not sorted: %r' % keys)\n"
        "    return dict(items)\n"
        "with open(sys.argv[1], encoding='utf-8') as f:\n"
        "    data = json.load(f, object_pairs_hook=pairs)\n"
        "sys.stdout.write(json.dumps(data, ensure_ascii=True))\n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, path});
    // Also false when the process could not be started or is still running after 30 seconds.
    QVERIFY(process.waitForFinished(30000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    const QByteArray rewritten = process.readAllStandardOutput();
    QVERIFY(rewritten.contains("\\u"));
    const auto fromPython = ProjectPersistence::decode(rewritten);
    QVERIFY2(fromPython, qPrintable(failureText(fromPython)));
    QVERIFY(fromPython.value() == project);
}

void ProjectPersistenceTest::badInputEndsInAnError_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("whitespace") << QByteArray(" \n\t ");
    QTest::newRow("NUL bytes") << QByteArray(16, '\0');
    QTest::newRow("truncated string") << QByteArray(R"({"formatVersion":2,"name":"ab)");
    // The nesting must be answered with an error and not exhaust the stack of a recursive parser.
    QTest::newRow("100000 arrays deep") << QByteArray(100000, '[');
    QTest::newRow("100000 objects deep") << QByteArray(R"({"a":)").repeated(100000);
    // The brackets are balanced, so the depth of 5000 is the only thing wrong here, and it must be
    // refused even though the value of an unknown key is otherwise ignored.
    QTest::newRow("deep nesting under an unknown key")
        << QByteArray(R"({"formatVersion":2,"x":)") + QByteArray(5000, '[') + QByteArray(5000, ']') + "}";
    QTest::newRow("invalid UTF-8 in a string") << QByteArray("{\"formatVersion\":2,\"name\":\"\xff\xfe\"}");
    // The bytes C0 AF are a two-byte spelling of the slash, which UTF-8 forbids. The key is
    // unknown, so this shows that the text is validated even where the member isn't used.
    QTest::newRow("overlong UTF-8 in a key") << QByteArray("{\"formatVersion\":2,\"\xc0\xaf\":1}");
    QTest::newRow("invalid UTF-8 alone") << QByteArray("\xff\xfe\xfd");
    // The syntax is valid, but 1e400 is beyond the largest double, about 1.8e308. It must not turn
    // into infinity or a default; the same goes for the negative value and the 400 digits below.
    QTest::newRow("huge master") << QByteArray(R"({"formatVersion":2,"masterVolume":1e400})");
    QTest::newRow("huge negative duration") << QByteArray(R"({"formatVersion":2,"cues":[{"duration":-1e400}]})");
    QTest::newRow("400-digit integer")
        << QByteArray(R"({"formatVersion":2,"fadeInDuration":)") + QByteArray(400, '9') + "}";
    QTest::newRow("huge version") << QByteArray(R"({"formatVersion":1e400})");
    QTest::newRow("top-level number") << QByteArray("2");
    QTest::newRow("top-level null") << QByteArray("null");
    QTest::newRow("garbage after the object") << QByteArray(R"({"formatVersion":2} x)");
    QTest::newRow("cues of wrong shape") << QByteArray(R"({"formatVersion":2,"cues":[[[]]],"playlists":[[]]})");
}

void ProjectPersistenceTest::badInputEndsInAnError()
{
    QFETCH(QByteArray, json);
    const auto result = ProjectPersistence::decode(json);
    QVERIFY(!result);
    // The rows fail at different stages, from parsing to the shape of a record, so the test asks
    // only for an error with a readable text and not for a particular kind.
    QVERIFY(!describe(result.error()).isEmpty());
}

void ProjectPersistenceTest::everyTruncationEndsInAnError()
{
    const QByteArray bytes = encoded(sampleProject());
    // Position of the brace that closes the root object. The document is complete once this byte
    // is included, and what follows can only be whitespace, so the loop stops at the prefix that
    // ends just before it.
    const qsizetype end = bytes.lastIndexOf('}');
    // An empty encoding would give -1 here and leave the loop without a single pass.
    QVERIFY(end > 0);
    // Goes byte by byte, so cuts also fall inside multi-byte characters, escapes and numbers.
    // Length 0 is the empty document.
    for (qsizetype length = 0; length <= end; ++length) {
        const auto result = ProjectPersistence::decode(bytes.left(length));
        QVERIFY2(!result, qPrintable(QStringLiteral("a prefix of %1 bytes was read").arg(length)));
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the meta-object code, which a Q_OBJECT class defined in a .cpp file needs in the same
// translation unit.
QTEST_GUILESS_MAIN(ProjectPersistenceTest)
#include "tst_project_persistence.moc"
