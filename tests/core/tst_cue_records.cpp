/*
 * Checks the value types of a show, cues, playlists and projects, and the two text helpers for
 * timecodes and hex colours. The cue tests follow a trim range from constructor arguments or
 * directly assigned fields to the normalized range, the effective duration and the trim flag. The
 * project tests cover the playlist that is created when none is given, the choice of the active
 * one and equality field by field. The tables for the formatter and the colour parser concentrate
 * on limits: negative, non-finite and huge times, and text that is not plain hexadecimal.
 */
#include "CueProject.h"
#include "HexColor.h"
#include "TimecodeFormatter.h"
#include "Uuid.h"

#include <QtTest>

#include <functional>
#include <limits>

using namespace quorvel;

namespace {

// Each call draws a new random id, so two cues made from the same arguments still have different
// ids. Tests that need equal cues must copy one.
Cue makeCue(const QString& name, double duration, double trimStart = 0, std::optional<double> trimEnd = std::nullopt)
{
    return Cue(makeRandomUuid(), name, name + ".wav", duration, QString(), Cue::defaultColorHex, 1.0, false,
               Cue::defaultOutputChannels, trimStart, trimEnd);
}

// Fixes the settings that the tests do not vary, such as full master volume and fade times of 2 s.
// What remains open are the cues, the playlists and the active id, which the constructor
// reconciles.
CueProject makeProject(QList<Cue> cues, QList<CuePlaylist> playlists, std::optional<QUuid> activePlaylistID)
{
    return CueProject(QStringLiteral("Show"), std::move(cues), 1.0, 2.0, 2.0, 2.0, std::move(playlists),
                      activePlaylistID, std::nullopt, QStringLiteral("off"), ProjectWorkspaceState{}, std::nullopt);
}

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data: that one fills a table, and
// the test runs once for each row. Both must use the same column names and types.
class TestCueRecords : public QObject {
    Q_OBJECT

private slots:
    void cueConstructorClampsTrim_data();
    void cueConstructorClampsTrim();
    void derivedValuesOfStoredFields_data();
    void derivedValuesOfStoredFields();
    void projectWithoutPlaylistsGetsFirstPlaylist();
    void projectKeepsGivenActivePlaylist();
    void projectWithoutActivePlaylistUsesFirst();
    void projectEqualityCoversEveryField();
    void timecodeString_data();
    void timecodeString();
    void timecodeHms_data();
    void timecodeHms();
    void rgbFromHex_data();
    void rgbFromHex();
};

// The stored start is held within 0 and the duration, and the stored end between that start and
// the duration. An end of 0 is the exception: it stays 0 in the field and is read as the end of
// the file. The normalized columns hold the range that is really played, and the effective
// duration is its length.
void TestCueRecords::cueConstructorClampsTrim_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("trimStart");
    QTest::addColumn<std::optional<double>>("trimEnd");
    QTest::addColumn<double>("storedStart");
    QTest::addColumn<double>("storedEnd");
    QTest::addColumn<double>("normalizedEnd");
    QTest::addColumn<double>("effective");
    QTest::addColumn<bool>("hasTrim");
    const std::optional<double> none;
    // A missing end is stored as the duration, so the field holds 10 and needs no empty state.
    QTest::newRow("negative start, no end") << 10.0 << -3.0 << none << 0.0 << 10.0 << 10.0 << 10.0 << false;
    // The start is cut from 12 to 10 first and the end of 5 is then raised to it, which leaves a
    // range of length 0 instead of a negative one.
    QTest::newRow("start past end of file") << 10.0 << 12.0 << std::optional(5.0) << 10.0 << 10.0 << 10.0 << 0.0
                                            << true;
    // Stored and normalized end differ in this row: 0 is kept, while playback runs to 10.
    QTest::newRow("end 0 plays whole file") << 10.0 << 0.0 << std::optional(0.0) << 0.0 << 0.0 << 10.0 << 10.0
                                            << false;
    // The end moves up to the start; the start does not move down. The cue plays nothing, yet
    // counts as trimmed.
    QTest::newRow("end before start") << 10.0 << 4.0 << std::optional(2.0) << 4.0 << 4.0 << 4.0 << 0.0 << true;
    QTest::newRow("end past file") << 10.0 << 2.0 << std::optional(20.0) << 2.0 << 10.0 << 10.0 << 8.0 << true;
    // Both edges are 0.4 ms away from the file's own, which does not count as a trim. The values
    // are not snapped, though: the effective duration is 9.9996 - 0.0004 = 9.9992.
    QTest::newRow("within tolerance") << 10.0 << 0.0004 << std::optional(9.9996) << 0.0004 << 9.9996 << 9.9996
                                      << 9.9992 << false;
    // Only the start, now 0.6 ms, lies beyond the tolerance, and one edge is enough. The end is
    // the same as in the row above.
    QTest::newRow("start beyond tolerance") << 10.0 << 0.0006 << std::optional(9.9996) << 0.0006 << 9.9996 << 9.9996
                                            << 9.999 << true;
    QTest::newRow("end beyond tolerance") << 10.0 << 0.0 << std::optional(9.9994) << 0.0 << 9.9994 << 9.9994
                                          << 9.9994 << true;
    // A negative duration acts as 0 for the trim range, so both edges fall to 0.
    QTest::newRow("negative duration") << -5.0 << 2.0 << std::optional(3.0) << 0.0 << 0.0 << 0.0 << 0.0 << false;
}

void TestCueRecords::cueConstructorClampsTrim()
{
    QFETCH(double, duration);
    QFETCH(double, trimStart);
    QFETCH(std::optional<double>, trimEnd);
    QFETCH(double, storedStart);
    QFETCH(double, storedEnd);
    QFETCH(double, normalizedEnd);
    QFETCH(double, effective);
    QFETCH(bool, hasTrim);

    const Cue cue = makeCue("a", duration, trimStart, trimEnd);
    // The duration itself is kept as given, even when it is negative; only the trim is adjusted.
    QCOMPARE(cue.duration, duration);
    QCOMPARE(cue.trimStart, storedStart);
    QCOMPARE(cue.trimEnd, storedEnd);
    QCOMPARE(cue.normalizedTrimStart(), storedStart);
    QCOMPARE(cue.normalizedTrimEnd(), normalizedEnd);
    QCOMPARE(cue.effectiveDuration(), effective);
    QCOMPARE(cue.hasTrim(), hasTrim);
}

// The derived values also hold for fields assigned directly, without the constructor's clamping.
void TestCueRecords::derivedValuesOfStoredFields_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("trimStart");
    QTest::addColumn<double>("trimEnd");
    QTest::addColumn<double>("normalizedStart");
    QTest::addColumn<double>("normalizedEnd");
    QTest::addColumn<bool>("hasTrim");
    // Any end of 0 or less is read as the end of the file, not only an exact 0, so -2 becomes 10.
    QTest::newRow("negative end means end of file") << 10.0 << -1.0 << -2.0 << 0.0 << 10.0 << false;
    // Both edges lie past the file and are pulled back to 10, which leaves an empty range that
    // still counts as trimmed.
    QTest::newRow("start beyond file") << 10.0 << 12.0 << 11.0 << 10.0 << 10.0 << true;
    QTest::newRow("end before start") << 10.0 << 6.0 << 3.0 << 6.0 << 6.0 << true;
    QTest::newRow("negative duration") << -4.0 << 1.0 << 2.0 << 0.0 << 0.0 << false;
}

void TestCueRecords::derivedValuesOfStoredFields()
{
    QFETCH(double, duration);
    QFETCH(double, trimStart);
    QFETCH(double, trimEnd);
    QFETCH(double, normalizedStart);
    QFETCH(double, normalizedEnd);
    QFETCH(bool, hasTrim);

    // Here trimEnd is a plain number, unlike the optional that the constructor takes, so an absent
    // end can only be written as 0 or less.
    Cue cue;
    cue.duration = duration;
    cue.trimStart = trimStart;
    cue.trimEnd = trimEnd;
    QCOMPARE(cue.normalizedTrimStart(), normalizedStart);
    QCOMPARE(cue.normalizedTrimEnd(), normalizedEnd);
    QCOMPARE(cue.effectiveDuration(), normalizedEnd - normalizedStart);
    QCOMPARE(cue.hasTrim(), hasTrim);
}

// A project is meant to have at least one playlist. When none is given, the constructor makes one
// with a numbered name and a new id, copies the project's cues into it and makes it the active
// one.
void TestCueRecords::projectWithoutPlaylistsGetsFirstPlaylist()
{
    const QList<Cue> cues{makeCue("a", 1), makeCue("b", 2), makeCue("c", 3)};
    // A given active id is ignored when the playlist has to be created.
    const CueProject project = makeProject(cues, {}, makeRandomUuid());

    QCOMPARE(project.formatVersion, 2);
    QCOMPARE(project.playlists.size(), 1);
    const CuePlaylist& playlist = project.playlists.first();
    QCOMPARE(playlist.name, QStringLiteral("プレイリスト 1"));
    QVERIFY(!playlist.id.isNull());
    QCOMPARE(playlist.cues, cues);
    // The project keeps its own cue list as well; the cues are copied into the playlist, not
    // moved.
    QCOMPARE(project.cues, cues);
    QCOMPARE(project.activePlaylistID, std::optional(playlist.id));

    // Each project gets a playlist of its own.
    QVERIFY(makeProject(cues, {}, std::nullopt).playlists.first().id != playlist.id);
}

// The constructor does not look the given id up in the list: an unknown one is stored unchanged,
// so code that uses activePlaylistID must cope with an id that matches no playlist.
void TestCueRecords::projectKeepsGivenActivePlaylist()
{
    const QList<CuePlaylist> playlists{{makeRandomUuid(), "A", {}}, {makeRandomUuid(), "B", {makeCue("b", 1)}}};
    const QUuid unknown = makeRandomUuid();
    const CueProject project = makeProject({}, playlists, unknown);
    QCOMPARE(project.playlists, playlists);
    QCOMPARE(project.activePlaylistID, std::optional(unknown));

    QCOMPARE(makeProject({}, playlists, playlists.at(1).id).activePlaylistID, std::optional(playlists.at(1).id));
}

// The first playlist steps in only when no id is given at all, not when the id is unknown.
void TestCueRecords::projectWithoutActivePlaylistUsesFirst()
{
    const QList<CuePlaylist> playlists{{makeRandomUuid(), "A", {}}, {makeRandomUuid(), "B", {}}};
    QCOMPARE(makeProject({}, playlists, std::nullopt).activePlaylistID, std::optional(playlists.first().id));
}

// Starts from one project, changes a single field in a copy and expects the two to differ. A field
// that is added to these types needs an entry in the table, or a comparison that leaves it out
// goes unnoticed.
void TestCueRecords::projectEqualityCoversEveryField()
{
    CueProject base = makeProject({makeCue("a", 5, 1, 4)}, {}, std::nullopt);
    // The entry "playlist cue" calls first() on this list, which must not be empty.
    base.playlists.first().cues = base.cues;
    // Shows that an untouched copy is equal. Without this, an operator that always said no would
    // pass the loop below.
    QVERIFY(base == CueProject(base));

    // Each new value has to differ from the one in the base project, as a trim end of 4.5 does
    // from 4. The entry with an empty shortcut table shows that a table without entries is not the
    // same as no table.
    const std::vector<std::pair<const char*, std::function<void(CueProject&)>>> changes{
        {"formatVersion", [](CueProject& p) { p.formatVersion = 1; }},
        {"name", [](CueProject& p) { p.name += "!"; }},
        {"masterVolume", [](CueProject& p) { p.masterVolume = 0.5; }},
        {"crossfadeDuration", [](CueProject& p) { p.crossfadeDuration = 3; }},
        {"fadeInDuration", [](CueProject& p) { p.fadeInDuration = 3; }},
        {"fadeOutDuration", [](CueProject& p) { p.fadeOutDuration = 3; }},
        {"activePlaylistID", [](CueProject& p) { p.activePlaylistID = std::nullopt; }},
        {"selectedCueID", [](CueProject& p) { p.selectedCueID = p.cues.first().id; }},
        {"repeatMode", [](CueProject& p) { p.repeatMode = "all"; }},
        {"workspaceState.audioListWidth", [](CueProject& p) { p.workspaceState.audioListWidth = 261; }},
        {"workspaceState.masterLocked", [](CueProject& p) { p.workspaceState.masterLocked = true; }},
        {"shortcutOverrides empty", [](CueProject& p) { p.shortcutOverrides = KeyboardShortcutBindingTable{}; }},
        {"shortcutOverrides entry",
         [](CueProject& p) {
             p.shortcutOverrides = KeyboardShortcutBindingTable{{"stop", KeyboardShortcutDefinition(53, "Esc", {})}};
         }},
        {"playlist name", [](CueProject& p) { p.playlists.first().name = "B"; }},
        {"playlist cue", [](CueProject& p) { p.playlists.first().cues.first().notes = "x"; }},
        {"cue outputChannels", [](CueProject& p) { p.cues.first().outputChannels = "3–4"; }},
        {"cue volumeLocked", [](CueProject& p) { p.cues.first().volumeLocked = true; }},
        {"cue trimEnd", [](CueProject& p) { p.cues.first().trimEnd = 4.5; }},
        {"cue order", [](CueProject& p) { p.cues.append(p.cues.first()); }},
    };
    for (const auto& [field, change] : changes) {
        // A fresh copy for each entry keeps earlier changes from hiding a field that is not
        // compared.
        CueProject changed = base;
        change(changed);
        // The field name is printed on failure, since the loop would otherwise not tell which
        // entry it was.
        QVERIFY2(!(changed == base), field);
    }

    // The base project has no overrides, so the loop never compares two filled tables. Here both
    // have an entry for the same action and differ only in the key's label.
    CueProject withOverrides = base;
    withOverrides.shortcutOverrides = KeyboardShortcutBindingTable{{"stop", KeyboardShortcutDefinition(53, "Esc", {})}};
    CueProject otherOverrides = base;
    otherOverrides.shortcutOverrides =
        KeyboardShortcutBindingTable{{"stop", KeyboardShortcutDefinition(53, "Escape", {})}};
    QVERIFY(!(withOverrides == otherOverrides));
}

// Minutes are not carried into hours, and fractions are cut off. Negative times count as 0.
// Infinity and NaN give a plain 00:00, even when milliseconds are asked for.
void TestCueRecords::timecodeString_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("milliseconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << false << "00:00";
    QTest::newRow("75.4") << 75.4 << false << "01:15";
    // 3725 s is 62 × 60 + 5, and the minutes stay at 62.
    QTest::newRow("minutes beyond 59") << 3725.0 << false << "62:05";
    // Two digits are the minimum width of the minutes, not a limit.
    QTest::newRow("minutes beyond 99") << 6000.0 << false << "100:00";
    QTest::newRow("truncated, not rounded") << 59.999 << false << "00:59";
    QTest::newRow("negative") << -5.0 << false << "00:00";
    QTest::newRow("negative with ms") << -5.0 << true << "00:00.000";
    QTest::newRow("75.4567 with ms") << 75.4567 << true << "01:15.456";
    QTest::newRow("0.9999 with ms") << 0.9999 << true << "00:00.999";
    // The largest double below 1. Rounding its milliseconds would give 1000, which does not fit
    // into three digits.
    QTest::newRow("just below a second") << std::nextafter(1.0, 0.0) << true << "00:00.999";
    QTest::newRow("0.5 with ms") << 0.5 << true << "00:00.500";
    QTest::newRow("infinity") << infinity << false << "00:00";
    QTest::newRow("infinity with ms") << infinity << true << "00:00";
    QTest::newRow("minus infinity with ms") << -infinity << true << "00:00";
    QTest::newRow("nan with ms") << notANumber << true << "00:00";
    // Beyond any playback time: clamped to the largest 64-bit whole second count.
    QTest::newRow("2^63") << 9223372036854775808.0 << true << "153722867280912930:07.000";
    // The limit of 9223372036854775807 s is 153722867280912930 minutes and 7 s. It has to be
    // applied before the conversion, because C++ leaves the conversion of a double that does not
    // fit the integer type undefined.
    QTest::newRow("1e300") << 1e300 << false << "153722867280912930:07";
}

void TestCueRecords::timecodeString()
{
    QFETCH(double, seconds);
    QFETCH(bool, milliseconds);
    QFETCH(QString, expected);
    QCOMPARE(TimecodeFormatter::string(seconds, milliseconds), expected);
}

// The same rules with an hour field: 3725 s is 1 h, 2 min and 5 s. Hours have at least two digits
// and no upper limit, so 360000 s shows as 100.
void TestCueRecords::timecodeHms_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "00:00:00";
    QTest::newRow("3725") << 3725.0 << "01:02:05";
    QTest::newRow("truncated") << 59.9 << "00:00:59";
    QTest::newRow("hours beyond 99") << 360000.0 << "100:00:00";
    QTest::newRow("negative") << -1.0 << "00:00:00";
    QTest::newRow("infinity") << infinity << "00:00:00";
    QTest::newRow("nan") << notANumber << "00:00:00";
    // Clamped to the same limit as above: 2562047788015215 h leave 1807 s, which is 30 min and 7
    // s.
    QTest::newRow("1e300") << 1e300 << "2562047788015215:30:07";
}

void TestCueRecords::timecodeHms()
{
    QFETCH(double, seconds);
    QFETCH(QString, expected);
    QCOMPARE(TimecodeFormatter::hmsString(seconds), expected);
}

// Hashes are removed from both ends, one plus sign may follow, and the rest must be ASCII hex
// digits whose value fits into 64 bits. The lowest 24 bits are the colour. Anything else gives the
// fallback colour 4A90E2.
void TestCueRecords::rgbFromHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::newRow("#39C84A") << "#39C84A" << 57 << 200 << 74;
    QTest::newRow("lower case, no hash") << "39c84a" << 57 << 200 << 74;
    QTest::newRow("hashes on both ends") << "##39C84A##" << 57 << 200 << 74;
    // Short text is read as a number and not widened digit by digit: FF is 0x0000FF, pure blue.
    QTest::newRow("+FF") << "+FF" << 0 << 0 << 255;
    QTest::newRow("#+FF") << "#+FF" << 0 << 0 << 255;
    QTest::newRow("lowest 24 bits of FFFFFFFF") << "FFFFFFFF" << 255 << 255 << 255;
    // The upper byte 12 is dropped and 345678 remains.
    QTest::newRow("lowest 24 bits of 12345678") << "12345678" << 0x34 << 0x56 << 0x78;
    QTest::newRow("exactly 64 bits") << "FFFFFFFFFFFFFFFF" << 255 << 255 << 255;
    // The limit concerns the value and not the number of digits, so leading zeros do no harm.
    QTest::newRow("long with leading zeros") << "000000000000000000000000FF" << 0 << 0 << 255;
    QTest::newRow("empty") << "" << 0x4A << 0x90 << 0xE2;
    QTest::newRow("only hashes") << "##" << 0x4A << 0x90 << 0xE2;
    QTest::newRow("only plus") << "+" << 0x4A << 0x90 << 0xE2;
    QTest::newRow("zz") << "zz" << 0x4A << 0x90 << 0xE2;
    // The value needs more than 64 bits. It is refused as a whole, not cut to its lowest bits.
    QTest::newRow("overflow") << "1FFFFFFFFFFFFFFFFF" << 0x4A << 0x90 << 0xE2;
    QTest::newRow("hash inside") << "#12#34" << 0x4A << 0x90 << 0xE2;
    QTest::newRow("minus sign") << "-FF" << 0x4A << 0x90 << 0xE2;
    // Common number parsers accept a 0x prefix and leading spaces in base 16, so this row and the
    // next pin that they are refused here.
    QTest::newRow("0x prefix") << "0xFF" << 0x4A << 0x90 << 0xE2;
    QTest::newRow("surrounding space") << " FF" << 0x4A << 0x90 << 0xE2;
    QTest::newRow("full-width digits") << "ＦＦ" << 0x4A << 0x90 << 0xE2;
}

void TestCueRecords::rgbFromHex()
{
    QFETCH(QString, text);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    // The qualified name is needed: inside the class, the test slot of the same name hides the
    // free function.
    const RgbComponents rgb = quorvel::rgbFromHex(text);
    // Components run from 0 to 1, so the byte values of the table are divided by 255.
    QCOMPARE(rgb.red, red / 255.0);
    QCOMPARE(rgb.green, green / 255.0);
    QCOMPARE(rgb.blue, blue / 255.0);
}

QTEST_GUILESS_MAIN(TestCueRecords)
#include "tst_cue_records.moc"
