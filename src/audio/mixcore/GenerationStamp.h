#pragma once

#include <cstdint>

// A seek generation and a frame index packed into one 64-bit word, so that one atomic load sees
// both or neither. Generations take the low 24 bits of a counter that starts at 1 (0 means "none";
// wrapping after 16 million seeks is harmless because only equality is ever tested); indices take
// 40 bits, about 260 days of frames at 48 kHz.
namespace quorvel::audio::GenerationStamp {

inline constexpr int indexBits = 40;
inline constexpr std::uint64_t indexMask = (std::uint64_t(1) << indexBits) - 1;
inline constexpr std::uint32_t generationMask = (std::uint32_t(1) << 24) - 1;

constexpr std::uint64_t pack(std::uint32_t generation, std::uint64_t index)
{
    return (std::uint64_t(generation & generationMask) << indexBits) | (index & indexMask);
}

constexpr std::uint32_t generation(std::uint64_t stamp) { return std::uint32_t(stamp >> indexBits); }

constexpr std::uint64_t index(std::uint64_t stamp) { return stamp & indexMask; }

// The generation after `generation`, skipping 0.
constexpr std::uint32_t next(std::uint32_t generation)
{
    const std::uint32_t following = (generation + 1) & generationMask;
    return following == 0 ? 1 : following;
}

} // namespace quorvel::audio::GenerationStamp
