/*
 * Builds fonts of a whole pixel size and given weight, from the fixed family or from a copy of
 * another font.
 */
#include "SystemFont.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ui::SystemFont {

QFont font(double pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    // Qt takes only positive whole pixel sizes: 13.5 becomes 14 and 0.3 becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

QFont resized(const QFont& base, double pixelSize, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

} // namespace quorvel::ui::SystemFont
