#pragma once

namespace quorvel::ui {

// The two boundaries of the kept part: START and END.
enum class TrimMarker { inPoint, outPoint };

} // namespace quorvel::ui
