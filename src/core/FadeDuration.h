#pragma once

namespace quorvel::FadeDuration {

// The longest fade-in, fade-out or crossfade, in seconds: a longer stored or asked length is
// taken as this.
inline constexpr double longest = 20.0;

} // namespace quorvel::FadeDuration
