#pragma once

#include <QFont>

namespace quorvel::ui {

// The system font of the windows (Noto Sans CJK JP) at a size in design pixels. Sizes that are
// not whole pixels are rounded; the painter's scale makes them sharp at any size.
namespace SystemFont {

QFont font(double pixelSize, QFont::Weight weight = QFont::Normal);
// The given font (family, style) at a size in pixels and a weight.
QFont resized(const QFont& base, double pixelSize, QFont::Weight weight);

} // namespace SystemFont

} // namespace quorvel::ui
