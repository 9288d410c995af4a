#pragma once

#include <QPalette>
#include <QString>

#include <optional>

namespace quorvel::ui {

// The light and the dark palette of the application's windows (window, control and text colours
// and the accent), which the desktop's own appearance chooses between.
namespace ApplicationPalette {

enum class Appearance { light, dark };

QPalette palette(Appearance appearance);
// "light" or "dark" (any case); none for anything else.
std::optional<Appearance> appearanceNamed(const QString& name);

} // namespace ApplicationPalette

} // namespace quorvel::ui
