#pragma once

#include <QFont>

namespace quorvel::ui {

// The windows' text face (Noto Sans CJK JP) at a size in points (one point is one pixel).
QFont systemFont(double pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace quorvel::ui
