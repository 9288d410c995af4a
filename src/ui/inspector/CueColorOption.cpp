/*
 * Builds the fixed list on the first call and returns the same list by reference afterwards; its
 * order decides where each colour lands in the panel's grid.
 */
#include "CueColorOption.h"

namespace quorvel::ui {

const QList<CueColorOption>& CueColorOption::all()
{
    static const QList<CueColorOption> options{
        {QStringLiteral("赤"), QStringLiteral("#E53935")}, {QStringLiteral("青"), QStringLiteral("#1E88E5")},
        {QStringLiteral("黄"), QStringLiteral("#FDD835")}, {QStringLiteral("緑"), QStringLiteral("#43A047")},
        {QStringLiteral("橙"), QStringLiteral("#FB8C00")}, {QStringLiteral("桃"), QStringLiteral("#FF2D95")},
        {QStringLiteral("紫"), QStringLiteral("#8E24AA")}, {QStringLiteral("黒"), QStringLiteral("#111111")},
    };
    return options;
}

} // namespace quorvel::ui
