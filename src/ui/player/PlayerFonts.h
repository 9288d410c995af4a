#pragma once

#include <QFont>

namespace quorvel::ui::PlayerFonts {

// The system font (Noto Sans CJK JP) at a size in design pixels. Callers that paint in design
// units use it as it is: the painter's scale takes it to the screen.
QFont system(double pixelSize, QFont::Weight weight = QFont::Normal);

// Text styles of the player area.
inline QFont headline() { return system(13, QFont::DemiBold); }
inline QFont title3() { return system(15); }
// The selected cue's name.
inline QFont cueTitle() { return system(36, QFont::Bold); }

} // namespace quorvel::ui::PlayerFonts
