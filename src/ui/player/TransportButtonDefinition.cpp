/*
 * Holds the fixed table of transport buttons and derives the look of each one from its row. A
 * caller walks all() or inRow() and calls buttonOptions(), which joins a definition's own title,
 * image and colour with the sizes and flags of its row. The table is shared and read-only, so a
 * row's look changes in the static functions, not per button.
 */
#include "TransportButtonDefinition.h"

#include "Appearance.h"

namespace quorvel::ui {

ImmediateOutlinedControlButton::Options TransportButtonDefinition::buttonOptions() const
{
    // A play-row button, for example, gets height 120, font size 42 and an emphasized shortcut,
    // with neither the neutral look nor the stacked label.
    ImmediateOutlinedControlButton::Options options;
    options.title = title;
    options.systemImage = systemImage;
    options.color = color;
    options.minHeight = minHeight(row);
    options.fontSize = fontSize(row);
    options.emphasizesShortcut = emphasizesShortcut(row);
    options.usesNeutralAppearance = usesNeutralAppearance(row);
    options.stacksLabelVertically = stacksLabelVertically(row);
    return options;
}

double TransportButtonDefinition::minHeight(Row row)
{
    // These heights equal navigationHeight, playHeight and fadeButtonHeight in
    // TransportPanelLayout and need to change together with them.
    switch (row) {
    case Row::navigation:
        return 98;
    case Row::play:
        return 120;
    case Row::fade:
        break;
    }
    return 70;
}

double TransportButtonDefinition::fontSize(Row row)
{
    return row == Row::play ? 42 : 18;
}

bool TransportButtonDefinition::emphasizesShortcut(Row row)
{
    return row != Row::navigation;
}

bool TransportButtonDefinition::usesNeutralAppearance(Row row)
{
    return row == Row::navigation;
}

bool TransportButtonDefinition::stacksLabelVertically(Row row)
{
    return row == Row::navigation;
}

const QList<TransportButtonDefinition>& TransportButtonDefinition::all()
{
    using Action = KeyboardShortcutActionID;
    using Lit = KeyboardControlFeedback;
    const QColor green = Appearance::playbackGreen();
    // Built on the first call and kept for the program's life, so references to it stay valid;
    // green is fixed at that call's value. Each litWhen appears once because TransportPanel uses
    // it as a map key, while play and pause share togglePlayback. Within a row, the order here
    // decides which rectangle a button gets.
    static const QList<TransportButtonDefinition> buttons{
        {Row::navigation, QStringLiteral("最初で停止"), QStringLiteral("backward.end.fill"), QColor(0x8E, 0x24, 0xAA),
         Action::cueAndStop, Lit::cueAndStop},
        {Row::navigation, QStringLiteral("最初から再生"), QStringLiteral("backward.end.fill"), QColor(0xFB, 0x8C, 0x00),
         Action::cueAndPlay, Lit::cueAndPlay},
        {Row::navigation, QStringLiteral("次を再生"), QStringLiteral("forward.end.fill"), QColor(0x29, 0xB6, 0xF6),
         Action::nextCueAndPlay, Lit::nextCueAndPlay},
        {Row::navigation, QStringLiteral("次で停止"), QStringLiteral("forward.end.fill"), QColor(0xEC, 0x40, 0x7A),
         Action::nextCueAndStop, Lit::nextCueAndStop},
        {Row::play, QStringLiteral("再生"), QStringLiteral("play.fill"), green, Action::togglePlayback, Lit::play},
        {Row::play, QStringLiteral("一時停止"), QStringLiteral("pause.fill"), QColor(0x1E, 0x88, 0xE5),
         Action::togglePlayback, Lit::pause},
        {Row::play, QStringLiteral("停止"), QStringLiteral("stop.fill"), QColor(0xE5, 0x39, 0x35), Action::stop, Lit::stop},
        {Row::fade, QStringLiteral("フェード再生"), QStringLiteral("speaker.wave.2.fill"), green, Action::fadePlay,
         Lit::fadePlay},
        {Row::fade, QStringLiteral("クロスフェード"), QStringLiteral("shuffle"), QColor(0xFB, 0x8C, 0x00), Action::crossfade,
         Lit::crossfade},
        {Row::fade, QStringLiteral("フェード停止"), QStringLiteral("speaker.slash.fill"), QColor(0xE5, 0x39, 0x35),
         Action::fadeStop, Lit::fadeStop},
    };
    return buttons;
}

QList<TransportButtonDefinition> TransportButtonDefinition::inRow(Row row)
{
    // Copies the matches in table order; the play row gives three.
    QList<TransportButtonDefinition> buttons;
    for (const TransportButtonDefinition& button : all())
        if (button.row == row)
            buttons.append(button);
    return buttons;
}

} // namespace quorvel::ui
