#pragma once

#include "KeyboardShortcutDefinition.h"

#include <optional>

class QWidget;

namespace quorvel::ui {

// The small modal prompt that records the next key press for a binding.
namespace ShortcutCapturePanel {

inline const QString messageText = QStringLiteral("新しいキー操作");
inline const QString informativeText = QStringLiteral("割り当てたいキーの組み合わせを押してください。");
inline const QString cancelTitle = QStringLiteral("キャンセル");

// Shows the prompt over `parent` and waits. Every key press of the application goes to it while
// it is open, Escape, Return and the arrows included; only its "キャンセル" button cancels. The
// key, or none when cancelled.
std::optional<KeyboardShortcutDefinition> capture(QWidget* parent);

} // namespace ShortcutCapturePanel

} // namespace quorvel::ui
