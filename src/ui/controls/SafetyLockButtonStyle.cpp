/*
 * Chooses icon, tint and help text from the lock state alone, keeping nothing, so callers ask
 * again after a change.
 */
#include "SafetyLockButtonStyle.h"

namespace quorvel::ui::SafetyLockButtonStyle {

QString iconName(bool isLocked)
{
    return isLocked ? QStringLiteral("lock.fill") : QStringLiteral("lock.open.fill");
}

QColor tint(bool isLocked, const Appearance& appearance)
{
    return isLocked ? QColor(0xE5, 0x39, 0x35) : appearance.secondaryText();
}

QString helpText(const QString& label, bool isLocked)
{
    // The label is joined without a space, as Japanese particles follow their noun directly.
    return label + (isLocked ? QStringLiteral("のロックを解除") : QStringLiteral("をロック"));
}

} // namespace quorvel::ui::SafetyLockButtonStyle
