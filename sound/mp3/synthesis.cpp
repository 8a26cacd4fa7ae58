#include "sound/mp3/decoder_internal.h"
#include "sound/mp3/synthesis_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <emmintrin.h>

// Polyphase synthesis. Each step takes N subband samples (N = 32 at full
// rate, 16 at half and 8 at quarter rate), computes their DCT-II
// X[n] = sum_k S[k] cos(n (2k + 1) pi / 2N) with a fast factorisation, and
// keeps X in a ring of the last 16 steps. The standard's 2N-value matrixing
// vector V is X shifted by N/2 with mirrored halves (X[N] = 0,
// X[2N - n] = -X[n], X[n + 2N] = -X[n]), so N values per step suffice and
// the signs and mirroring are folded into the window tables below.

namespace mpeg_audio {
namespace {

constexpr int kSteps = 16;

// D[i] of the full 512-tap window.
constexpr float WindowCoefficient(int i)
{
    if (i <= 256) {
        return static_cast<float>(kSynthesisWindowHalf[i]) / 65536.0f;
    }
    const int mirror = 512 - i;
    const float value = static_cast<float>(kSynthesisWindowHalf[mirror]) / 65536.0f;
    return (mirror % 64 == 0) ? value : -value;
}

// Window coefficients for N bands by step age s and output sample j: the
// window decimated by 32 / N, with the sign of the V value it multiplies.
template <int N>
constexpr std::array<std::array<float, N>, kSteps> FoldedWindow()
{
    constexpr int decimation = 32 / N;
    std::array<std::array<float, N>, kSteps> folded{};
    for (int s = 0; s < kSteps; ++s) {
        const int a = s / 2;
        for (int j = 0; j < N; ++j) {
            if (s % 2 == 0) {
                const float d = WindowCoefficient((2 * a * N + j) * decimation);
                folded[s][j] = j < N / 2 ? d : (j == N / 2 ? 0.0f : -d);
            } else {
                folded[s][j] = -WindowCoefficient((2 * a * N + N + j) * decimation);
            }
        }
    }
    return folded;
}

constexpr auto kWindow32 = FoldedWindow<32>();
constexpr auto kWindow16 = FoldedWindow<16>();
constexpr auto kWindow8 = FoldedWindow<8>();

template <int N>
constexpr const std::array<std::array<float, N>, kSteps>& Window()
{
    if constexpr (N == 32) {
        return kWindow32;
    } else if constexpr (N == 16) {
        return kWindow16;
    } else {
        return kWindow8;
    }
}

// Offset of the coefficient group of an N-point stage in the DCT table.
constexpr int CoefficientOffset(int n)
{
    return n == 32 ? 0 : n == 16 ? 16 : n == 8 ? 24 : n == 4 ? 28 : 30;
}

// DCT-II of N inputs taken every `stride` floats: sums and scaled
// differences of mirrored pairs, two half-size DCTs, then recombination.
template <int N>
[[gnu::always_inline]] inline void Dct(const float* in, int stride, float* out, const float* coefficients)
{
    if constexpr (N == 1) {
        out[0] = in[0];
    } else {
        constexpr int half = N / 2;
        const float* scale = coefficients + CoefficientOffset(N);
        float sums[half];
        float differences[half];
        int k = 0;
        if constexpr (half >= 4) {
            // Four pairs to a vector while the inputs are contiguous.
            for (; stride == 1 && k < half; k += 4) {
                const __m128 a = _mm_loadu_ps(in + k);
                const __m128 b = _mm_shuffle_ps(_mm_loadu_ps(in + N - 4 - k), _mm_loadu_ps(in + N - 4 - k),
                                                _MM_SHUFFLE(0, 1, 2, 3));
                _mm_storeu_ps(sums + k, _mm_add_ps(a, b));
                _mm_storeu_ps(differences + k, _mm_mul_ps(_mm_sub_ps(a, b), _mm_loadu_ps(scale + k)));
            }
        }
        for (; k < half; ++k) {
            const float a = in[k * stride];
            const float b = in[(N - 1 - k) * stride];
            sums[k] = a + b;
            differences[k] = (a - b) * scale[k];
        }
        float even[half];
        float odd[half];
        Dct<half>(sums, 1, even, coefficients);
        Dct<half>(differences, 1, odd, coefficients);
        int m = 0;
        if constexpr (half >= 8) {
            // Outputs 2m and 2m + 1 for four m at a time, while odd[m + 4] exists.
            for (; m + 4 < half; m += 4) {
                const __m128 evens = _mm_loadu_ps(even + m);
                const __m128 odds = _mm_add_ps(_mm_loadu_ps(odd + m), _mm_loadu_ps(odd + m + 1));
                _mm_storeu_ps(out + 2 * m, _mm_unpacklo_ps(evens, odds));
                _mm_storeu_ps(out + 2 * m + 4, _mm_unpackhi_ps(evens, odds));
            }
        }
        for (; m < half - 1; ++m) {
            out[2 * m] = even[m];
            out[2 * m + 1] = odd[m] + odd[m + 1];
        }
        out[N - 2] = even[half - 1];
        out[N - 1] = odd[half - 1];
    }
}

// One synthesis step: the DCT of the inputs becomes the newest slot of the
// ring, stored twice: in the order the even ages read it and in the order
// the odd ages read it, so that the window pass is 16 contiguous
// multiply-adds over N outputs. N output samples are written every
// `outputStride` samples.
//
// The window pass runs four outputs to a vector; each output still sums its
// 16 products in age order, so the result is that of the plain loop. Sums
// are clipped to 16 bits before truncation towards zero (a NaN becomes
// -32768).
template <int N, bool EightBit>
inline void Step(float* ring, int32_t& slot, const float* in, int inStride, uint8_t* out, int outputStride,
                 const float* coefficients)
{
    float x[N];
    Dct<N>(in, inStride, x, coefficients);
    float* even = ring + slot * 2 * N;
    float* odd = even + N;
    for (int j = 0; j < N / 2; ++j) {
        even[j] = x[N / 2 + j];
    }
    even[N / 2] = 0.0f;
    for (int j = N / 2 + 1; j < N; ++j) {
        even[j] = x[3 * N / 2 - j];
    }
    for (int j = 0; j <= N / 2; ++j) {
        odd[j] = x[N / 2 - j];
    }
    for (int j = N / 2 + 1; j < N; ++j) {
        odd[j] = x[j - N / 2];
    }

    const auto& window = Window<N>();
    const float* ages[kSteps];
    for (int s = 0; s < kSteps; ++s) {
        ages[s] = ring + ((slot + s) & (kSteps - 1)) * 2 * N + (s & 1) * N;
    }
    const __m128 lowest = _mm_set1_ps(-32768.0f);
    const __m128 highest = _mm_set1_ps(32767.0f);
    alignas(16) int16_t pcm[N];
    for (int j = 0; j < N; j += 8) {
        __m128 low = _mm_setzero_ps();
        __m128 high = _mm_setzero_ps();
        for (int s = 0; s < kSteps; ++s) {
            const float* w = window[s].data() + j;
            const float* v = ages[s] + j;
            low = _mm_add_ps(low, _mm_mul_ps(_mm_loadu_ps(w), _mm_loadu_ps(v)));
            high = _mm_add_ps(high, _mm_mul_ps(_mm_loadu_ps(w + 4), _mm_loadu_ps(v + 4)));
        }
        low = _mm_min_ps(_mm_max_ps(low, lowest), highest);
        high = _mm_min_ps(_mm_max_ps(high, lowest), highest);
        _mm_store_si128(reinterpret_cast<__m128i*>(pcm + j),
                        _mm_packs_epi32(_mm_cvttps_epi32(low), _mm_cvttps_epi32(high)));
    }
    for (int j = 0; j < N; ++j) {
        if constexpr (EightBit) {
            out[j * outputStride] = static_cast<uint8_t>((pcm[j] >> 8) ^ 0x80);
        } else {
            const auto bits = static_cast<uint16_t>(pcm[j]);
            uint8_t* at = out + 2 * j * outputStride;
            at[0] = static_cast<uint8_t>(bits & 0xFF);
            at[1] = static_cast<uint8_t>(bits >> 8);
        }
    }
    slot = (slot - 1) & (kSteps - 1);
}

template <int N, bool EightBit>
void LinesAt(MpegAudioState& state, const float* lines, int lineCount, int channels, uint8_t* output)
{
    const int bytesPerSample = EightBit ? 1 : 2;
    for (int line = 0; line < lineCount; ++line) {
        const float* in = lines + 64 * line;
        uint8_t* out = output + line * N * channels * bytesPerSample;
        const int32_t start = state.ringPosition[0];
        for (int channel = 0; channel < channels; ++channel) {
            int32_t position = start;
            Step<N, EightBit>(state.ring[channel], position, in + channel, channels,
                              out + channel * bytesPerSample, channels, state.dctCoefficients);
            state.ringPosition[0] = position;
        }
    }
}

template <int N, bool EightBit>
void GranuleAt(MpegAudioState& state, const float (*subbands)[32], int ringIndex, int slot,
               int outputChannels, uint8_t* output)
{
    const int bytesPerSample = EightBit ? 1 : 2;
    for (int t = 0; t < 18; ++t) {
        uint8_t* out = output + (t * N * outputChannels + slot) * bytesPerSample;
        Step<N, EightBit>(state.ring[ringIndex], state.ringPosition[ringIndex], subbands[t], 1, out,
                          outputChannels, state.dctCoefficients);
    }
}

} // namespace

void BuildDctTable(MpegAudioState& state)
{
    int at = 0;
    for (int n = 16; n >= 1; n /= 2) {
        for (int k = 0; k < n; ++k) {
            state.dctCoefficients[at++] = static_cast<float>(
                0.5 / std::cos((2 * k + 1) * std::numbers::pi / (4.0 * n)));
        }
    }
}

void SynthesizeLines(MpegAudioState& state, const float* lines, int lineCount, int channels, uint8_t* output)
{
    const bool eightBit = (state.outputOption & kMpegOutput8Bit) != 0;
    switch (state.reduction * 2 + (eightBit ? 1 : 0)) {
    case 0:
        LinesAt<32, false>(state, lines, lineCount, channels, output);
        break;
    case 1:
        LinesAt<32, true>(state, lines, lineCount, channels, output);
        break;
    case 2:
        LinesAt<16, false>(state, lines, lineCount, channels, output);
        break;
    case 3:
        LinesAt<16, true>(state, lines, lineCount, channels, output);
        break;
    case 4:
        LinesAt<8, false>(state, lines, lineCount, channels, output);
        break;
    default:
        LinesAt<8, true>(state, lines, lineCount, channels, output);
        break;
    }
}

void SynthesizeGranule(MpegAudioState& state, const float (*subbands)[32], int ringIndex, int slot,
                       int outputChannels, uint8_t* output)
{
    const bool eightBit = (state.outputOption & kMpegOutput8Bit) != 0;
    switch (state.reduction * 2 + (eightBit ? 1 : 0)) {
    case 0:
        GranuleAt<32, false>(state, subbands, ringIndex, slot, outputChannels, output);
        break;
    case 1:
        GranuleAt<32, true>(state, subbands, ringIndex, slot, outputChannels, output);
        break;
    case 2:
        GranuleAt<16, false>(state, subbands, ringIndex, slot, outputChannels, output);
        break;
    case 3:
        GranuleAt<16, true>(state, subbands, ringIndex, slot, outputChannels, output);
        break;
    case 4:
        GranuleAt<8, false>(state, subbands, ringIndex, slot, outputChannels, output);
        break;
    default:
        GranuleAt<8, true>(state, subbands, ringIndex, slot, outputChannels, output);
        break;
    }
}

void WriteSilence(const MpegAudioState& state, uint8_t* output, int bytes)
{
    const uint8_t silence = (state.outputOption & kMpegOutput8Bit) ? 0x80 : 0x00;
    std::fill(output, output + bytes, silence);
}

} // namespace mpeg_audio
