/*
 * Builds a complete QPalette for a requested appearance and turns a name into such an appearance.
 * The colours shared with hand-painted controls come from quorvel::ui::Appearance, while the
 * button and bevel shades are chosen here. Because the Window role gets that class's own window
 * colour, Appearance::fromPalette() reads the finished palette back as the same scheme.
 */
#include "ApplicationPalette.h"

#include "Appearance.h"

namespace quorvel::ui::ApplicationPalette {

QPalette palette(Appearance appearance)
{
    const bool dark = appearance == Appearance::dark;
    // Inside this namespace plain Appearance means the enum, so the colour class of the same name
    // has to be written with its full qualification.
    const quorvel::ui::Appearance colours(dark ? quorvel::ui::Appearance::Scheme::dark
                                               : quorvel::ui::Appearance::Scheme::light);
    const QColor window = colours.windowBackground();
    const QColor control = colours.controlBackground();
    const QColor text = colours.primaryText();
    const QColor secondaryText = colours.secondaryText();
    const QColor accent = colours.accent();
    const QColor button = dark ? QColor(0x4A, 0x4A, 0x4A) : QColor(0xFF, 0xFF, 0xFF);

    QPalette palette;
    // Setting a role without naming a group writes it for the active, inactive and disabled groups
    // alike.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, control);
    palette.setColor(QPalette::AlternateBase, dark ? QColor(0x28, 0x28, 0x28) : QColor(0xF5, 0xF5, 0xF5));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, secondaryText);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::ToolTipBase, control);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, dark ? QColor(0x5A, 0x5A, 0x5A) : QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::Midlight, dark ? QColor(0x46, 0x46, 0x46) : QColor(0xE0, 0xE0, 0xE0));
    palette.setColor(QPalette::Mid, dark ? QColor(0x3C, 0x3C, 0x3C) : QColor(0xC8, 0xC8, 0xC8));
    palette.setColor(QPalette::Dark, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xA0, 0xA0, 0xA0));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // This has to follow the calls above, since each of them also writes the disabled group and
    // would replace the dimmer text colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, secondaryText);
    return palette;
}

std::optional<Appearance> appearanceNamed(const QString& name)
{
    if (name.compare(QStringLiteral("light"), Qt::CaseInsensitive) == 0)
        return Appearance::light;
    if (name.compare(QStringLiteral("dark"), Qt::CaseInsensitive) == 0)
        return Appearance::dark;
    // The whole name has to match, so an empty string or one with surrounding spaces ends here
    // too.
    return std::nullopt;
}

} // namespace quorvel::ui::ApplicationPalette
