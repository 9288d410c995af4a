#pragma once

#include "KeyboardShortcutDefinition.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

namespace quorvel {

// Turns a key event into the terms of the key bindings. Bindings name physical keys by the
// virtual key codes of the ANSI (US) keyboard layout: 49 Space, 36 Return, 53 Esc, 38 J, 76
// keypad Enter, 123-126 the arrows, and so on. The stored bindings and the factory table use
// that scheme, so every machine reads them as the same physical keys whatever its layout.
//
// The event arrives as plain values (QKeyEvent's nativeScanCode(), key(), modifiers() and
// text()), so this needs no GUI library and tests can state any event directly.
namespace KeyTranslation {

// The code of the physical key. The scan code is the XKB keycode (evdev code + 8), which both
// the X11 and the Wayland platform plugins report. Events without a known scan code (synthetic
// ones, the offscreen platform) fall back to the Qt key, with the keypad flag telling keypad
// keys apart. Modifier and lock keys, media keys and keys without a counterpart in the scheme
// give none: they can be neither bound nor matched.
std::optional<std::uint16_t> keyCode(std::uint32_t nativeScanCode, int qtKey, Qt::KeyboardModifiers modifiers);

// The label of a key: Return (main or keypad), Tab, Space, Delete, Esc, Forward Delete and the
// arrows have fixed names; any other key shows the character it types without Ctrl, Alt or
// Meta, upper-cased (the Qt key's character, else the event's printable text); a key that types
// nothing shows "Key " and its code.
QString keyName(std::uint16_t keyCode, int qtKey, const QString& text);

// The binding a key press makes (code, label and modifier names), or none for a key without a
// code.
std::optional<KeyboardShortcutDefinition> shortcutDefinition(std::uint32_t nativeScanCode, int qtKey,
                                                             Qt::KeyboardModifiers modifiers, const QString& text);

} // namespace KeyTranslation

} // namespace quorvel
