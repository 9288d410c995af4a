#pragma once

namespace quorvel::ui {

// Tells the toolkit how assistive technology sees our own controls: a button of ours is one
// pressable button, a SingleLineSlider one adjustable value with its unit.
namespace ControlAccessibleFactory {

// Safe to call many times; installs once.
void install();

} // namespace ControlAccessibleFactory

} // namespace quorvel::ui
