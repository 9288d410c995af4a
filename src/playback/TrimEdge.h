#pragma once

namespace quorvel {

namespace audio {
class AudioFilePlayer;
} // namespace audio

// The edges of a trimmed cue, the same for the cue player and the trim editor's preview: a cut
// start opens with a short fade so that it does not click, and the sound ends at the trim end on
// a short ramp that lands on silence there.
class TrimEdge {
public:
    static constexpr double fadeDuration = 0.005;

    // Arms `player` to cut its sound itself, to the frame, at `end`: with `fades` on a ramp of up
    // to fadeDuration that lands on silence there (shorter when less is left), else hard. So the
    // sound stops at the end whenever the task that waits for it runs. Returns the seconds left
    // to play up to `end`.
    static double armEnd(audio::AudioFilePlayer& player, double end, bool fades);
    // Brings a player that starts at silence up to `volume` over fadeDuration.
    static void fadeIn(audio::AudioFilePlayer& player, float volume);
};

} // namespace quorvel
