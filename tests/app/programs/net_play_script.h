#pragma once

#include <cstdint>

// What the network play driver plays and the test expects: a chain of
// engines of set lengths, and the local inputs of each side in each frame.
inline constexpr uint32_t NET_PLAY_ENGINES = 3;
inline constexpr uint32_t NET_PLAY_FRAMES[NET_PLAY_ENGINES] = {12, 9, 15};

// The mask of the 16 inputs that side 0 (the host) or 1 pressed in a frame
// (from 1) of an engine (from 0).
inline uint32_t netPlayInputs(uint32_t side, uint32_t engine, uint32_t frame)
{
    uint32_t x = (side + 1) * 0x9E3779B9u ^ (engine + 1) * 0x85EBCA6Bu ^ frame * 0xC2B2AE35u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x & 0xFFFFu;
}
