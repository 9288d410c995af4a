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
        follow,     // the voice starts on the frame where `leader`'s sound of generation
                    // `generation` ends (its armed end or the end of its file, whichever comes
                    // first; with `atArmedEnd` only its armed end); play or pause cancel
        keepPlaying,  // after a seek: plays on from the new position, unless its sound has ended
    };

    Type type = Type::play;
    Voice* voice = nullptr;
    const Voice* leader = nullptr;  // follow
    double volume = 0.0;
    std::int64_t rampFrames = 0;
    std::int64_t frame = 0;
    std::uint32_t generation = 0;
    std::uint32_t serial = 0;  // setVolume: reported back once the voice's gain has arrived
    bool atArmedEnd = false;   // follow
};

} // namespace quorvel::audio
