/*
 * Runs a material's texture animation on its vertex copy. l3dTexAnimStart clears the counters and
 * derives the scroll periods from the range of the source coordinates. l3dTexAnimStep, called once
 * per frame, rewrites the copy's coordinates from the source, then adds the scroll and wave
 * offsets. Start has to run first, because step reads the parameters through the pointer that
 * start stores. Those parameters must outlive the state.
 */
#include "model/anim/l3d_texanim.h"

#include "base/dbtl/dmath.h"

#include <algorithm>
#include <cmath>

namespace {

// How many steps of `step` the coordinates take to pass `limit`, as a
// 32-bit signed count stored unsigned. A count beyond 32 bits (a step of 0
// or next to it) saturates instead of being undefined; no count at all (0 /
// 0) is 0.
std::uint32_t ScrollPeriod(float step, float limit, float smallest, float largest)
{
    const double quotient = step > 0.0f ? (static_cast<double>(limit) - largest) / step
                                        : (static_cast<double>(smallest) - limit) / step;
    // Truncating toward zero and adding 1 counts the unmoved frame. For step 0.25, limit 1 and
    // largest 0.5, the quotient is 2 and the period 3, so the offsets 0, 0.25 and 0.5 repeat.
    const double period = std::trunc(quotient) + 1.0;
    if (std::isnan(period))
        return 0;
    const double saturated = std::clamp(period, -2147483648.0, 2147483647.0);
    // Clamping to the int32 range first keeps the conversion defined; a negative period then wraps
    // to a large unsigned value.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(saturated));
}

// Sine table index of counter / (period - 1) of a turn; a period of 0 or 1
// divides by 1.
std::uint32_t WaveIndex(std::uint32_t counter, std::uint32_t period)
{
    const std::uint32_t divisor = std::max<std::uint32_t>(period - 1, 1);
    const float phase = static_cast<float>(counter) / static_cast<float>(divisor);
    const double turns = static_cast<double>(phase * 6.2831855f) * 651.8986469044033;
    // fmod wraps the index into 0 to 4095. The V lookup adds 1024 to it, reaching up to 5119.
    return static_cast<std::uint32_t>(std::fmod(std::trunc(turns), 4096.0));
}

void Advance(std::uint32_t& counter, std::uint32_t period)
{
    // A period of 0 never matches after an increment, so such a counter runs on until it wraps at
    // 2^32.
    if (++counter == period)
        counter = 0;
}

} // namespace

void l3dTexAnimStart(L3D_OBJINST_TSR& tsr, const L3D_TEXANIM_PARAMS& params, const L3D_RENDERER_VERTEX* source,
                     std::uint32_t count)
{
    tsr = L3D_OBJINST_TSR{};
    tsr.params = &params;
    // With scroll off or no vertices, both scroll periods stay 0.
    if (!params.scrollOn || count == 0)
        return;
    float minU = source[0].u;
    float maxU = source[0].u;
    float minV = source[0].v;
    float maxV = source[0].v;
    for (std::uint32_t i = 1; i < count; ++i) {
        minU = std::min(minU, source[i].u);
        maxU = std::max(maxU, source[i].u);
        minV = std::min(minV, source[i].v);
        maxV = std::max(maxV, source[i].v);
    }
    tsr.scrollPeriodU = ScrollPeriod(params.scrollStepU, params.scrollLimitU, minU, maxU);
    tsr.scrollPeriodV = ScrollPeriod(params.scrollStepV, params.scrollLimitV, minV, maxV);
}

void l3dTexAnimStep(L3D_OBJINST_TSR& tsr, const L3D_RENDERER_VERTEX* source, L3D_RENDERER_VERTEX* copy,
                    std::uint32_t count)
{
    const L3D_TEXANIM_PARAMS& params = *tsr.params;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Only u and v are rewritten; the copy's other fields keep what they had.
        copy[i].u = source[i].u;
        copy[i].v = source[i].v;
    }
    if (params.scrollOn) {
        // The counter before it is raised: the first frame shows no scroll.
        const float offsetU = static_cast<float>(tsr.scrollCounterU) * params.scrollStepU;
        const float offsetV = static_cast<float>(tsr.scrollCounterV) * params.scrollStepV;
        for (std::uint32_t i = 0; i < count; ++i) {
            // A zero counter leaves the coordinate exactly as the source.
            if (tsr.scrollCounterU != 0)
                copy[i].u += offsetU;
            if (tsr.scrollCounterV != 0)
                copy[i].v += offsetV;
        }
        Advance(tsr.scrollCounterU, tsr.scrollPeriodU);
        Advance(tsr.scrollCounterV, tsr.scrollPeriodV);
    }
    if (params.waveOn) {
        // U reads the table at its phase index; V reads 1024 entries further, a quarter of the
        // 4096-step turn.
        const float waveU = params.waveAmplitudeU * dbtl::DMathSinTable[WaveIndex(tsr.waveCounterU, params.wavePeriodU)];
        const float waveV =
            params.waveAmplitudeV * dbtl::DMathSinTable[WaveIndex(tsr.waveCounterV, params.wavePeriodV) + 1024];
        for (std::uint32_t i = 0; i < count; ++i) {
            if (params.waveScaledByHeight) {
                // In height-scaled mode the offset grows with the vertex's height above the axis's
                // origin, so vertices at that height do not move.
                copy[i].u += (source[i].position.y - params.heightOriginU) * waveU;
                copy[i].v += (source[i].position.y - params.heightOriginV) * waveV;
            } else {
                copy[i].u += waveU;
                copy[i].v += waveV;
            }
        }
        // The wave counters wrap at the parameters' periods, unlike the scroll counters, which
        // wrap at the derived periods.
        Advance(tsr.waveCounterU, params.wavePeriodU);
        Advance(tsr.waveCounterV, params.wavePeriodV);
    }
}
