#include "game/net/net_latency.h"

#include <cmath>

namespace {

// The float just below 1, added before truncating to round up; in float
// arithmetic a whole value of 1 or more gains 1 as well.
constexpr float ROUND_UP = 0.99999994f;
// 2^32, the first float that no longer fits a u32.
constexpr float U32_END = 4294967296.0f;

} // namespace

NetLatency netLatencyFromSamples(const uint32_t* samples)
{
    float sum = 0.0f;
    for (size_t k = 0; k < NET_PING_COUNT; ++k)
        sum += static_cast<float>(samples[k]);
    const float mean = sum / 256.0f;
    float squares = 0.0f;
    for (size_t k = 0; k < NET_PING_COUNT; ++k) {
        const float difference = static_cast<float>(samples[k]) / 2.0f - mean;
        squares += difference * difference;
    }
    const float deviation = std::sqrt(squares * (1.0f / 127.0f));
    const float latency = mean + 3.0f * deviation + ROUND_UP;
    return NetLatency{latency < U32_END ? static_cast<uint32_t>(latency) : UINT32_MAX, mean, deviation};
}

NetLatencyFit netLatencyFit(const NetLatency& figures)
{
    if (!std::isfinite(figures.mean) || !std::isfinite(figures.deviation))
        return NetLatencyFit::NotNumbers;
    return figures.latency <= NET_LATENCY_LIMIT_MS ? NetLatencyFit::Usable : NetLatencyFit::TooSlow;
}
