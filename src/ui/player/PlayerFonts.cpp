#include "PlayerFonts.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ui::PlayerFonts {

QFont system(double pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    // Rounded down: a size worked out to fit a width must not grow past it.
    font.setPixelSize(std::max(1, int(std::floor(pixelSize + 1e-6))));
    font.setWeight(weight);
    return font;
}

} // namespace quorvel::ui::PlayerFonts
