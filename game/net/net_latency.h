#pragma once

#include <cstddef>
#include <cstdint>

// The latency of a match, measured by the joining side with one-byte round
// trips and sent to the host, so both derive the same input delay from it.
// Every step is 32-bit float arithmetic, as the two sides must agree.

inline constexpr size_t NET_PING_COUNT = 128;
// The most a host accepts: beyond it the input delay would make the match
// unplayable and its delay ring needlessly large.
inline constexpr uint32_t NET_LATENCY_LIMIT_MS = 1000;

struct NetLatency {
    uint32_t latency; // ms: the basis of the input delay
    float mean; // half the mean round trip, ms
    float deviation; // standard deviation of the half round trips
};

// From NET_PING_COUNT samples, each a round trip's elapsed milliseconds + 1:
// mean = sum / 256, deviation over the halves with 127 degrees of freedom,
// latency = mean + 3 deviations rounded up.
NetLatency netLatencyFromSamples(const uint32_t* samples);

// Whether a match can be played on the figures: finite mean and deviation
// (anything else is no measurement at all) and a latency up to the limit.
enum class NetLatencyFit {
    Usable,
    TooSlow,
    NotNumbers,
};
NetLatencyFit netLatencyFit(const NetLatency& figures);
