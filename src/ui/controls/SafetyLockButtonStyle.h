#pragma once

#include "Appearance.h"

#include <QColor>
#include <QString>

namespace quorvel::ui {

// What a safety lock shows for its state: the closed padlock in red while locked, the open one in
// the secondary colour while unlocked, and the help text that says what pressing it will do.
namespace SafetyLockButtonStyle {

inline constexpr double iconSize = 15;
inline constexpr double minimumFrame = 24;

QString iconName(bool isLocked);
QColor tint(bool isLocked, const Appearance& appearance);
// "<label>のロックを解除" while locked, "<label>をロック" while unlocked.
QString helpText(const QString& label, bool isLocked);

} // namespace SafetyLockButtonStyle

} // namespace quorvel::ui
