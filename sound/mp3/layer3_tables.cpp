/*
 * Builds the Layer III lookup tables held in the decoder state: gain and scale-factor powers, the
 * 4/3-power values of small integers, the alias-reduction butterfly pair and the intensity-stereo
 * ratios of both versions. It also holds the constant scale-factor band edges for each version and
 * sampling rate. BuildLayer3Tables fills every state table, and the requantisation, stereo and
 * alias stages only read them.
 */
#include "sound/mp3/layer3_tables.h"

#include "sound/mp3/decoder_internal.h"
#include "sound/mp3/layer3_internal.h"

#include <cmath>
#include <numbers>

namespace mpeg_audio {
namespace {

// Indexed by version - 1 and sampling-rate index. Each entry has 23 long band edges (22 bands
// ending at 576) and 14 short edges (13 bands ending at 192 lines per window).
constexpr ScaleBandTable kBands[3][3] = {
    {
        // MPEG-1, 44100 Hz
        {{0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
         {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192}},
        // 48000 Hz
        {{0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
         {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192}},
        // 32000 Hz
        {{0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
         {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192}},
    },
    {
        // MPEG-2, 22050 Hz
        {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
         {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192}},
        // 24000 Hz
        {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
         {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192}},
        // 16000 Hz
        {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
         {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192}},
    },
    {
        // MPEG 2.5, 11025 and 12000 Hz: the MPEG-2 long bands, the 16000 Hz short bands
        {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
         {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192}},
        {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
         {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192}},
        // 8000 Hz
        {{0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576},
         {0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 192}},
    },
};

// Alias-reduction coefficients c_i of the standard.
constexpr double kAliasCoefficients[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};

// For MPEG-1, position p gives left s/(s+c) and right c/(s+c) with angle p·pi/12, so p = 3 splits
// 0.5 and 0.5. Set 1, chosen by RatioFor when mid/side is on, multiplies both by sqrt(2), the
// inverse of the 1/sqrt(2) already in the gains.
void BuildIntensityTables(MpegAudioState& state)
{
    const double pi = std::numbers::pi;
    for (int set = 0; set < 2; ++set) {
        const double m = set ? std::numbers::sqrt2 : 1.0;
        for (int p = 0; p < 7; ++p) {
            const double a = p * pi / 12;
            const double s = std::sin(a);
            const double c = std::cos(a);
            state.intensityRatios[set][p][0] = static_cast<float>(m * s / (s + c));
            state.intensityRatios[set][p][1] = static_cast<float>(m * c / (s + c));
        }
        // Position 7 is illegal: the band keeps its own decoding.
        state.intensityRatios[set][7][0] = 1.0f;
        state.intensityRatios[set][7][1] = set ? 1.0f : 0.0f;
    }
    // For MPEG-2, each bit length from 0 to 5 gets (1 << length) - 1 legal entries followed by one
    // illegal entry. Each length's block therefore starts at index (1 << length) - 1, which is the
    // `illegal + position` offset RatioFor uses. Odd p attenuates left by k^((p+1)/2) and even
    // non-zero p attenuates right by k^(p/2); with scale 0, p = 3 gives left m·2^(-1/2).
    for (int scale = 0; scale < 2; ++scale) {
        const double k = std::pow(2.0, -(scale + 1) / 4.0);
        for (int set = 0; set < 2; ++set) {
            const double m = set ? std::numbers::sqrt2 : 1.0;
            int at = 0;
            for (int length = 0; length <= 5; ++length) {
                const int legal = (1 << length) - 1;
                for (int p = 0; p < legal; ++p) {
                    double left = m;
                    double right = m;
                    if (p % 2 == 1) {
                        left = m * std::pow(k, (p + 1) / 2);
                    } else if (p > 0) {
                        right = m * std::pow(k, p / 2);
                    }
                    state.intensityRatios2[scale][set][at][0] = static_cast<float>(left);
                    state.intensityRatios2[scale][set][at][1] = static_cast<float>(right);
                    ++at;
                }
                state.intensityRatios2[scale][set][at][0] = 1.0f;
                state.intensityRatios2[scale][set][at][1] = set ? 1.0f : 0.0f;
                ++at;
            }
        }
    }
}

} // namespace

// version is 1, 2 or 3 (3 selects the MPEG 2.5 row).
const ScaleBandTable& ScaleBands(int version, int samplingRateIndex)
{
    return kBands[version - 1][samplingRateIndex];
}

void BuildLayer3Tables(MpegAudioState& state)
{
    // GlobalGain reads index globalGain + 6, so gain g yields 2^((g - 150)/4). For example g = 150
    // gives 1.0.
    for (int i = 0; i < 262; ++i) {
        state.globalGains[i] = static_cast<float>(std::pow(2.0, (i - 156) / 4.0));
    }
    // Scale 0 steps by 2^(-1/2) per unit, scale 1 by 2^(-1). Pre-emphasis simply adds to the scale
    // factor, so scale 0 with k = 4 and emphasis 2 gives 2^-3.
    for (int scale = 0; scale < 2; ++scale) {
        for (int emphasis = 0; emphasis < 4; ++emphasis) {
            for (int k = 0; k < 32; ++k) {
                state.scaleFactorMultipliers[scale][emphasis][k] =
                    static_cast<float>(std::pow(2.0, -0.5 * (1 + scale) * (k + emphasis)));
            }
        }
    }
    // Each sub-block gain step divides by 4; 3 bits reach 2^-14.
    for (int j = 0; j < 8; ++j) {
        state.subBlockGains[j] = static_cast<float>(std::pow(2.0, -2.0 * j));
    }
    // Entry x + 32 holds sign(x)|x|^(4/3) for x in -32..31, since the cube root of |x| times x
    // keeps the sign. x = 8 gives 16.
    for (int j = 0; j < 64; ++j) {
        const double x = j - 32;
        state.smallPowers[j] = static_cast<float>(std::cbrt(std::fabs(x)) * x);
    }
    // Normalised butterfly pair. c = -0.6 gives norm about 1.166, cs about 0.857 and ca about
    // -0.514.
    for (int i = 0; i < 8; ++i) {
        const double c = kAliasCoefficients[i];
        const double norm = std::sqrt(1.0 + c * c);
        state.aliasCs[i] = static_cast<float>(1.0 / norm);
        state.aliasCa[i] = static_cast<float>(c / norm);
    }
    BuildImdctTables(state);
    BuildIntensityTables(state);
}

} // namespace mpeg_audio
