/*
 * These tests follow a key press from the raw event to the action it runs. KeyTranslation turns
 * scan code, Qt key and flags into a key code, and with the event's text into a complete shortcut
 * definition. modifierNames reduces the Qt flags to a set of names, and matchingCueKeyboardAction
 * looks for code and names in a binding table. The first tests take these steps one at a time with
 * rows of inputs and expected results. The last two chain them, capturing a key as a binding and
 * then pressing it.
 */
#include "CueKeyboardShortcutMatching.h"
#include "KeyTranslation.h"
#include "KeyboardShortcutActionID.h"
#include "KeyboardShortcutDefinition.h"

#include <QtTest>

using namespace quorvel;

using Modifiers = QSet<QString>;
using OptionalAction = std::optional<KeyboardShortcutActionID>;
// addColumn and QFETCH handle column types through Qt's meta-type system, so the optional is
// registered under the alias that the QFETCH lines spell. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(OptionalAction)

namespace {
// Marks rows that expect no key code. Zero could not serve, since 0 is the real code of the A key;
// -1 lies outside the 16-bit range of codes.
constexpr int noKeyCode = -1;
// A scan code of 0 means that the event names no physical key, which leaves the Qt key to decide.
constexpr std::uint32_t noScanCode = 0;

const QString command = KeyboardShortcutDefinition::command;
const QString control = KeyboardShortcutDefinition::control;
const QString option = KeyboardShortcutDefinition::option;
const QString shift = KeyboardShortcutDefinition::shift;

// Binding tables are keyed by an action's raw string, not by the enum value, so each table access
// here goes through this.
QString raw(KeyboardShortcutActionID action)
{
    return KeyboardShortcutActions::rawValue(action);
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot without the suffix, which then runs once per row. The class holds no
// fields, so no row depends on another.
class TestKeyboardShortcutMatching : public QObject {
    Q_OBJECT

private slots:
    void modifierNames_data();
    void modifierNames();
    void matching_data();
    void matching();
    void keyTranslation_data();
    void keyTranslation();
    void factoryBindingsAnswerTheirPhysicalKeys_data();
    void factoryBindingsAnswerTheirPhysicalKeys();
    void capturedBindingMatchesOnlyItsOwnKey();
};

// The pairs follow Qt's macOS convention, where ControlModifier stands for the Command key and
// MetaModifier for the Control key. Swapping these two would make the bindings answer the wrong
// modifier.
void TestKeyboardShortcutMatching::modifierNames_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("flags");
    QTest::addColumn<Modifiers>("names");
    QTest::newRow("none") << Qt::KeyboardModifiers() << Modifiers{};
    QTest::newRow("Ctrl is command") << Qt::KeyboardModifiers(Qt::ControlModifier) << Modifiers{command};
    QTest::newRow("Meta is control") << Qt::KeyboardModifiers(Qt::MetaModifier) << Modifiers{control};
    QTest::newRow("Alt is option") << Qt::KeyboardModifiers(Qt::AltModifier) << Modifiers{option};
    QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << Modifiers{shift};
    QTest::newRow("all four")
        << (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier)
        << Modifiers{command, control, option, shift};
    // Flags outside the four named ones must leave no trace. Modifier sets are compared as a
    // whole, so one leftover name would keep a plain binding from matching.
    QTest::newRow("keypad and group switch dropped")
        << (Qt::KeypadModifier | Qt::GroupSwitchModifier) << Modifiers{};
    QTest::newRow("keypad dropped beside Shift and Ctrl")
        << (Qt::KeypadModifier | Qt::ShiftModifier | Qt::ControlModifier) << Modifiers{shift, command};
}

void TestKeyboardShortcutMatching::modifierNames()
{
    QFETCH(Qt::KeyboardModifiers, flags);
    QFETCH(Modifiers, names);
    // The qualification is needed: inside the class the plain name finds this test slot, which
    // hides the function under test.
    QCOMPARE(quorvel::modifierNames(flags), names);
}

// An action is expected when the press is no repeat, the key code is equal and the modifier set is
// equal. In the other rows the expected value is an empty optional.
void TestKeyboardShortcutMatching::matching_data()
{
    using A = KeyboardShortcutActionID;
    QTest::addColumn<KeyboardShortcutBindingTable>("shortcuts");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<Modifiers>("modifiers");
    QTest::addColumn<bool>("isRepeat");
    QTest::addColumn<OptionalAction>("expected");

    // This is a copy, and the tables below are copied from it in turn, so changing a binding for
    // one row leaves the factory table as it was.
    const KeyboardShortcutBindingTable factory = KeyboardShortcutDefaults::factoryDefaults();
    const OptionalAction none;
    QTest::newRow("Space") << factory << 49 << Modifiers{} << false << OptionalAction(A::togglePlayback);
    // A held key sends repeats. Without this rule, holding Space would toggle playback over and
    // over.
    QTest::newRow("Space repeated") << factory << 49 << Modifiers{} << true << none;
    QTest::newRow("Esc") << factory << 53 << Modifiers{} << false << OptionalAction(A::stop);
    QTest::newRow("Return") << factory << 36 << Modifiers{} << false << OptionalAction(A::cueAndStop);
    QTest::newRow("Shift Return") << factory << 36 << Modifiers{shift} << false << OptionalAction(A::cueAndPlay);
    QTest::newRow("Shift Return repeated") << factory << 36 << Modifiers{shift} << true << none;
    // The set {shift, option} contains the {shift} of the Shift Return binding, but containing it
    // is not enough. Nor does an extra modifier fall back to the plain key, as the Command Return
    // row shows.
    QTest::newRow("Shift Option Return") << factory << 36 << Modifiers{shift, option} << false << none;
    QTest::newRow("Command Return") << factory << 36 << Modifiers{command} << false << none;
    QTest::newRow("keypad Enter is another key") << factory << 76 << Modifiers{} << false << none;
    QTest::newRow("J") << factory << 38 << Modifiers{} << false << OptionalAction(A::nextCueAndPlay);
    QTest::newRow("G") << factory << 5 << Modifiers{} << false << OptionalAction(A::fadeStop);
    QTest::newRow("Control G") << factory << 5 << Modifiers{control} << false << none;
    // Code 17 is the T key, which no factory binding uses.
    QTest::newRow("unbound key") << factory << 17 << Modifiers{} << false << none;
    // The matcher works on the table it is given and does not fall back to the factory bindings.
    // Filling gaps has to happen before the call.
    QTest::newRow("empty table") << KeyboardShortcutBindingTable{} << 49 << Modifiers{} << false << none;

    KeyboardShortcutBindingTable shiftJ = factory;
    // The entry is replaced, not added to, so J alone no longer runs the action. The three rows
    // try too few modifiers, too many, and the exact set.
    shiftJ[raw(A::nextCueAndPlay)] = {38, "J", {shift}};
    QTest::newRow("Shift binding, key alone") << shiftJ << 38 << Modifiers{} << false << none;
    QTest::newRow("Shift binding, Shift Option") << shiftJ << 38 << Modifiers{shift, option} << false << none;
    QTest::newRow("Shift binding, Shift") << shiftJ << 38 << Modifiers{shift} << false
                                          << OptionalAction(A::nextCueAndPlay);

    // The label is not part of the identity of a key press.
    KeyboardShortcutBindingTable relabelled = factory;
    relabelled[raw(A::stop)] = {53, "Escape key", {}};
    QTest::newRow("label ignored") << relabelled << 53 << Modifiers{} << false << OptionalAction(A::stop);

    // Identical bindings: the earlier action in declared order wins, whatever the map's order.
    KeyboardShortcutBindingTable duplicated = factory;
    // Now stop, fadeStop and crossfade all sit on code 53. "fadeStop" sorts before "stop", so
    // taking the first hit in name order would give the wrong action in the first row.
    duplicated[raw(A::fadeStop)] = {53, "Esc", {}};
    duplicated[raw(A::crossfade)] = {53, "Esc", {}};
    QTest::newRow("first declared wins") << duplicated << 53 << Modifiers{} << false << OptionalAction(A::stop);
    // With stop gone, crossfade and fadeStop remain. Crossfade wins although its binding was
    // assigned later, so the order of assignment does not count either.
    duplicated.remove(raw(A::stop));
    QTest::newRow("next declared wins") << duplicated << 53 << Modifiers{} << false
                                        << OptionalAction(A::crossfade);

    KeyboardShortcutBindingTable foreign;
    // Key code and modifiers fit the press exactly, but the names are no raw action names. Entries
    // are found by exact name, so a different capital letter is enough to miss.
    foreign[QStringLiteral("TogglePlayback")] = {49, "Space", {}};
    foreign[QStringLiteral("shortcutOverrides")] = {49, "Space", {}};
    QTest::newRow("entries under other names never match") << foreign << 49 << Modifiers{} << false << none;
}

void TestKeyboardShortcutMatching::matching()
{
    QFETCH(KeyboardShortcutBindingTable, shortcuts);
    QFETCH(int, keyCode);
    QFETCH(Modifiers, modifiers);
    QFETCH(bool, isRepeat);
    QFETCH(OptionalAction, expected);
    // The column holds an int, while key codes have 16 bits. The largest code in the rows is 76,
    // so the conversion loses nothing.
    QCOMPARE(matchingCueKeyboardAction(std::uint16_t(keyCode), modifiers, isRepeat, shortcuts), expected);
}

// The first four columns describe the key event, the last two the expected code and label. A
// keyCode of noKeyCode means that neither function may return a value.
void TestKeyboardShortcutMatching::keyTranslation_data()
{
    QTest::addColumn<uint>("scanCode");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<Qt::KeyboardModifiers>("flags");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<QString>("key");

    const Qt::KeyboardModifiers plain;
    const Qt::KeyboardModifiers keypad(Qt::KeypadModifier);
    const QString noText;

    // X11 key events of a US keyboard: XKB keycode, keysym as Qt::Key, text.
    QTest::newRow("A") << 38u << int(Qt::Key_A) << plain << "a" << 0 << "A";
    QTest::newRow("S") << 39u << int(Qt::Key_S) << plain << "s" << 1 << "S";
    QTest::newRow("D") << 40u << int(Qt::Key_D) << plain << "d" << 2 << "D";
    QTest::newRow("F") << 41u << int(Qt::Key_F) << plain << "f" << 3 << "F";
    // The codes do not rise with the scan codes: 42 gives 5 but 43 gives 4, and among the digits
    // 14 gives 23 but 15 gives 22. A fixed offset therefore cannot translate them.
    QTest::newRow("G") << 42u << int(Qt::Key_G) << plain << "g" << 5 << "G";
    QTest::newRow("H") << 43u << int(Qt::Key_H) << plain << "h" << 4 << "H";
    QTest::newRow("Z") << 52u << int(Qt::Key_Z) << plain << "z" << 6 << "Z";
    QTest::newRow("B") << 56u << int(Qt::Key_B) << plain << "b" << 11 << "B";
    QTest::newRow("Q") << 24u << int(Qt::Key_Q) << plain << "q" << 12 << "Q";
    QTest::newRow("R") << 27u << int(Qt::Key_R) << plain << "r" << 15 << "R";
    QTest::newRow("T") << 28u << int(Qt::Key_T) << plain << "t" << 17 << "T";
    QTest::newRow("Y") << 29u << int(Qt::Key_Y) << plain << "y" << 16 << "Y";
    QTest::newRow("J") << 44u << int(Qt::Key_J) << plain << "j" << 38 << "J";
    QTest::newRow("K") << 45u << int(Qt::Key_K) << plain << "k" << 40 << "K";
    QTest::newRow("L") << 46u << int(Qt::Key_L) << plain << "l" << 37 << "L";
    QTest::newRow("M") << 58u << int(Qt::Key_M) << plain << "m" << 46 << "M";
    QTest::newRow("1") << 10u << int(Qt::Key_1) << plain << "1" << 18 << "1";
    QTest::newRow("5") << 14u << int(Qt::Key_5) << plain << "5" << 23 << "5";
    QTest::newRow("6") << 15u << int(Qt::Key_6) << plain << "6" << 22 << "6";
    QTest::newRow("9") << 18u << int(Qt::Key_9) << plain << "9" << 25 << "9";
    QTest::newRow("0") << 19u << int(Qt::Key_0) << plain << "0" << 29 << "0";
    // Space, Return, Esc and Tab type a blank or a control character, which would be unreadable as
    // a label, so these keys carry names instead.
    QTest::newRow("Space") << 65u << int(Qt::Key_Space) << plain << " " << 49 << "Space";
    // Return has 36 as scan code and as key code by coincidence. The two numberings are unrelated,
    // as Esc shows with 9 and 53.
    QTest::newRow("Return") << 36u << int(Qt::Key_Return) << plain << "\r" << 36 << "Return";
    QTest::newRow("keypad Enter") << 104u << int(Qt::Key_Enter) << keypad << "\r" << 76 << "Return";
    QTest::newRow("Esc") << 9u << int(Qt::Key_Escape) << plain << "\x1b" << 53 << "Esc";
    QTest::newRow("Tab") << 23u << int(Qt::Key_Tab) << plain << "\t" << 48 << "Tab";
    // Qt reports Shift with Tab as a key of its own, Key_Backtab. It must still give the code and
    // label of Tab, with Shift kept in the modifiers; otherwise one physical key would count as
    // two.
    QTest::newRow("Shift Tab") << 23u << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << noText
                               << 48 << "Tab";
    // The labels follow Mac naming, where the Backspace key is called Delete and the Delete key
    // Forward Delete.
    QTest::newRow("Backspace") << 22u << int(Qt::Key_Backspace) << plain << "\b" << 51 << "Delete";
    QTest::newRow("Delete") << 119u << int(Qt::Key_Delete) << plain << "\x7f" << 117 << "Forward Delete";
    QTest::newRow("left") << 113u << int(Qt::Key_Left) << plain << noText << 123 << "←";
    QTest::newRow("right") << 114u << int(Qt::Key_Right) << plain << noText << 124 << "→";
    QTest::newRow("down") << 116u << int(Qt::Key_Down) << plain << noText << 125 << "↓";
    QTest::newRow("up") << 111u << int(Qt::Key_Up) << plain << noText << 126 << "↑";
    // Qt key and text are the same as for the 1 in the top row. The scan code tells them apart,
    // giving 83 here and 18 there.
    QTest::newRow("keypad 1") << 87u << int(Qt::Key_1) << keypad << "1" << 83 << "1";
    QTest::newRow("keypad minus") << 82u << int(Qt::Key_Minus) << keypad << "-" << 78 << "-";
    // With Num Lock off Qt reports this key as Key_Left, but the scan code still names the keypad
    // 4, so the code is 86 and not the arrow's 123. The label is no arrow either: with no text it
    // becomes "Key" and the code.
    QTest::newRow("keypad 4 with Num Lock off") << 83u << int(Qt::Key_Left) << keypad << noText << 86 << "Key 86";
    QTest::newRow("minus") << 20u << int(Qt::Key_Minus) << plain << "-" << 27 << "-";
    QTest::newRow("grave") << 49u << int(Qt::Key_QuoteLeft) << plain << "`" << 50 << "`";
    // A key with neither a name nor a character is labelled by its number, so a captured binding
    // never ends up with an empty label.
    QTest::newRow("F5 types nothing") << 71u << int(Qt::Key_F5) << plain << noText << 96 << "Key 96";
    QTest::newRow("Home types nothing") << 110u << int(Qt::Key_Home) << plain << noText << 115 << "Key 115";
    QTest::newRow("JIS yen") << 132u << int(Qt::Key_yen) << plain << "¥" << 93 << "¥";

    // Modifiers change neither the code nor the label; Ctrl turns the text into a control character.
    QTest::newRow("Ctrl J") << 44u << int(Qt::Key_J) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\n" << 38
                            << "J";
    QTest::newRow("Shift J") << 44u << int(Qt::Key_J) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "J" << 38
                             << "J";
    // Here the event has no text at all, yet the label stays J instead of becoming "Key 38", since
    // the Qt key still names a letter.
    QTest::newRow("Alt Meta J") << 44u << int(Qt::Key_J) << (Qt::AltModifier | Qt::MetaModifier) << noText << 38
                                << "J";

    // Other layouts: the code follows the physical key, the label what it types.
    QTest::newRow("German Z on the Y key") << 29u << int(Qt::Key_Z) << plain << "z" << 16 << "Z";
    // The A on a French keyboard sits where a US one has Q, so it gets code 12, not the 0 of the
    // US A key. A binding thus stays at the same place on the keyboard when the layout changes.
    QTest::newRow("French A on the Q key") << 24u << int(Qt::Key_A) << plain << "a" << 12 << "A";
    // Qt has no named constant for this letter, so the row passes its code point. The label is the
    // typed letter in upper case, also outside the Latin alphabet.
    QTest::newRow("Russian O on the J key") << 44u << 0x041E << plain << "о" << 38 << "О";
    QTest::newRow("French eacute on the 2 key") << 11u << int(Qt::Key_Eacute) << plain << "é" << 19 << "É";

    // No scan code (synthetic events, the offscreen platform): the Qt key decides.
    QTest::newRow("no scan code: J") << 0u << int(Qt::Key_J) << plain << "j" << 38 << "J";
    QTest::newRow("no scan code: Space") << 0u << int(Qt::Key_Space) << plain << " " << 49 << "Space";
    QTest::newRow("no scan code: Return") << 0u << int(Qt::Key_Return) << plain << "\r" << 36 << "Return";
    QTest::newRow("no scan code: keypad Enter") << 0u << int(Qt::Key_Enter) << keypad << "\r" << 76 << "Return";
    QTest::newRow("no scan code: Esc") << 0u << int(Qt::Key_Escape) << plain << noText << 53 << "Esc";
    QTest::newRow("no scan code: Tab") << 0u << int(Qt::Key_Tab) << plain << noText << 48 << "Tab";
    QTest::newRow("no scan code: Backspace") << 0u << int(Qt::Key_Backspace) << plain << noText << 51 << "Delete";
    QTest::newRow("no scan code: Delete") << 0u << int(Qt::Key_Delete) << plain << noText << 117 << "Forward Delete";
    QTest::newRow("no scan code: up") << 0u << int(Qt::Key_Up) << plain << noText << 126 << "↑";
    QTest::newRow("no scan code: left") << 0u << int(Qt::Key_Left) << plain << noText << 123 << "←";
    QTest::newRow("no scan code: 1") << 0u << int(Qt::Key_1) << plain << "1" << 18 << "1";
    // Without a scan code the keypad flag is what separates this key from the 1 in the top row, 83
    // against 18.
    QTest::newRow("no scan code: keypad 1") << 0u << int(Qt::Key_1) << keypad << "1" << 83 << "1";
    // For an arrow the flag changes nothing: the result is the arrow's own 126. Compare the Num
    // Lock row above, where a scan code is present and leads to the keypad key.
    QTest::newRow("no scan code: keypad up") << 0u << int(Qt::Key_Up) << keypad << noText << 126 << "↑";
    QTest::newRow("no scan code: F1") << 0u << int(Qt::Key_F1) << plain << noText << 122 << "Key 122";
    // A scan code that is present but not known is treated like a missing one, so K still gets its
    // code from the Qt key.
    QTest::newRow("unknown scan code: K") << 250u << int(Qt::Key_K) << plain << "k" << 40 << "K";

    // Keys without a code can be neither bound nor matched.
    QTest::newRow("Shift alone") << 50u << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier) << noText
                                 << noKeyCode << QString();
    QTest::newRow("Ctrl alone") << 37u << int(Qt::Key_Control) << plain << noText << noKeyCode << QString();
    QTest::newRow("Caps Lock") << 66u << int(Qt::Key_CapsLock) << plain << noText << noKeyCode << QString();
    // Even a key with a scan code and a Qt key of its own yields nothing when no key code exists
    // for it.
    QTest::newRow("media play") << 172u << int(Qt::Key_MediaPlay) << plain << noText << noKeyCode << QString();
    // The text "x" does not help: keyCode takes no text, so text can shape a label but cannot
    // identify a key.
    QTest::newRow("nothing known") << noScanCode << int(Qt::Key_unknown) << plain << "x" << noKeyCode << QString();
    QTest::newRow("no scan code: Shift") << 0u << int(Qt::Key_Shift) << plain << noText << noKeyCode << QString();
}

// Both functions get the same event and must agree: either both return nothing or both give the
// same code. If they differed, a key could be captured as a binding and then not match when
// pressed.
void TestKeyboardShortcutMatching::keyTranslation()
{
    QFETCH(uint, scanCode);
    QFETCH(int, qtKey);
    QFETCH(Qt::KeyboardModifiers, flags);
    QFETCH(QString, text);
    QFETCH(int, keyCode);
    QFETCH(QString, key);

    const std::optional<std::uint16_t> code = KeyTranslation::keyCode(scanCode, qtKey, flags);
    const std::optional<KeyboardShortcutDefinition> definition =
        KeyTranslation::shortcutDefinition(scanCode, qtKey, flags, text);
    // There is no definition to look into in these rows, so the slot ends before the checks that
    // read its fields.
    if (keyCode == noKeyCode) {
        QCOMPARE(code, std::nullopt);
        QCOMPARE(definition, std::nullopt);
        return;
    }
    QCOMPARE(code, std::optional<std::uint16_t>(keyCode));
    // QVERIFY leaves the slot when it fails, so the lines below read the optional only when it
    // holds a value.
    QVERIFY(definition);
    QCOMPARE(definition->keyCode, keyCode);
    QCOMPARE(definition->key, key);
    // The expected set comes from modifierNames, which has its own rows above. For keypad Enter it
    // is empty, as the keypad flag is dropped.
    QCOMPARE(definition->modifiers, quorvel::modifierNames(flags));
}

// The rows cover the nine factory bindings, and Space a second time. Nothing here notices an
// action without a row, so a new factory binding needs one added by hand.
void TestKeyboardShortcutMatching::factoryBindingsAnswerTheirPhysicalKeys_data()
{
    using A = KeyboardShortcutActionID;
    QTest::addColumn<uint>("scanCode");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<Qt::KeyboardModifiers>("flags");
    QTest::addColumn<QString>("text");
    QTest::addColumn<KeyboardShortcutActionID>("action");

    const Qt::KeyboardModifiers plain;
    QTest::newRow("Space") << 65u << int(Qt::Key_Space) << plain << " " << A::togglePlayback;
    QTest::newRow("Esc") << 9u << int(Qt::Key_Escape) << plain << "\x1b" << A::stop;
    QTest::newRow("Return") << 36u << int(Qt::Key_Return) << plain << "\r" << A::cueAndStop;
    QTest::newRow("Shift Return") << 36u << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "\r"
                                  << A::cueAndPlay;
    QTest::newRow("J") << 44u << int(Qt::Key_J) << plain << "j" << A::nextCueAndPlay;
    QTest::newRow("L") << 46u << int(Qt::Key_L) << plain << "l" << A::nextCueAndStop;
    QTest::newRow("D") << 40u << int(Qt::Key_D) << plain << "d" << A::fadePlay;
    QTest::newRow("F") << 41u << int(Qt::Key_F) << plain << "f" << A::crossfade;
    QTest::newRow("G") << 42u << int(Qt::Key_G) << plain << "g" << A::fadeStop;
    // The keypad flag must not reach the captured definition, or Space would no longer equal its
    // factory binding, which has no modifiers.
    QTest::newRow("Space with Num Lock on") << 65u << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                            << " " << A::togglePlayback;
}

// Capturing a factory binding's key gives back exactly the factory binding, and pressing that
// key runs its action.
void TestKeyboardShortcutMatching::factoryBindingsAnswerTheirPhysicalKeys()
{
    QFETCH(uint, scanCode);
    QFETCH(int, qtKey);
    QFETCH(Qt::KeyboardModifiers, flags);
    QFETCH(QString, text);
    QFETCH(KeyboardShortcutActionID, action);

    const auto& factory = KeyboardShortcutDefaults::factoryDefaults();
    const std::optional<KeyboardShortcutDefinition> captured =
        KeyTranslation::shortcutDefinition(scanCode, qtKey, flags, text);
    QVERIFY(captured);
    // For the Shift Return row, scan code 36 with Shift gives code 36, label "Return" and
    // modifiers {shift}, which must equal the entry for cueAndPlay. A missing entry would give a
    // default-constructed definition and fail here.
    QCOMPARE(*captured, factory.value(raw(action)));

    const std::optional<std::uint16_t> code = KeyTranslation::keyCode(scanCode, qtKey, flags);
    QVERIFY(code);
    QCOMPARE(matchingCueKeyboardAction(*code, quorvel::modifierNames(flags), false, factory), OptionalAction(action));
}

// Main Return and keypad Enter share the label "Return" but are different keys.
void TestKeyboardShortcutMatching::capturedBindingMatchesOnlyItsOwnKey()
{
    const Qt::KeyboardModifiers shiftFlag(Qt::ShiftModifier);
    const std::optional<KeyboardShortcutDefinition> keypadEnter =
        KeyTranslation::shortcutDefinition(104, Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier, "\r");
    QVERIFY(keypadEnter);
    // The display string does not show that the key is on the keypad, so it cannot serve to tell
    // two bindings apart.
    QCOMPARE(keypadEnter->displayString(), QStringLiteral("⇧Return"));

    KeyboardShortcutBindingTable shortcuts;
    // This is the table's sole entry, so a press either runs fadeStop or nothing.
    shortcuts[raw(KeyboardShortcutActionID::fadeStop)] = *keypadEnter;

    // Does what handling a first press takes: translate the key, name the modifiers, look for the
    // action. A key without a code gives an empty result and never reaches the matcher.
    const auto press = [&](std::uint32_t scanCode, int qtKey, Qt::KeyboardModifiers flags) {
        const std::optional<std::uint16_t> code = KeyTranslation::keyCode(scanCode, qtKey, flags);
        return code ? matchingCueKeyboardAction(*code, quorvel::modifierNames(flags), false, shortcuts)
                    : OptionalAction();
    };
    QCOMPARE(press(104, Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier),
             OptionalAction(KeyboardShortcutActionID::fadeStop));
    // This press would also display as ⇧Return, but its code is 36 and the binding has 76.
    QCOMPARE(press(36, Qt::Key_Return, shiftFlag), OptionalAction());
    // The right key without Shift: the code matches, the empty modifier set does not.
    QCOMPARE(press(104, Qt::Key_Enter, Qt::KeypadModifier), OptionalAction());
}

QTEST_GUILESS_MAIN(TestKeyboardShortcutMatching)
#include "tst_keyboard_shortcut_matching.moc"
