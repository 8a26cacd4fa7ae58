// Hybrid filter bank: an IMDCT per subband (one 36-point transform for long
// blocks, three overlapping 12-point ones for short blocks), windowed and
// overlapped with the previous granule, with the odd subbands' odd time
// samples negated (frequency inversion, folded into the windows), then the
// synthesis. Subbands go four at a time, one per vector lane.
//
// A granule's overlap replaces its lines in the spectral buffer, in groups
// of four subbands: the 72 floats of a group's lines become its 18 time
// samples of four lanes, so the next granule reads the overlap of four
// subbands as one vector.

#include "sound/mp3/decoder_internal.h"
#include "sound/mp3/layer3_imdct.h"
#include "sound/mp3/layer3_internal.h"

#include <algorithm>

#include <emmintrin.h>

namespace mpeg_audio {
namespace {

constexpr int kGroups = 8;

// The 18 lines of the four subbands at `lines`, one vector per line.
void LoadLines(const float* lines, __m128* x)
{
    // Four lines of each subband per transposition; the last one takes
    // lines 14 to 17.
    for (int k = 0; k < 18; k += 4) {
        const int at = std::min(k, 14);
        __m128 a = _mm_loadu_ps(lines + at);
        __m128 b = _mm_loadu_ps(lines + 18 + at);
        __m128 c = _mm_loadu_ps(lines + 36 + at);
        __m128 d = _mm_loadu_ps(lines + 54 + at);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        x[at] = a;
        x[at + 1] = b;
        x[at + 2] = c;
        x[at + 3] = d;
    }
}

struct GranuleBlocks {
    int longSubbands;   // subbands from 0 that take the long transform
    int longType;       // their window
};

// The 36 windowed outputs of four subbands from `firstSubband` on.
void Transform(const MpegAudioState& state, const GranuleBlocks& blocks, const __m128* lines, int firstSubband,
               __m128* out)
{
    const int longLanes = blocks.longSubbands - firstSubband;
    if (longLanes >= 4) {
        ImdctLong(state, lines, blocks.longType, out);
        return;
    }
    ImdctShort(state, lines, out);
    if (longLanes > 0) {
        // A mixed block's boundary inside the group: the first lanes long.
        __m128 longOut[36];
        ImdctLong(state, lines, blocks.longType, longOut);
        const __m128 lanes = _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(longLanes)));
        for (int i = 0; i < 36; ++i) {
            out[i] = _mm_or_ps(_mm_and_ps(lanes, longOut[i]), _mm_andnot_ps(lanes, out[i]));
        }
    }
}

// One channel through the filter bank into `target`, or added to it when
// `add`.
void Hybrid(MpegAudioState& state, int granule, int sideGranule, int channel, float (*target)[32], bool add)
{
    const GranuleChannelInfo& info = state.sideInfo.granule[sideGranule][channel];
    float* current = state.samples[channel][granule];
    const float* previous = state.samples[channel][granule ^ 1];
    const int limit = state.bandLimitSubbands;
    const int active = std::min((state.nonZero[granule][channel] + 17) / 18, limit);
    const int overlapping = std::max(std::min(state.previousNonZero[channel], limit), active);
    const int groups = (overlapping + 3) / 4;

    GranuleBlocks blocks{};
    blocks.longSubbands = !IsShort(info) ? limit : (info.mixedBlock ? MixedLongLines(state) / 18 : 0);
    // The long part of a mixed block uses the normal window.
    blocks.longType = !info.mixedBlock && info.windowSwitching ? info.blockType : 0;

    // Alias reduction may have reached past the band limit: those lines are
    // not decoded. Past the lines in use the buffer is zero, as is the
    // overlap it stands for.
    std::fill(current + 18 * limit, current + 576, 0.0f);

    for (int group = 0; group < groups; ++group) {
        float* lines = current + 72 * group;
        const float* old = previous + 72 * group;
        __m128 x[18];
        LoadLines(lines, x);
        __m128 out[36];
        Transform(state, blocks, x, 4 * group, out);
        for (int t = 0; t < 18; ++t) {
            float* row = target[t] + 4 * group;
            const __m128 value = _mm_add_ps(out[t], _mm_load_ps(old + 4 * t));
            _mm_store_ps(row, add ? _mm_add_ps(_mm_load_ps(row), value) : value);
            _mm_store_ps(lines + 4 * t, out[18 + t]);
        }
    }
    if (!add) {
        for (int t = 0; t < 18; ++t) {
            std::fill(target[t] + 4 * groups, target[t] + 4 * kGroups, 0.0f);
        }
    }
    state.previousNonZero[channel] = active;
}

} // namespace

void TransformGranule(MpegAudioState& state, int granule, int sideGranule, uint8_t* output)
{
    float(*first)[32] = state.transformOutput[0];
    float(*second)[32] = state.transformOutput[1];
    const auto one = [&](int channel) {
        Hybrid(state, granule, sideGranule, channel, first, false);
        Synthesize(state, &first[0][0], 0, 18, 1, output);
    };
    if (state.channels == 1) {
        one(0);
        return;
    }
    switch (state.outputOption & kMpegOutputChannelMask) {
    case kMpegOutputAsStored:
        Hybrid(state, granule, sideGranule, 0, first, false);
        Hybrid(state, granule, sideGranule, 1, second, false);
        Synthesize(state, &first[0][0], 18 * 32, 18, 2, output);
        break;
    case kMpegOutputMix:
        // A plain sum of both channels, clipped by the synthesis.
        Hybrid(state, granule, sideGranule, 0, first, false);
        Hybrid(state, granule, sideGranule, 1, first, true);
        Synthesize(state, &first[0][0], 0, 18, 1, output);
        break;
    case kMpegOutputFirst:
        one(0);
        break;
    default:
        one(1);
        break;
    }
}

} // namespace mpeg_audio
