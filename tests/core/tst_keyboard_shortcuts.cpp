/*
 * Checks the actions that a keyboard shortcut can trigger, the definition of a key binding and the
 * factory table that joins the two. The raw value of an action is the link: it is the text that
 * fromRawValue turns back into an action and the key under which the factory table holds its
 * definition. Definitions are tested for their display text, for equality and hash, and for the
 * way through JSON, where incomplete or ill-typed input must give an error. The last test compares
 * the factory table with the list of actions, so an action added to only one of them fails.
 */
#include "KeyboardShortcutActionID.h"
#include "KeyboardShortcutDefinition.h"

#include <QJsonDocument>
#include <QtTest>

using namespace quorvel;

// Test columns are stored through Qt's meta-type system, which has to know this type before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(std::optional<KeyboardShortcutActionID>)

namespace {
using Modifiers = QSet<QString>;

// Expects the text to hold a JSON object. For an array, object() would give an empty object, which
// is why the row "not an object" builds its value directly.
QJsonValue parseJson(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    // Ends the test program on a typing error in a table. Otherwise the broken text would arrive
    // as an empty object, and a row that expects a failure would pass for the wrong reason.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in test table: %s", text);
    return document.object();
}
} // namespace

class TestKeyboardShortcuts : public QObject {
    Q_OBJECT

private slots:
    void actionsInOrder_data();
    void actionsInOrder();
    void fromRawValue_data();
    void fromRawValue();
    void displayString_data();
    void displayString();
    void equalityAndHashCoverAllFields();
    void jsonRoundTrip();
    void fromJson_data();
    void fromJson();
    void factoryDefaults_data();
    void factoryDefaults();
    void factoryDefaultsCoverExactlyTheActions();
};

// Fixes the order of the actions, their raw values and the titles shown to the user. The raw
// values also serve as keys in the shortcut tables, so changing one breaks the match with existing
// entries.
void TestKeyboardShortcuts::actionsInOrder_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("title");
    QTest::newRow("togglePlayback") << 0 << "togglePlayback" << "再生／一時停止";
    QTest::newRow("stop") << 1 << "stop" << "停止";
    QTest::newRow("cueAndStop") << 2 << "cueAndStop" << "最初で停止";
    QTest::newRow("cueAndPlay") << 3 << "cueAndPlay" << "最初から再生";
    QTest::newRow("nextCueAndPlay") << 4 << "nextCueAndPlay" << "次を再生";
    QTest::newRow("nextCueAndStop") << 5 << "nextCueAndStop" << "次で停止";
    QTest::newRow("fadePlay") << 6 << "fadePlay" << "フェード再生";
    QTest::newRow("crossfade") << 7 << "crossfade" << "クロスフェード";
    QTest::newRow("fadeStop") << 8 << "fadeStop" << "フェード停止";
}

void TestKeyboardShortcuts::actionsInOrder()
{
    QFETCH(int, index);
    QFETCH(QString, raw);
    QFETCH(QString, title);
    const auto& all = KeyboardShortcutActions::allCases();
    // Runs before at(index), so a list that has become shorter fails here and not with an index
    // out of range.
    QCOMPARE(all.size(), 9);
    QCOMPARE(KeyboardShortcutActions::rawValue(all.at(index)), raw);
    QCOMPARE(KeyboardShortcutActions::title(all.at(index)), title);
}

void TestKeyboardShortcuts::fromRawValue_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<std::optional<KeyboardShortcutActionID>>("expected");
    // These rows come from the list of actions itself, so a new action is covered without an
    // entry: fromRawValue must undo rawValue for each one.
    for (KeyboardShortcutActionID action : KeyboardShortcutActions::allCases()) {
        const QString raw = KeyboardShortcutActions::rawValue(action);
        QTest::newRow(qPrintable(raw)) << raw << std::optional(action);
    }
    // A typed empty optional is needed, since a bare std::nullopt does not have the type of the
    // column.
    const std::optional<KeyboardShortcutActionID> none;
    // The match is exact: other case, added spaces and titles are refused rather than adjusted.
    QTest::newRow("upper-case first letter") << "TogglePlayback" << none;
    QTest::newRow("all upper-case") << "STOP" << none;
    QTest::newRow("empty") << "" << none;
    QTest::newRow("trailing space") << "stop " << none;
    QTest::newRow("title is not a raw value") << "停止" << none;
}

void TestKeyboardShortcuts::fromRawValue()
{
    QFETCH(QString, raw);
    QFETCH(std::optional<KeyboardShortcutActionID>, expected);
    QCOMPARE(KeyboardShortcutActions::fromRawValue(raw), expected);
}

// The symbols have a fixed order, control, option, shift, command, and stand before the key. The
// modifiers are a set without an order of its own, so the order cannot come from there.
void TestKeyboardShortcuts::displayString_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Modifiers>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no modifiers") << "Space" << Modifiers{} << "Space";
    QTest::newRow("shift") << "Return" << Modifiers{"shift"} << "⇧Return";
    QTest::newRow("shift command, never command shift") << "K" << Modifiers{"command", "shift"} << "⇧⌘K";
    QTest::newRow("control shift command") << "J" << Modifiers{"command", "shift", "control"} << "⌃⇧⌘J";
    QTest::newRow("all four") << "A" << Modifiers{"shift", "command", "option", "control"} << "⌃⌥⇧⌘A";
    QTest::newRow("option") << "F" << Modifiers{"option"} << "⌥F";
    QTest::newRow("empty key") << "" << Modifiers{} << "";
    // The unknown name is left out of the text and the key is still shown.
    QTest::newRow("unknown modifier is not shown") << "G" << Modifiers{"capsLock"} << "G";
}

void TestKeyboardShortcuts::displayString()
{
    QFETCH(QString, key);
    QFETCH(Modifiers, modifiers);
    QFETCH(QString, expected);
    // The key code is an arbitrary 1, because the text is built from the key's label and the
    // modifiers.
    QCOMPARE(KeyboardShortcutDefinition(1, key, modifiers).displayString(), expected);
}

// Equal definitions must have equal hashes, or a QSet could hold both. As the modifiers are a set,
// the hash must not depend on the order in which they are visited.
void TestKeyboardShortcuts::equalityAndHashCoverAllFields()
{
    const KeyboardShortcutDefinition a(36, "Return", {"shift", "command"});
    const KeyboardShortcutDefinition sameOtherOrder(36, "Return", {"command", "shift"});
    QCOMPARE(a, sameOtherOrder);
    QCOMPARE(qHash(a), qHash(sameOtherOrder));
    // Qt's hash containers pass a seed, so the hashes must also agree when it is not the default.
    QCOMPARE(qHash(a, 7), qHash(sameOtherOrder, 7));

    // Each of these three differs from the first definition in just one field: label, key code,
    // modifiers.
    QVERIFY(a != KeyboardShortcutDefinition(36, "Enter", {"shift", "command"}));
    QVERIFY(a != KeyboardShortcutDefinition(76, "Return", {"shift", "command"}));
    QVERIFY(a != KeyboardShortcutDefinition(36, "Return", {"shift"}));

    // Usable as a set element: equal definitions collapse, different ones do not.
    const QSet<KeyboardShortcutDefinition> set{a, sameOtherOrder, KeyboardShortcutDefinition(36, "Enter", {"shift"})};
    // Three definitions went in, and the first two are equal.
    QCOMPARE(set.size(), 2);
}

// Uses the largest key code, a label outside ASCII and all four modifiers, so that a narrowing, an
// encoding error or a lost modifier would show.
void TestKeyboardShortcuts::jsonRoundTrip()
{
    const KeyboardShortcutDefinition definition(65535, "⌫ key", {"shift", "option", "command", "control"});
    const QJsonObject json = definition.toJson();
    // Counting the members makes a newly added one fail here until the test covers it.
    QCOMPARE(json.size(), 3);
    QCOMPARE(json.value("keyCode").toInteger(), 65535);
    QCOMPARE(json.value("key").toString(), QString("⌫ key"));
    // Sorted, so that the same binding always gives the same bytes.
    QCOMPARE(json.value("modifiers").toArray().toVariantList(),
             QVariantList({"command", "control", "option", "shift"}));

    // Through text as it is stored, not only through the in-memory object.
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact);
    const auto read = KeyboardShortcutDefinition::fromJson(QJsonDocument::fromJson(bytes).object());
    // error() is asked for only when there is no value, since the message is built even if the
    // check passes.
    QVERIFY2(read.hasValue(), qPrintable(read.hasValue() ? QString() : read.error()));
    QCOMPARE(read.value(), definition);
}

// All three members are required and must have the right type, and one bad modifier spoils the
// whole definition. Members that are not known are ignored.
void TestKeyboardShortcuts::fromJson_data()
{
    QTest::addColumn<QJsonValue>("json");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<KeyboardShortcutDefinition>("expected");
    // Fills the last column of the unreadable rows; the test does not look at it there.
    const KeyboardShortcutDefinition none;

    QTest::newRow("complete") << parseJson(R"({"keyCode":49,"key":"Space","modifiers":[]})") << true
                              << KeyboardShortcutDefinition(49, "Space", {});
    QTest::newRow("duplicate modifiers collapse")
        << parseJson(R"({"keyCode":36,"key":"Return","modifiers":["shift","shift"]})") << true
        << KeyboardShortcutDefinition(36, "Return", {"shift"});
    QTest::newRow("unknown members ignored")
        << parseJson(R"({"keyCode":0,"key":"A","modifiers":["command"],"extra":1})") << true
        << KeyboardShortcutDefinition(0, "A", {"command"});
    // JSON has a single number type, so 38.0 is the integer 38, while 1.5 further down is refused.
    QTest::newRow("integral keyCode written as 38.0")
        << parseJson(R"({"keyCode":38.0,"key":"J","modifiers":[]})") << true << KeyboardShortcutDefinition(38, "J", {});
    QTest::newRow("keyCode 65535") << parseJson(R"({"keyCode":65535,"key":"X","modifiers":[]})") << true
                                   << KeyboardShortcutDefinition(65535, "X", {});

    QTest::newRow("missing modifiers") << parseJson(R"({"keyCode":49,"key":"Space"})") << false << none;
    QTest::newRow("missing key") << parseJson(R"({"keyCode":49,"modifiers":[]})") << false << none;
    QTest::newRow("missing keyCode") << parseJson(R"({"key":"Space","modifiers":[]})") << false << none;
    QTest::newRow("null keyCode") << parseJson(R"({"keyCode":null,"key":"Space","modifiers":[]})") << false << none;
    // The key code has 16 bits. Without a range check 65536 would wrap to 0 and -1 to 65535, both
    // valid codes for other bindings.
    QTest::newRow("keyCode 65536") << parseJson(R"({"keyCode":65536,"key":"X","modifiers":[]})") << false << none;
    QTest::newRow("keyCode -1") << parseJson(R"({"keyCode":-1,"key":"X","modifiers":[]})") << false << none;
    QTest::newRow("keyCode 1.5") << parseJson(R"({"keyCode":1.5,"key":"X","modifiers":[]})") << false << none;
    QTest::newRow("keyCode as string") << parseJson(R"({"keyCode":"49","key":"X","modifiers":[]})") << false << none;
    QTest::newRow("key not a string") << parseJson(R"({"keyCode":49,"key":5,"modifiers":[]})") << false << none;
    QTest::newRow("modifiers not an array") << parseJson(R"({"keyCode":49,"key":"X","modifiers":"shift"})") << false
                                            << none;
    QTest::newRow("modifier not a string") << parseJson(R"({"keyCode":49,"key":"X","modifiers":["shift",1]})")
                                           << false << none;
    QTest::newRow("not an object") << QJsonValue(QJsonArray{49, "Space"}) << false << none;
}

void TestKeyboardShortcuts::fromJson()
{
    QFETCH(QJsonValue, json);
    QFETCH(bool, readable);
    QFETCH(KeyboardShortcutDefinition, expected);
    const auto read = KeyboardShortcutDefinition::fromJson(json);
    QCOMPARE(read.hasValue(), readable);
    // A readable row is compared with the expected definition; an unreadable one must carry an
    // error text that is not empty.
    if (readable)
        QCOMPARE(read.value(), expected);
    else
        QVERIFY(!read.error().isEmpty());
}

void TestKeyboardShortcuts::factoryDefaults_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<QString>("key");
    QTest::addColumn<Modifiers>("modifiers");
    QTest::addColumn<QString>("shownAs");
    QTest::newRow("togglePlayback") << "togglePlayback" << 49 << "Space" << Modifiers{} << "Space";
    QTest::newRow("stop") << "stop" << 53 << "Esc" << Modifiers{} << "Esc";
    QTest::newRow("cueAndStop") << "cueAndStop" << 36 << "Return" << Modifiers{} << "Return";
    // Has the same key code as the row above, so only the shift modifier tells the two actions
    // apart. Matching a key press must therefore include the modifiers.
    QTest::newRow("cueAndPlay") << "cueAndPlay" << 36 << "Return" << Modifiers{"shift"} << "⇧Return";
    QTest::newRow("nextCueAndPlay") << "nextCueAndPlay" << 38 << "J" << Modifiers{} << "J";
    QTest::newRow("nextCueAndStop") << "nextCueAndStop" << 37 << "L" << Modifiers{} << "L";
    QTest::newRow("fadePlay") << "fadePlay" << 2 << "D" << Modifiers{} << "D";
    QTest::newRow("crossfade") << "crossfade" << 3 << "F" << Modifiers{} << "F";
    QTest::newRow("fadeStop") << "fadeStop" << 5 << "G" << Modifiers{} << "G";
}

void TestKeyboardShortcuts::factoryDefaults()
{
    QFETCH(QString, action);
    QFETCH(int, keyCode);
    QFETCH(QString, key);
    QFETCH(Modifiers, modifiers);
    QFETCH(QString, shownAs);
    const auto& defaults = KeyboardShortcutDefaults::factoryDefaults();
    // Checked before the lookup, so that an action without a default is reported as missing and
    // not as a wrong definition.
    QVERIFY(defaults.contains(action));
    const KeyboardShortcutDefinition& definition = defaults.value(action);
    // The column holds an int, while the definition takes a 16-bit code.
    QCOMPARE(definition, KeyboardShortcutDefinition(quint16(keyCode), key, modifiers));
    QCOMPARE(definition.displayString(), shownAs);
}

// Both lists must be the same, so an action without a default fails as well as a default whose key
// is no action.
void TestKeyboardShortcuts::factoryDefaultsCoverExactlyTheActions()
{
    QStringList raws;
    for (KeyboardShortcutActionID action : KeyboardShortcutActions::allCases())
        raws << KeyboardShortcutActions::rawValue(action);
    // The list of actions has its own order, while the keys of the table are expected in ascending
    // order.
    raws.sort();
    QCOMPARE(KeyboardShortcutDefaults::factoryDefaults().keys(), raws);
    // Built once and shared.
    QCOMPARE(&KeyboardShortcutDefaults::factoryDefaults(), &KeyboardShortcutDefaults::factoryDefaults());
}

QTEST_GUILESS_MAIN(TestKeyboardShortcuts)
#include "tst_keyboard_shortcuts.moc"
