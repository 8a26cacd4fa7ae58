#include "sound/mp3/layer3_imdct.h"

#include "sound/mp3/layer3_internal.h"

#include <cmath>
#include <numbers>

// The IMDCT of 2N points is the DCT-IV of N lines,
//     y[m] = sum_k x[k] cos(pi (2m + 1)(2k + 1) / 4N),
// mirrored and negated into place. Both sizes (N = 18 and 6) use
//     2 cos(pi (2m + 1) / 4N) y[m] = sum_k u[k] cos(pi (2m + 1) k / 2N),
// u[k] = x[k] + x[k - 1]: a DCT-III of the sums of neighbouring lines,
// whose division by the cosine is folded into the window. A DCT-III of N
// points is the DCT-III E of its even inputs and the DCT-IV O of its odd
// ones, v[m] = E[m] + O[m] and v[N - 1 - m] = E[m] - O[m]; for N = 18 the
// 9-point DCT-IV goes the same way once more (with its division done here),
// which leaves two 9-point DCT-IIIs.

namespace mpeg_audio {
namespace {

using Vec = __m128;

// cos(n degrees).
constexpr float kCos10 = 0.984807753012208059f;
constexpr float kCos15 = 0.965925826289068287f;
constexpr float kCos20 = 0.939692620785908384f;
constexpr float kCos30 = 0.866025403784438647f;
constexpr float kCos40 = 0.766044443118978035f;
constexpr float kCos45 = 0.707106781186547524f;
constexpr float kCos50 = 0.642787609686539326f;
constexpr float kCos70 = 0.342020143325668734f;
constexpr float kCos75 = 0.258819045102520762f;
constexpr float kCos80 = 0.173648177666930349f;

Vec Splat(float value)
{
    return _mm_set1_ps(value);
}

// Which DCT-IV output windowed output i of the 36 takes, and its sign.
constexpr int LongIndex(int i)
{
    return i < 9 ? i + 9 : i < 27 ? 26 - i : i - 27;
}

// The same for output i of the 12 of a short window.
constexpr int ShortIndex(int i)
{
    return i < 3 ? i + 3 : i < 9 ? 8 - i : i - 9;
}

// z[m] = sum_j a[j] cos(pi (2m + 1) j / 18), m = 0..8. Outputs m and 8 - m
// share their sums over even and over odd j, the odd ones with opposite
// signs; cos 20 = cos 40 + cos 80 and cos 10 = cos 50 + cos 70 let the third
// sum of each trio of rotations follow from the other two.
[[gnu::always_inline]] inline void Dct3Of9(const Vec* a, Vec* z)
{
    const Vec half = Splat(0.5f);
    const Vec base = a[0] + a[6] * half;
    const Vec p0 = a[2] * Splat(kCos20) + a[4] * Splat(kCos40) + a[8] * Splat(kCos80);
    const Vec p2 = a[8] * Splat(kCos40) - a[2] * Splat(kCos80) - a[4] * Splat(kCos20);
    const Vec even[4] = {base + p0, a[0] - a[6] + (a[2] - a[4] - a[8]) * half, base + p2, base - p0 - p2};
    const Vec q2 = a[1] * Splat(kCos50) - a[5] * Splat(kCos70) + a[7] * Splat(kCos10);
    const Vec q3 = a[1] * Splat(kCos70) + a[5] * Splat(kCos10) - a[7] * Splat(kCos50);
    const Vec r = a[3] * Splat(kCos30);
    const Vec odd[4] = {q2 + q3 + r, (a[1] - a[5] - a[7]) * Splat(kCos30), q2 - r, q3 - r};
#pragma GCC unroll 4
    for (int m = 0; m < 4; ++m) {
        z[m] = even[m] + odd[m];
        z[8 - m] = even[m] - odd[m];
    }
    z[4] = a[0] - a[2] + a[4] - a[6] + a[8];
}

// Sample i of the 36-point window of a long block type: the sine window,
// or for the start (1) and stop (3) blocks its halves joined to the short
// window by flat and zero parts.
double LongWindow(int type, int i)
{
    const double pi = std::numbers::pi;
    const double sine = std::sin(pi / 36 * (i + 0.5));
    if (type == 1) {
        return i < 18 ? sine : i < 24 ? 1.0 : i < 30 ? std::sin(pi / 12 * (i - 18 + 0.5)) : 0.0;
    }
    if (type == 3) {
        return i >= 18 ? sine : i >= 12 ? 1.0 : i >= 6 ? std::sin(pi / 12 * (i - 6 + 0.5)) : 0.0;
    }
    return sine;
}

} // namespace

void ImdctLong(const MpegAudioState& state, const Vec* lines, int type, Vec* out)
{
    const float(*window)[4] = state.imdctWindows[type];
    Vec even[9];
    Vec odd[9];
    even[0] = lines[0];
#pragma GCC unroll 9
    for (int j = 1; j < 9; ++j) {
        even[j] = lines[2 * j] + lines[2 * j - 1];
    }
#pragma GCC unroll 9
    for (int j = 0; j < 9; ++j) {
        odd[j] = lines[2 * j + 1] + lines[2 * j];
    }
#pragma GCC unroll 9
    for (int j = 8; j > 0; --j) {
        odd[j] = odd[j] + odd[j - 1];
    }
    Vec e[9];
    Vec o[9];
    Dct3Of9(even, e);
    Dct3Of9(odd, o);
    Vec v[18];
#pragma GCC unroll 9
    for (int m = 0; m < 9; ++m) {
        const Vec scaled = o[m] * _mm_load_ps(state.imdctTwiddles[m]);
        v[m] = e[m] + scaled;
        v[17 - m] = e[m] - scaled;
    }
#pragma GCC unroll 36
    for (int i = 0; i < 36; ++i) {
        out[i] = v[LongIndex(i)] * _mm_load_ps(window[i]);
    }
}

void ImdctShort(const MpegAudioState& state, const Vec* lines, Vec* out)
{
    const float(*window)[4] = state.imdctWindows[2];
    const Vec half = Splat(0.5f);
    Vec windowed[3][12];
#pragma GCC unroll 3
    for (int w = 0; w < 3; ++w) {
        const Vec* x = lines + w;
        const Vec u0 = x[0];
        const Vec u1 = x[3] + x[0];
        const Vec u2 = x[6] + x[3];
        const Vec u3 = x[9] + x[6];
        const Vec u4 = x[12] + x[9];
        const Vec u5 = x[15] + x[12];
        const Vec base = u0 + u4 * half;
        const Vec turn = u2 * Splat(kCos30);
        const Vec e[3] = {base + turn, u0 - u4, base - turn};
        const Vec o[3] = {u1 * Splat(kCos15) + u3 * Splat(kCos45) + u5 * Splat(kCos75),
                          (u1 - u3 - u5) * Splat(kCos45),
                          u1 * Splat(kCos75) - u3 * Splat(kCos45) + u5 * Splat(kCos15)};
        const Vec v[6] = {e[0] + o[0], e[1] + o[1], e[2] + o[2], e[2] - o[2], e[1] - o[1], e[0] - o[0]};
#pragma GCC unroll 12
        for (int i = 0; i < 12; ++i) {
            windowed[w][i] = v[ShortIndex(i)] * _mm_load_ps(window[i]);
        }
    }
    const Vec zero = _mm_setzero_ps();
#pragma GCC unroll 6
    for (int i = 0; i < 6; ++i) {
        out[i] = zero;
        out[6 + i] = windowed[0][i];
        out[12 + i] = windowed[0][6 + i] + windowed[1][i];
        out[18 + i] = windowed[1][6 + i] + windowed[2][i];
        out[24 + i] = windowed[2][6 + i];
        out[30 + i] = zero;
    }
}

void BuildImdctTables(MpegAudioState& state)
{
    const double pi = std::numbers::pi;
    for (int type = 0; type < 4; ++type) {
        for (int i = 0; i < 36; ++i) {
            double value = 0.0;
            if (type != 2) {
                const double sign = i < 9 ? 1.0 : -1.0;
                value = sign * LongWindow(type, i) / (2 * std::cos(pi * (2 * LongIndex(i) + 1) / 72));
            } else if (i < 12) {
                const double sign = i < 3 ? 1.0 : -1.0;
                value = sign * std::sin(pi / 12 * (i + 0.5)) / (2 * std::cos(pi * (2 * ShortIndex(i) + 1) / 24));
            }
            // Odd subbands have every odd output negated (frequency
            // inversion): output i lands on a time sample of its parity.
            for (int lane = 0; lane < 4; ++lane) {
                const bool invert = lane % 2 == 1 && i % 2 == 1;
                state.imdctWindows[type][i][lane] = static_cast<float>(invert ? -value : value);
            }
        }
    }
    // The 9-point DCT-IV's division by 2 cos(pi (2m + 1) / 36).
    for (int m = 0; m < 9; ++m) {
        const auto twiddle = static_cast<float>(1.0 / (2 * std::cos(pi * (2 * m + 1) / 36)));
        for (float& lane : state.imdctTwiddles[m]) {
            lane = twiddle;
        }
    }
}

} // namespace mpeg_audio
