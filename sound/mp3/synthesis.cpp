// Polyphase synthesis. Each step takes N subband samples (N = 32 at full
// rate, 16 at half and 8 at quarter rate), computes their DCT-II
// X[n] = sum_k S[k] cos(n (2k + 1) pi / 2N) with a fast factorisation, and
// keeps X in a ring of past steps. The standard's 2N-value matrixing
// vector V is X shifted by N/2 with mirrored halves (X[N] = 0,
// X[2N - n] = -X[n], X[n + 2N] = -X[n]), so N values per step suffice and
// the signs and mirroring are folded into the window tables below.
//
// Steps go in groups of four: the DCT handles the four at once, one step
// per vector lane, and the window pass then runs step by step, four output
// samples to a vector.

#include "sound/mp3/decoder_internal.h"
#include "sound/mp3/synthesis_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <emmintrin.h>

namespace mpeg_audio {
namespace {

// Window products per output sample: the steps of that many ages are read.
constexpr int kTaps = 16;
// Ring slots: the last 16 steps stay readable while the three steps after
// the oldest of a group of four are written.
constexpr int kSlots = 32;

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
constexpr std::array<std::array<float, N>, kTaps> FoldedWindow()
{
    constexpr int decimation = 32 / N;
    std::array<std::array<float, N>, kTaps> folded{};
    for (int s = 0; s < kTaps; ++s) {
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

alignas(16) constexpr auto kWindow32 = FoldedWindow<32>();
alignas(16) constexpr auto kWindow16 = FoldedWindow<16>();
alignas(16) constexpr auto kWindow8 = FoldedWindow<8>();

template <int N>
constexpr const std::array<std::array<float, N>, kTaps>& Window()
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

// DCT-II of N vectors, each lane a step of its own: sums and scaled
// differences of mirrored pairs, two half-size DCTs, then recombination.
template <int N>
[[gnu::always_inline]] inline void Dct(const __m128* in, __m128* out, const float (*coefficients)[4])
{
    if constexpr (N == 1) {
        out[0] = in[0];
    } else {
        constexpr int half = N / 2;
        const float(*scale)[4] = coefficients + CoefficientOffset(N);
        __m128 sums[half];
        __m128 differences[half];
#pragma GCC unroll 16
        for (int k = 0; k < half; ++k) {
            sums[k] = _mm_add_ps(in[k], in[N - 1 - k]);
            differences[k] = _mm_mul_ps(_mm_sub_ps(in[k], in[N - 1 - k]), _mm_load_ps(scale[k]));
        }
        __m128 even[half];
        __m128 odd[half];
        Dct<half>(sums, even, coefficients);
        Dct<half>(differences, odd, coefficients);
#pragma GCC unroll 16
        for (int m = 0; m < half - 1; ++m) {
            out[2 * m] = even[m];
            out[2 * m + 1] = _mm_add_ps(odd[m], odd[m + 1]);
        }
        out[N - 2] = even[half - 1];
        out[N - 1] = odd[half - 1];
    }
}

__m128 Reversed(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
}

// One step's DCT outputs (N / 4 vectors of four ascending values) into its
// ring slot, twice: in the order the even ages read them,
// X[N/2 .. N-1], 0, X[N-1 .. N/2+1], then in the order the odd ages read
// them, X[N/2 .. 0], X[1 .. N/2-1]. The mirrored stores overlap their
// neighbours by one value, always with the value already there.
template <int N>
void StoreSlot(const __m128* x, float* slot)
{
    constexpr int groups = N / 4;
    constexpr int half = N / 2;
    float* even = slot;
    float* odd = slot + N;
#pragma GCC unroll 16
    for (int i = 0; i < groups / 2; ++i) {
        _mm_storeu_ps(even + 4 * i, x[groups / 2 + i]);
        _mm_storeu_ps(odd + half + 4 * i, x[i]);
    }
#pragma GCC unroll 16
    for (int i = 0; i < groups / 2; ++i) {
        _mm_storeu_ps(even + half + 1 + 4 * i, Reversed(x[groups - 1 - i]));
        _mm_storeu_ps(odd + 1 + 4 * i, Reversed(x[groups / 2 - 1 - i]));
    }
    even[half] = 0.0f;
}

// The DCTs of `count` (1 to 4) steps whose subband rows, 32 floats apart,
// start at `rows`, into the ring slots from `position` downwards.
template <int N>
void DctSteps(const float* rows, int count, float* ring, int32_t position, const float (*coefficients)[4])
{
    const float* row[4];
#pragma GCC unroll 16
    for (int lane = 0; lane < 4; ++lane) {
        row[lane] = rows + 32 * std::min(lane, count - 1);
    }
    __m128 in[N];
#pragma GCC unroll 16
    for (int k = 0; k < N; k += 4) {
        __m128 a = _mm_loadu_ps(row[0] + k);
        __m128 b = _mm_loadu_ps(row[1] + k);
        __m128 c = _mm_loadu_ps(row[2] + k);
        __m128 d = _mm_loadu_ps(row[3] + k);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        in[k] = a;
        in[k + 1] = b;
        in[k + 2] = c;
        in[k + 3] = d;
    }
    __m128 x[N];
    Dct<N>(in, x, coefficients);
    constexpr int groups = N / 4;
    __m128 steps[4][groups];
#pragma GCC unroll 16
    for (int g = 0; g < groups; ++g) {
        __m128 a = x[4 * g];
        __m128 b = x[4 * g + 1];
        __m128 c = x[4 * g + 2];
        __m128 d = x[4 * g + 3];
        _MM_TRANSPOSE4_PS(a, b, c, d);
        steps[0][g] = a;
        steps[1][g] = b;
        steps[2][g] = c;
        steps[3][g] = d;
    }
    for (int lane = 0; lane < count; ++lane) {
        StoreSlot<N>(steps[lane], ring + ((position - lane) & (kSlots - 1)) * 2 * N);
    }
}

// The N output samples of the step whose DCT is in `slot`: each the sum of
// its 16 products in age order, clipped to 16 bits before truncation toward
// zero (a NaN becomes -32768).
template <int N>
void WindowPass(const float* ring, int32_t slot, __m128i* pcm)
{
    const auto& window = Window<N>();
    __m128 sums[N / 4];
#pragma GCC unroll 16
    for (int i = 0; i < N / 4; ++i) {
        sums[i] = _mm_setzero_ps();
    }
#pragma GCC unroll 16
    for (int s = 0; s < kTaps; ++s) {
        const float* v = ring + ((slot + s) & (kSlots - 1)) * 2 * N + (s & 1) * N;
        const float* w = window[s].data();
#pragma GCC unroll 16
        for (int i = 0; i < N / 4; ++i) {
            sums[i] = _mm_add_ps(sums[i], _mm_mul_ps(_mm_load_ps(w + 4 * i), _mm_load_ps(v + 4 * i)));
        }
    }
    const __m128 lowest = _mm_set1_ps(-32768.0f);
    const __m128 highest = _mm_set1_ps(32767.0f);
#pragma GCC unroll 16
    for (int i = 0; i < N / 8; ++i) {
        const __m128 low = _mm_min_ps(_mm_max_ps(sums[2 * i], lowest), highest);
        const __m128 high = _mm_min_ps(_mm_max_ps(sums[2 * i + 1], lowest), highest);
        pcm[i] = _mm_packs_epi32(_mm_cvttps_epi32(low), _mm_cvttps_epi32(high));
    }
}

// One step's samples of every channel, interleaved: signed 16-bit little
// endian, or (sample >> 8) ^ 0x80 as unsigned bytes.
template <int N, int Channels, bool EightBit>
void Emit(const __m128i (*pcm)[N / 8], uint8_t* out)
{
    constexpr int vectors = Channels * N / 8;
    __m128i samples[vectors];
#pragma GCC unroll 16
    for (int i = 0; i < N / 8; ++i) {
        if constexpr (Channels == 1) {
            samples[i] = pcm[0][i];
        } else {
            samples[2 * i] = _mm_unpacklo_epi16(pcm[0][i], pcm[1][i]);
            samples[2 * i + 1] = _mm_unpackhi_epi16(pcm[0][i], pcm[1][i]);
        }
    }
    if constexpr (!EightBit) {
#pragma GCC unroll 16
        for (int i = 0; i < vectors; ++i) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), samples[i]);
        }
    } else {
        const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
#pragma GCC unroll 16
        for (int i = 0; i + 1 < vectors; i += 2) {
            const __m128i bytes = _mm_packs_epi16(_mm_srai_epi16(samples[i], 8), _mm_srai_epi16(samples[i + 1], 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * i), _mm_xor_si128(bytes, bias));
        }
        if constexpr (vectors % 2 == 1) {
            const __m128i high = _mm_srai_epi16(samples[vectors - 1], 8);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8 * (vectors - 1)),
                             _mm_xor_si128(_mm_packs_epi16(high, high), bias));
        }
    }
}

template <int N, int Channels, bool EightBit>
void Run(MpegAudioState& state, const float* rows, int channelStride, int steps, uint8_t* output)
{
    constexpr int stepBytes = N * Channels * (EightBit ? 1 : 2);
    int32_t position = state.ringPosition;
    for (int first = 0; first < steps; first += 4) {
        const int count = std::min(4, steps - first);
#pragma GCC unroll 16
        for (int channel = 0; channel < Channels; ++channel) {
            DctSteps<N>(rows + channel * channelStride + 32 * first, count, state.ring[channel], position,
                        state.dctCoefficients);
        }
        for (int step = 0; step < count; ++step) {
            const int32_t slot = (position - step) & (kSlots - 1);
            __m128i pcm[Channels][N / 8];
#pragma GCC unroll 16
            for (int channel = 0; channel < Channels; ++channel) {
                WindowPass<N>(state.ring[channel], slot, pcm[channel]);
            }
            Emit<N, Channels, EightBit>(pcm, output + (first + step) * stepBytes);
        }
        position = (position - count) & (kSlots - 1);
    }
    state.ringPosition = position;
}

using Routine = void (*)(MpegAudioState&, const float*, int, int, uint8_t*);

// By reduction, sample width (8-bit second) and channel count.
constexpr Routine kRoutines[3][2][2] = {
    {{Run<32, 1, false>, Run<32, 2, false>}, {Run<32, 1, true>, Run<32, 2, true>}},
    {{Run<16, 1, false>, Run<16, 2, false>}, {Run<16, 1, true>, Run<16, 2, true>}},
    {{Run<8, 1, false>, Run<8, 2, false>}, {Run<8, 1, true>, Run<8, 2, true>}},
};

} // namespace

void BuildDctTable(MpegAudioState& state)
{
    int at = 0;
    for (int n = 16; n >= 1; n /= 2) {
        for (int k = 0; k < n; ++k) {
            const auto value = static_cast<float>(0.5 / std::cos((2 * k + 1) * std::numbers::pi / (4.0 * n)));
            std::fill(std::begin(state.dctCoefficients[at]), std::end(state.dctCoefficients[at]), value);
            ++at;
        }
    }
}

void Synthesize(MpegAudioState& state, const float* rows, int channelStride, int steps, int channels,
                uint8_t* output)
{
    const int eightBit = (state.outputOption & kMpegOutput8Bit) != 0 ? 1 : 0;
    kRoutines[std::clamp(state.reduction, 0, 2)][eightBit][channels == 2 ? 1 : 0](state, rows, channelStride,
                                                                                   steps, output);
}

void WriteSilence(const MpegAudioState& state, uint8_t* output, int bytes)
{
    const uint8_t silence = (state.outputOption & kMpegOutput8Bit) ? 0x80 : 0x00;
    std::fill(output, output + bytes, silence);
}

} // namespace mpeg_audio
