#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

namespace quorvel::ui {

// The icons of the windows, by the names the rest of the system uses for them ("folder",
// "plus.square", ...). Each is a glyph of the Material Icons font that Debian ships, drawn at
// whatever size it is shown, so it is never a scaled bitmap.
namespace IconCatalogue {

// The font's codepoint for an icon name, or none for a name the catalogue does not know.
std::optional<char32_t> codepoint(const QString& name);
// The icon in the given colour; an empty icon for an unknown name or when the font is missing.
QIcon icon(const QString& name, const QColor& colour);

} // namespace IconCatalogue

} // namespace quorvel::ui
