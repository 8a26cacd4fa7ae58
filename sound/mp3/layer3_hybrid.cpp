#include "sound/mp3/decoder_internal.h"
#include "sound/mp3/layer3_internal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <emmintrin.h>

// Hybrid filter bank: an IMDCT per subband (one 36-point transform for long
// blocks, three overlapping 12-point ones for short blocks), windowed and
// overlapped with the previous granule, then frequency inversion and the
// synthesis. The IMDCT of n points is a DCT-IV of n/2 points whose outputs
// are mirrored and negated into place.

namespace mpeg_audio {
namespace {

bool IsShort(const GranuleChannelInfo& info)
{
    return info.windowSwitching && info.blockType == 2;
}

// 36 windowed IMDCT outputs of 18 lines.
void Imdct36(const MpegAudioState& state, const float* lines, const float* window, float* out)
{
    // Accumulated line by line over a row padded to 20: five vectors that
    // stay in registers, every output summing its products in line order.
    __m128 y0 = _mm_setzero_ps();
    __m128 y1 = _mm_setzero_ps();
    __m128 y2 = _mm_setzero_ps();
    __m128 y3 = _mm_setzero_ps();
    __m128 y4 = _mm_setzero_ps();
    for (int k = 0; k < 18; ++k) {
        const __m128 line = _mm_set1_ps(lines[k]);
        const float* kernel = state.imdctCos36[k];
        y0 = _mm_add_ps(y0, _mm_mul_ps(line, _mm_loadu_ps(kernel)));
        y1 = _mm_add_ps(y1, _mm_mul_ps(line, _mm_loadu_ps(kernel + 4)));
        y2 = _mm_add_ps(y2, _mm_mul_ps(line, _mm_loadu_ps(kernel + 8)));
        y3 = _mm_add_ps(y3, _mm_mul_ps(line, _mm_loadu_ps(kernel + 12)));
        y4 = _mm_add_ps(y4, _mm_mul_ps(line, _mm_loadu_ps(kernel + 16)));
    }
    float y[20];
    _mm_storeu_ps(y, y0);
    _mm_storeu_ps(y + 4, y1);
    _mm_storeu_ps(y + 8, y2);
    _mm_storeu_ps(y + 12, y3);
    _mm_storeu_ps(y + 16, y4);
    for (int i = 0; i < 9; ++i) {
        out[i] = y[i + 9] * window[i];
    }
    for (int i = 9; i < 27; ++i) {
        out[i] = -y[26 - i] * window[i];
    }
    for (int i = 27; i < 36; ++i) {
        out[i] = -y[i - 27] * window[i];
    }
}

// Three short windows of one subband (lines window-interleaved), overlapped
// into 36 outputs.
void Imdct12x3(const MpegAudioState& state, const float* lines, float* out)
{
    const float* window = state.imdctWindows[2];
    std::fill(out, out + 36, 0.0f);
    for (int w = 0; w < 3; ++w) {
        float y[6];
        for (int m = 0; m < 6; ++m) {
            float sum = 0.0f;
            for (int k = 0; k < 6; ++k) {
                sum += lines[3 * k + w] * state.imdctCos12[m][k];
            }
            y[m] = sum;
        }
        float* at = out + 6 + 6 * w;
        for (int i = 0; i < 3; ++i) {
            at[i] += y[i + 3] * window[i];
        }
        for (int i = 3; i < 9; ++i) {
            at[i] -= y[8 - i] * window[i];
        }
        for (int i = 9; i < 12; ++i) {
            at[i] -= y[i - 9] * window[i];
        }
    }
}

// One channel through the filter bank into `target` (added to it when
// `add`). Returns the subbands that may be non-zero.
int Hybrid(MpegAudioState& state, int granule, int sideGranule, int channel, float (*target)[32], bool add)
{
    const GranuleChannelInfo& info = state.sideInfo.granule[sideGranule][channel];
    float* current = state.samples[channel][granule];
    float* previous = state.samples[channel][granule ^ 1];
    const int limit = state.bandLimitSubbands;
    const int active = std::min((state.nonZero[granule][channel] + 17) / 18, limit);
    const int overlapping = std::max(std::min(state.previousNonZero[channel], limit), active);
    const int longSubbands = !IsShort(info) ? limit : (info.mixedBlock ? MixedLongLines(state) / 18 : 0);
    const float* longWindow = state.imdctWindows[info.windowSwitching ? info.blockType : 0];

    auto emit = [&](int sb, int t, float value) {
        if (add) {
            target[t][sb] += value;
        } else {
            target[t][sb] = value;
        }
    };

    float windowed[36];
    for (int sb = 0; sb < active; ++sb) {
        float* lines = current + 18 * sb;
        if (sb < longSubbands) {
            // The long part of a mixed block uses the normal window.
            Imdct36(state, lines, info.mixedBlock ? state.imdctWindows[0] : longWindow, windowed);
        } else {
            Imdct12x3(state, lines, windowed);
        }
        const float* old = previous + 18 * sb;
        for (int t = 0; t < 18; ++t) {
            emit(sb, t, windowed[t] + old[t]);
            lines[t] = windowed[18 + t];
        }
    }
    for (int sb = active; sb < overlapping; ++sb) {
        const float* old = previous + 18 * sb;
        float* lines = current + 18 * sb;
        for (int t = 0; t < 18; ++t) {
            emit(sb, t, old[t]);
            lines[t] = 0.0f;
        }
    }
    if (!add) {
        for (int sb = overlapping; sb < limit; ++sb) {
            for (int t = 0; t < 18; ++t) {
                target[t][sb] = 0.0f;
            }
        }
    }
    state.previousNonZero[channel] = active;
    return overlapping;
}

void InvertOddSubbands(float (*target)[32], int subbands)
{
    for (int t = 1; t < 18; t += 2) {
        for (int sb = 1; sb < subbands; sb += 2) {
            target[t][sb] = -target[t][sb];
        }
    }
}

} // namespace

void BuildImdctTables(MpegAudioState& state)
{
    const double pi = std::numbers::pi;
    for (int k = 0; k < 18; ++k) {
        for (int m = 0; m < 20; ++m) {
            state.imdctCos36[k][m] = m < 18 ? static_cast<float>(std::cos(pi / 72 * (2 * m + 1) * (2 * k + 1))) : 0.0f;
        }
    }
    for (int m = 0; m < 6; ++m) {
        for (int k = 0; k < 6; ++k) {
            state.imdctCos12[m][k] = static_cast<float>(std::cos(pi / 24 * (2 * m + 1) * (2 * k + 1)));
        }
    }
}

void TransformGranule(MpegAudioState& state, int granule, int sideGranule, uint8_t* output)
{
    float(*first)[32] = state.transformOutput[0];
    float(*second)[32] = state.transformOutput[1];
    const auto one = [&](int channel) {
        InvertOddSubbands(first, Hybrid(state, granule, sideGranule, channel, first, false));
        Synthesize(state, &first[0][0], 0, 18, 1, output);
    };
    if (state.channels == 1) {
        one(0);
        return;
    }
    switch (state.outputOption & kMpegOutputChannelMask) {
    case kMpegOutputAsStored:
        InvertOddSubbands(first, Hybrid(state, granule, sideGranule, 0, first, false));
        InvertOddSubbands(second, Hybrid(state, granule, sideGranule, 1, second, false));
        Synthesize(state, &first[0][0], 18 * 32, 18, 2, output);
        break;
    case kMpegOutputMix: {
        // A plain sum of both channels, clipped by the synthesis.
        const int subbands = Hybrid(state, granule, sideGranule, 0, first, false);
        InvertOddSubbands(first, std::max(subbands, Hybrid(state, granule, sideGranule, 1, first, true)));
        Synthesize(state, &first[0][0], 0, 18, 1, output);
        break;
    }
    case kMpegOutputFirst:
        one(0);
        break;
    default:
        one(1);
        break;
    }
}

} // namespace mpeg_audio
