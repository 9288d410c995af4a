#pragma once

namespace quorvel {

// The three fade times of a show, in the order the transport panel shows them.
enum class FadeKind { fadeIn, crossfade, fadeOut };

} // namespace quorvel
