#pragma once

#include <cstdint>

// The engine of the lock-step that the net_packets fuzz target plays and
// that its seeds follow: the seed, the handshake, a frame, the start, this
// many frames more, the stop.
inline constexpr uint32_t NET_MATCH_FRAMES = 8;
