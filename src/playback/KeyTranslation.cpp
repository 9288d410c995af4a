/*
 * Translates a key event in two steps: first a code for which key was pressed, then a label to
 * show for it. The code comes from a linear search of the scan code table, or, when that finds
 * nothing, from a second table searched by Qt key and keypad flag. The label depends on the code
 * found, since some codes have fixed names, and otherwise comes from what the key types.
 * shortcutDefinition() joins both steps and gives up if there is no code. The functions share
 * constant tables and keep no state between calls, so they can be called in any order.
 */
#include "KeyTranslation.h"

#include "CueKeyboardShortcutMatching.h"

#include <array>

namespace quorvel {

namespace {

// Virtual key codes of the binding scheme, named after the key they stand for on an ANSI
// keyboard.
namespace Vk {
// Zero is a real code here, the one of A, so it cannot double as "no key". That is why the lookups
// below return an optional, and why callers must test for presence and not for a nonzero value.
constexpr std::uint16_t A = 0x00, S = 0x01, D = 0x02, F = 0x03, H = 0x04, G = 0x05, Z = 0x06, X = 0x07;
constexpr std::uint16_t C = 0x08, V = 0x09, IsoSection = 0x0A, B = 0x0B, Q = 0x0C, W = 0x0D, E = 0x0E;
constexpr std::uint16_t R = 0x0F, Y = 0x10, T = 0x11, Digit1 = 0x12, Digit2 = 0x13, Digit3 = 0x14;
// The values do not follow the order of the digits: 6 is 0x16 and 5 is 0x17, while 9 comes before
// 7. A code therefore has to be looked up and cannot be computed from a neighbouring key.
constexpr std::uint16_t Digit4 = 0x15, Digit6 = 0x16, Digit5 = 0x17, Equal = 0x18, Digit9 = 0x19;
constexpr std::uint16_t Digit7 = 0x1A, Minus = 0x1B, Digit8 = 0x1C, Digit0 = 0x1D, RightBracket = 0x1E;
constexpr std::uint16_t O = 0x1F, U = 0x20, LeftBracket = 0x21, I = 0x22, P = 0x23, Return = 0x24;
constexpr std::uint16_t L = 0x25, J = 0x26, Quote = 0x27, K = 0x28, Semicolon = 0x29, Backslash = 0x2A;
constexpr std::uint16_t Comma = 0x2B, Slash = 0x2C, N = 0x2D, M = 0x2E, Period = 0x2F, Tab = 0x30;
// Delete is the key that erases backwards, so both tables map Backspace to it. The PC key labelled
// Delete maps to ForwardDelete, 0x75.
constexpr std::uint16_t Space = 0x31, Grave = 0x32, Delete = 0x33, Escape = 0x35;
constexpr std::uint16_t KeypadDecimal = 0x41, KeypadMultiply = 0x43, KeypadPlus = 0x45;
constexpr std::uint16_t KeypadDivide = 0x4B, KeypadEnter = 0x4C, KeypadMinus = 0x4E, KeypadEquals = 0x51;
constexpr std::uint16_t Keypad0 = 0x52, Keypad1 = 0x53, Keypad2 = 0x54, Keypad3 = 0x55, Keypad4 = 0x56;
constexpr std::uint16_t Keypad5 = 0x57, Keypad6 = 0x58, Keypad7 = 0x59, Keypad8 = 0x5B, Keypad9 = 0x5C;
constexpr std::uint16_t JisYen = 0x5D, JisUnderscore = 0x5E, JisKeypadComma = 0x5F, JisEisu = 0x66;
constexpr std::uint16_t JisKana = 0x68;
// The function keys are scattered too: F1 is 0x7A, F2 is 0x78 and F3 is 0x63, so each needs a
// table row of its own.
constexpr std::uint16_t F1 = 0x7A, F2 = 0x78, F3 = 0x63, F4 = 0x76, F5 = 0x60, F6 = 0x61, F7 = 0x62;
constexpr std::uint16_t F8 = 0x64, F9 = 0x65, F10 = 0x6D, F11 = 0x67, F12 = 0x6F, F13 = 0x69, F14 = 0x6B;
constexpr std::uint16_t F15 = 0x71, F16 = 0x6A, F17 = 0x40, F18 = 0x4F, F19 = 0x50, F20 = 0x5A;
constexpr std::uint16_t Help = 0x72, Home = 0x73, PageUp = 0x74, ForwardDelete = 0x75, End = 0x77;
constexpr std::uint16_t PageDown = 0x79, LeftArrow = 0x7B, RightArrow = 0x7C, DownArrow = 0x7D;
constexpr std::uint16_t UpArrow = 0x7E;
} // namespace Vk

// Pairs one key position with its code. Several positions may share a code, as 118 and 146 both
// give Help and 100 and 130 both give JisKana. A position must have just one row, because the
// search stops at the first match and would ignore a second.
struct ScanCodeEntry {
    // Worked example: the space bar is evdev code 57, so it is 65 here, and its row gives 0x31,
    // which is 49 in decimal.
    std::uint32_t xkbKeycode;
    std::uint16_t keyCode;
};

// XKB keycodes (evdev code + 8) of a PC keyboard, by position. Insert sits where the Help key
// is; Henkan and Muhenkan, like the Hangul keys that Linux reports for the language keys of
// some JIS keyboards, sit where Kana and Eisu are.
constexpr std::array scanCodeTable{
    ScanCodeEntry{9, Vk::Escape},         ScanCodeEntry{10, Vk::Digit1},       ScanCodeEntry{11, Vk::Digit2},
    ScanCodeEntry{12, Vk::Digit3},        ScanCodeEntry{13, Vk::Digit4},       ScanCodeEntry{14, Vk::Digit5},
    ScanCodeEntry{15, Vk::Digit6},        ScanCodeEntry{16, Vk::Digit7},       ScanCodeEntry{17, Vk::Digit8},
    ScanCodeEntry{18, Vk::Digit9},        ScanCodeEntry{19, Vk::Digit0},       ScanCodeEntry{20, Vk::Minus},
    ScanCodeEntry{21, Vk::Equal},         ScanCodeEntry{22, Vk::Delete},       ScanCodeEntry{23, Vk::Tab},
    ScanCodeEntry{24, Vk::Q},             ScanCodeEntry{25, Vk::W},            ScanCodeEntry{26, Vk::E},
    ScanCodeEntry{27, Vk::R},             ScanCodeEntry{28, Vk::T},            ScanCodeEntry{29, Vk::Y},
    ScanCodeEntry{30, Vk::U},             ScanCodeEntry{31, Vk::I},            ScanCodeEntry{32, Vk::O},
    ScanCodeEntry{33, Vk::P},             ScanCodeEntry{34, Vk::LeftBracket},  ScanCodeEntry{35, Vk::RightBracket},
    ScanCodeEntry{36, Vk::Return},        ScanCodeEntry{38, Vk::A},            ScanCodeEntry{39, Vk::S},
    ScanCodeEntry{40, Vk::D},             ScanCodeEntry{41, Vk::F},            ScanCodeEntry{42, Vk::G},
    ScanCodeEntry{43, Vk::H},             ScanCodeEntry{44, Vk::J},            ScanCodeEntry{45, Vk::K},
    ScanCodeEntry{46, Vk::L},             ScanCodeEntry{47, Vk::Semicolon},    ScanCodeEntry{48, Vk::Quote},
    ScanCodeEntry{49, Vk::Grave},         ScanCodeEntry{51, Vk::Backslash},    ScanCodeEntry{52, Vk::Z},
    ScanCodeEntry{53, Vk::X},             ScanCodeEntry{54, Vk::C},            ScanCodeEntry{55, Vk::V},
    ScanCodeEntry{56, Vk::B},             ScanCodeEntry{57, Vk::N},            ScanCodeEntry{58, Vk::M},
    ScanCodeEntry{59, Vk::Comma},         ScanCodeEntry{60, Vk::Period},       ScanCodeEntry{61, Vk::Slash},
    ScanCodeEntry{63, Vk::KeypadMultiply}, ScanCodeEntry{65, Vk::Space},       ScanCodeEntry{67, Vk::F1},
    ScanCodeEntry{68, Vk::F2},            ScanCodeEntry{69, Vk::F3},           ScanCodeEntry{70, Vk::F4},
    ScanCodeEntry{71, Vk::F5},            ScanCodeEntry{72, Vk::F6},           ScanCodeEntry{73, Vk::F7},
    ScanCodeEntry{74, Vk::F8},            ScanCodeEntry{75, Vk::F9},           ScanCodeEntry{76, Vk::F10},
    ScanCodeEntry{79, Vk::Keypad7},       ScanCodeEntry{80, Vk::Keypad8},      ScanCodeEntry{81, Vk::Keypad9},
    ScanCodeEntry{82, Vk::KeypadMinus},   ScanCodeEntry{83, Vk::Keypad4},      ScanCodeEntry{84, Vk::Keypad5},
    ScanCodeEntry{85, Vk::Keypad6},       ScanCodeEntry{86, Vk::KeypadPlus},   ScanCodeEntry{87, Vk::Keypad1},
    ScanCodeEntry{88, Vk::Keypad2},       ScanCodeEntry{89, Vk::Keypad3},      ScanCodeEntry{90, Vk::Keypad0},
    ScanCodeEntry{91, Vk::KeypadDecimal}, ScanCodeEntry{94, Vk::IsoSection},   ScanCodeEntry{95, Vk::F11},
    ScanCodeEntry{96, Vk::F12},           ScanCodeEntry{97, Vk::JisUnderscore}, ScanCodeEntry{100, Vk::JisKana},
    ScanCodeEntry{102, Vk::JisEisu},      ScanCodeEntry{103, Vk::JisKeypadComma}, ScanCodeEntry{104, Vk::KeypadEnter},
    ScanCodeEntry{106, Vk::KeypadDivide}, ScanCodeEntry{110, Vk::Home},        ScanCodeEntry{111, Vk::UpArrow},
    ScanCodeEntry{112, Vk::PageUp},       ScanCodeEntry{113, Vk::LeftArrow},   ScanCodeEntry{114, Vk::RightArrow},
    ScanCodeEntry{115, Vk::End},          ScanCodeEntry{116, Vk::DownArrow},   ScanCodeEntry{117, Vk::PageDown},
    ScanCodeEntry{118, Vk::Help},         ScanCodeEntry{119, Vk::ForwardDelete}, ScanCodeEntry{125, Vk::KeypadEquals},
    ScanCodeEntry{130, Vk::JisKana},      ScanCodeEntry{131, Vk::JisEisu},     ScanCodeEntry{132, Vk::JisYen},
    ScanCodeEntry{146, Vk::Help},         ScanCodeEntry{191, Vk::F13},         ScanCodeEntry{192, Vk::F14},
    ScanCodeEntry{193, Vk::F15},          ScanCodeEntry{194, Vk::F16},         ScanCodeEntry{195, Vk::F17},
    ScanCodeEntry{196, Vk::F18},          ScanCodeEntry{197, Vk::F19},         ScanCodeEntry{198, Vk::F20},
};

// Pairs a Qt key and its keypad flag with a code. The two together identify a row, so a digit has
// two rows: Key_5 gives Digit5 without the flag and Keypad5 with it.
struct QtKeyEntry {
    int qtKey;
    // Describes the event to match, not the code that results. The row of Key_Enter has false here
    // although its code is KeypadEnter, and an event that carries the flag still reaches it
    // through the main-block fallback in keyCodeFromQtKey().
    bool keypad;
    std::uint16_t keyCode;
};

// For events without a scan code: the Qt key as a US layout produces it. Keys that exist both
// on the keypad and in the main block are told apart by the keypad flag.
constexpr std::array qtKeyTable{
    QtKeyEntry{Qt::Key_Space, false, Vk::Space},
    QtKeyEntry{Qt::Key_Return, false, Vk::Return},
    QtKeyEntry{Qt::Key_Enter, false, Vk::KeypadEnter},
    QtKeyEntry{Qt::Key_Escape, false, Vk::Escape},
    QtKeyEntry{Qt::Key_Tab, false, Vk::Tab},
    QtKeyEntry{Qt::Key_Backtab, false, Vk::Tab}, // Shift+Tab
    QtKeyEntry{Qt::Key_Backspace, false, Vk::Delete},
    QtKeyEntry{Qt::Key_Delete, false, Vk::ForwardDelete},
    QtKeyEntry{Qt::Key_Insert, false, Vk::Help},
    QtKeyEntry{Qt::Key_Help, false, Vk::Help},
    QtKeyEntry{Qt::Key_Home, false, Vk::Home},
    QtKeyEntry{Qt::Key_End, false, Vk::End},
    QtKeyEntry{Qt::Key_PageUp, false, Vk::PageUp},
    QtKeyEntry{Qt::Key_PageDown, false, Vk::PageDown},
    QtKeyEntry{Qt::Key_Left, false, Vk::LeftArrow},
    QtKeyEntry{Qt::Key_Right, false, Vk::RightArrow},
    QtKeyEntry{Qt::Key_Down, false, Vk::DownArrow},
    QtKeyEntry{Qt::Key_Up, false, Vk::UpArrow},
    QtKeyEntry{Qt::Key_A, false, Vk::A},
    QtKeyEntry{Qt::Key_B, false, Vk::B},
    QtKeyEntry{Qt::Key_C, false, Vk::C},
    QtKeyEntry{Qt::Key_D, false, Vk::D},
    QtKeyEntry{Qt::Key_E, false, Vk::E},
    QtKeyEntry{Qt::Key_F, false, Vk::F},
    QtKeyEntry{Qt::Key_G, false, Vk::G},
    QtKeyEntry{Qt::Key_H, false, Vk::H},
    QtKeyEntry{Qt::Key_I, false, Vk::I},
    QtKeyEntry{Qt::Key_J, false, Vk::J},
    QtKeyEntry{Qt::Key_K, false, Vk::K},
    QtKeyEntry{Qt::Key_L, false, Vk::L},
    QtKeyEntry{Qt::Key_M, false, Vk::M},
    QtKeyEntry{Qt::Key_N, false, Vk::N},
    QtKeyEntry{Qt::Key_O, false, Vk::O},
    QtKeyEntry{Qt::Key_P, false, Vk::P},
    QtKeyEntry{Qt::Key_Q, false, Vk::Q},
    QtKeyEntry{Qt::Key_R, false, Vk::R},
    QtKeyEntry{Qt::Key_S, false, Vk::S},
    QtKeyEntry{Qt::Key_T, false, Vk::T},
    QtKeyEntry{Qt::Key_U, false, Vk::U},
    QtKeyEntry{Qt::Key_V, false, Vk::V},
    QtKeyEntry{Qt::Key_W, false, Vk::W},
    QtKeyEntry{Qt::Key_X, false, Vk::X},
    QtKeyEntry{Qt::Key_Y, false, Vk::Y},
    QtKeyEntry{Qt::Key_Z, false, Vk::Z},
    QtKeyEntry{Qt::Key_0, false, Vk::Digit0},
    QtKeyEntry{Qt::Key_1, false, Vk::Digit1},
    QtKeyEntry{Qt::Key_2, false, Vk::Digit2},
    QtKeyEntry{Qt::Key_3, false, Vk::Digit3},
    QtKeyEntry{Qt::Key_4, false, Vk::Digit4},
    QtKeyEntry{Qt::Key_5, false, Vk::Digit5},
    QtKeyEntry{Qt::Key_6, false, Vk::Digit6},
    QtKeyEntry{Qt::Key_7, false, Vk::Digit7},
    QtKeyEntry{Qt::Key_8, false, Vk::Digit8},
    QtKeyEntry{Qt::Key_9, false, Vk::Digit9},
    QtKeyEntry{Qt::Key_Minus, false, Vk::Minus},
    QtKeyEntry{Qt::Key_Equal, false, Vk::Equal},
    QtKeyEntry{Qt::Key_BracketLeft, false, Vk::LeftBracket},
    QtKeyEntry{Qt::Key_BracketRight, false, Vk::RightBracket},
    QtKeyEntry{Qt::Key_Backslash, false, Vk::Backslash},
    QtKeyEntry{Qt::Key_Semicolon, false, Vk::Semicolon},
    QtKeyEntry{Qt::Key_Apostrophe, false, Vk::Quote},
    QtKeyEntry{Qt::Key_QuoteLeft, false, Vk::Grave},
    QtKeyEntry{Qt::Key_Comma, false, Vk::Comma},
    QtKeyEntry{Qt::Key_Period, false, Vk::Period},
    QtKeyEntry{Qt::Key_Slash, false, Vk::Slash},
    QtKeyEntry{Qt::Key_0, true, Vk::Keypad0},
    QtKeyEntry{Qt::Key_1, true, Vk::Keypad1},
    QtKeyEntry{Qt::Key_2, true, Vk::Keypad2},
    QtKeyEntry{Qt::Key_3, true, Vk::Keypad3},
    QtKeyEntry{Qt::Key_4, true, Vk::Keypad4},
    QtKeyEntry{Qt::Key_5, true, Vk::Keypad5},
    QtKeyEntry{Qt::Key_6, true, Vk::Keypad6},
    QtKeyEntry{Qt::Key_7, true, Vk::Keypad7},
    QtKeyEntry{Qt::Key_8, true, Vk::Keypad8},
    QtKeyEntry{Qt::Key_9, true, Vk::Keypad9},
    QtKeyEntry{Qt::Key_Period, true, Vk::KeypadDecimal},
    QtKeyEntry{Qt::Key_Comma, true, Vk::JisKeypadComma},
    QtKeyEntry{Qt::Key_Asterisk, true, Vk::KeypadMultiply},
    QtKeyEntry{Qt::Key_Plus, true, Vk::KeypadPlus},
    QtKeyEntry{Qt::Key_Minus, true, Vk::KeypadMinus},
    QtKeyEntry{Qt::Key_Slash, true, Vk::KeypadDivide},
    QtKeyEntry{Qt::Key_Equal, true, Vk::KeypadEquals},
    QtKeyEntry{Qt::Key_F1, false, Vk::F1},
    QtKeyEntry{Qt::Key_F2, false, Vk::F2},
    QtKeyEntry{Qt::Key_F3, false, Vk::F3},
    QtKeyEntry{Qt::Key_F4, false, Vk::F4},
    QtKeyEntry{Qt::Key_F5, false, Vk::F5},
    QtKeyEntry{Qt::Key_F6, false, Vk::F6},
    QtKeyEntry{Qt::Key_F7, false, Vk::F7},
    QtKeyEntry{Qt::Key_F8, false, Vk::F8},
    QtKeyEntry{Qt::Key_F9, false, Vk::F9},
    QtKeyEntry{Qt::Key_F10, false, Vk::F10},
    QtKeyEntry{Qt::Key_F11, false, Vk::F11},
    QtKeyEntry{Qt::Key_F12, false, Vk::F12},
    QtKeyEntry{Qt::Key_F13, false, Vk::F13},
    QtKeyEntry{Qt::Key_F14, false, Vk::F14},
    QtKeyEntry{Qt::Key_F15, false, Vk::F15},
    QtKeyEntry{Qt::Key_F16, false, Vk::F16},
    QtKeyEntry{Qt::Key_F17, false, Vk::F17},
    QtKeyEntry{Qt::Key_F18, false, Vk::F18},
    QtKeyEntry{Qt::Key_F19, false, Vk::F19},
    QtKeyEntry{Qt::Key_F20, false, Vk::F20},
};

// Searches the whole table, so the order of the rows does not affect the result. The lowest
// position listed is 9, so an event that reports 0 finds nothing and is left to the Qt key lookup.
std::optional<std::uint16_t> keyCodeFromScanCode(std::uint32_t nativeScanCode)
{
    for (const ScanCodeEntry& entry : scanCodeTable) {
        if (entry.xkbKeycode == nativeScanCode)
            return entry.keyCode;
    }
    // Positions left out of the table on purpose end here as well, such as 50, the left Shift key.
    // The Qt key table has no row for Shift either, so the second lookup also comes back empty.
    return std::nullopt;
}

// Prefers the row whose flag equals the one asked for and keeps a main-block row in reserve for
// keypad events. The fallback works in one direction: Key_Asterisk has just a keypad row, so
// without the flag it gives no code.
std::optional<std::uint16_t> keyCodeFromQtKey(int qtKey, bool keypad)
{
    // A keypad key without a keypad entry of its own (Enter, the arrows with Num Lock off) is
    // read as its main-block twin.
    std::optional<std::uint16_t> mainBlock;
    for (const QtKeyEntry& entry : qtKeyTable) {
        if (entry.qtKey != qtKey)
            continue;
        // An exact match ends the search at once. For Key_5 with the flag, the loop first passes
        // the main-block row and remembers 0x17, then meets the keypad row and returns 0x57.
        if (entry.keypad == keypad)
            return entry.keyCode;
        // Remembered and not returned, because a keypad row for the same key may still follow.
        // Returning here would turn the keypad digits into the main-block ones.
        if (!entry.keypad)
            mainBlock = entry.keyCode;
    }
    // Without the flag, a main-block row would already have returned above, so nothing is left to
    // offer. With it, Key_Up has no keypad row and ends here with UpArrow.
    return keypad ? mainBlock : std::nullopt;
}

// What the key types, case aside: Qt gives letter keys as their upper-case character whatever
// Ctrl, Alt, Meta or Caps Lock do, while the text holds control characters under Ctrl.
QString typedCharacters(int qtKey, const QString& text)
{
    // Qt::Key values below 0x01000000 are Unicode code points; above are special keys.
    const bool unicodeKey = qtKey > 0 && qtKey < 0x01000000;
    // Spaces and unprintable characters are no use as a label, so they fall through to the text
    // check, which rejects them by the same test. Key_Space with the text " " thus gives an empty
    // string.
    if (unicodeKey && QChar::isPrint(char32_t(qtKey)) && !QChar::isSpace(char32_t(qtKey))) {
        // fromUcs4() reads from an address, so the code point needs a variable of its own. Key_J
        // is 0x4A and becomes "J", even under Ctrl, when the event's text would be a control
        // character.
        const char32_t character = char32_t(qtKey);
        return QString::fromUcs4(&character, 1);
    }
    // One unsuitable character discards the whole text, so a label never shows just part of what
    // was typed. An empty text skips the loop and is returned empty, which keyName() takes as
    // "types nothing".
    for (const QChar character : text) {
        if (!character.isPrint() || character.isSpace())
            return QString();
    }
    return text;
}

} // namespace

namespace KeyTranslation {

// Position wins over meaning, which keeps bindings independent of the layout. On a French AZERTY
// keyboard the key at position 24 types A, yet it gets the code of Q, 0x0C. Asking the Qt key
// first would give the code of A and match a different physical key.
std::optional<std::uint16_t> keyCode(std::uint32_t nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (const std::optional<std::uint16_t> code = keyCodeFromScanCode(nativeScanCode))
        return code;
    // The two paths can differ for the same key. Keypad 8 with Num Lock off gives Keypad8 by its
    // position 80, but UpArrow here, where just Key_Up and the flag are known.
    return keyCodeFromQtKey(qtKey, modifiers.testFlag(Qt::KeypadModifier));
}

// The label is for display and does not identify the key: the 5 of the main block and the 5 of the
// keypad both show "5" and differ in their codes alone.
QString keyName(std::uint16_t keyCode, int qtKey, const QString& text)
{
    // These names must be chosen before looking at the characters, because these keys type white
    // space, control characters or nothing, and would otherwise end up as "Key " and a number.
    switch (keyCode) {
    case Vk::Return:
    case Vk::KeypadEnter:
        return QStringLiteral("Return");
    case Vk::Tab:
        return QStringLiteral("Tab");
    case Vk::Space:
        return QStringLiteral("Space");
    case Vk::Delete:
        return QStringLiteral("Delete");
    case Vk::Escape:
        return QStringLiteral("Esc");
    case Vk::ForwardDelete:
        return QStringLiteral("Forward Delete");
    case Vk::LeftArrow:
        return QStringLiteral("←");
    case Vk::RightArrow:
        return QStringLiteral("→");
    case Vk::DownArrow:
        return QStringLiteral("↓");
    case Vk::UpArrow:
        return QStringLiteral("↑");
    default:
        break;
    }
    const QString characters = typedCharacters(qtKey, text);
    // The Qt key's letters are upper-case already, so this matters for characters taken from the
    // text, where "é" becomes "É".
    if (!characters.isEmpty())
        return characters.toUpper();
    // The number is decimal. F1 has a Qt key above the Unicode range and no text, so its code 0x7A
    // shows as "Key 122".
    return QStringLiteral("Key ") + QString::number(keyCode);
}

std::optional<KeyboardShortcutDefinition> shortcutDefinition(std::uint32_t nativeScanCode, int qtKey,
                                                             Qt::KeyboardModifiers modifiers, const QString& text)
{
    // No label is made without a code, since a binding could not be matched by its label.
    const std::optional<std::uint16_t> code = keyCode(nativeScanCode, qtKey, modifiers);
    if (!code)
        return std::nullopt;
    // The label is built from the same code that is stored, so the two agree whichever table
    // supplied it. The modifiers are passed on whole, with the keypad flag still among them.
    return KeyboardShortcutDefinition(*code, keyName(*code, qtKey, text), modifierNames(modifiers));
}

} // namespace KeyTranslation

} // namespace quorvel
