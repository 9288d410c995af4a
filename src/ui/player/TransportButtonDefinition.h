#pragma once

#include "ImmediateOutlinedControlButton.h"
#include "KeyboardControlFeedback.h"
#include "KeyboardShortcutActionID.h"

#include <QColor>
#include <QList>
#include <QString>

namespace quorvel::ui {

// One button of the transport panel: what it shows, whose key it shows, and which keyboard flash
// lights it. The flash case also names the button's action.
struct TransportButtonDefinition {
    enum class Row { navigation, play, fade };

    Row row;
    QString title;
    QString systemImage;
    QColor color;
    KeyboardShortcutActionID keyAction;
    KeyboardControlFeedback litWhen;

    // The button's options; the shortcut is filled in from the bindings in effect.
    ImmediateOutlinedControlButton::Options buttonOptions() const;

    // Size and flags shared by every button of a row.
    static double minHeight(Row row);
    static double fontSize(Row row);
    static bool emphasizesShortcut(Row row);
    static bool usesNeutralAppearance(Row row);
    static bool stacksLabelVertically(Row row);

    // The ten buttons: navigation row, play row, fade panel, each left to right.
    static const QList<TransportButtonDefinition>& all();
    static QList<TransportButtonDefinition> inRow(Row row);
};

} // namespace quorvel::ui
