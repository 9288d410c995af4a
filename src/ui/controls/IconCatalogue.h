#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace quorvel::ui {

// The icons of the windows, by the names the rest of the system uses for them ("folder",
// "plus.square", ...). Each is a glyph of the Material Icons font that Debian ships, drawn at
// whatever size it is shown, so it is never a scaled bitmap.
namespace IconCatalogue {

// The font's codepoint for an icon name, or none for a name the catalogue does not know.
std::optional<char32_t> codepoint(const QString& name);
// Whether the glyph is drawn as its mirror image (the font has only one side of a pair).
bool isMirrored(const QString& name);
// The family of the icon font, for controls that draw a glyph as text; empty when it is missing.
QString fontFamily();
// Draws the icon centred in `rect`, as large as its shorter side; false (and nothing drawn) for an
// unknown name or a missing font. For controls that paint themselves.
bool paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& colour);
// The icon in the given colour; an empty icon for an unknown name or when the font is missing.
QIcon icon(const QString& name, const QColor& colour);

} // namespace IconCatalogue

} // namespace quorvel::ui
