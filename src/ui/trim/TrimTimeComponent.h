#pragma once

namespace quorvel::ui {

// The three parts of a time field.
enum class TrimTimeComponent { hours, minutes, seconds };

} // namespace quorvel::ui
