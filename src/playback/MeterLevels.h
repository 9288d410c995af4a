#pragma once

namespace quorvel {

// Peak levels in dBFS of the sounding cue, before (pre) and after (post) the master gain.
// −80 is silence and the floor of every field; there is no ceiling.
struct MeterLevels {
    static constexpr float silence = -80.0f;

    float leftPre = silence;
    float rightPre = silence;
    float leftPost = silence;
    float rightPost = silence;

    static constexpr MeterLevels silent() { return {}; }

    friend bool operator==(const MeterLevels&, const MeterLevels&) = default;
};

} // namespace quorvel
