#pragma once

#include <cstdint>

namespace quorvel::audio {

class Voice;

// One instruction for the thread that renders a voice, as a fixed-size record that crosses the
// command queue by copy. The renderer applies queued commands at the start of a block, in order.
struct MixerCommand {
    enum class Type : std::uint8_t {
        attach,     // the mixer takes the voice (which the sender no longer touches)
        detach,     // the mixer lets the voice go and hands it back through its retire queue
        play,       // the voice sounds from its position
        pause,      // the voice falls silent and keeps its position
        setVolume,  // `volume` at once (rampFrames 0) or as a linear ramp over `rampFrames`
        seek,       // play generation `generation` from its origin; older sound is dropped
        armEnd,     // generation `generation` falls silent `frame` frames after its origin, the last
                    // `rampFrames` of them ramping down to silence; a later armEnd replaces it
    };

    Type type = Type::play;
    Voice* voice = nullptr;
    double volume = 0.0;
    std::int64_t rampFrames = 0;
    std::int64_t frame = 0;
    std::uint32_t generation = 0;
    std::uint32_t serial = 0;  // setVolume: reported back once the voice's gain has arrived
};

} // namespace quorvel::audio
