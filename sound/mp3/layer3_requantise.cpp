// Layer III requantisation, stereo processing and alias reduction. The
// global-gain table carries the 16-bit PCM scale, so the spectrum comes out
// scaled for the synthesis directly.

#include "sound/mp3/layer3_internal.h"
#include "sound/mp3/layer3_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mpeg_audio {
namespace {

// sign(x) |x|^(4/3).
inline float Power43(const MpegAudioState& state, int32_t x)
{
    if (x >= -32 && x < 32) {
        return state.smallPowers[x + 32];
    }
    const float magnitude = static_cast<float>(std::abs(x));
    const float value = magnitude * std::cbrt(magnitude);
    return x < 0 ? -value : value;
}

float GlobalGain(const MpegAudioState& state, const GranuleChannelInfo& info)
{
    return state.globalGains[std::clamp(info.globalGain + 6, 0, 261)];
}

// Long bands from `firstBand` until `endLine` or the band `endBand`.
void RequantiseLong(MpegAudioState& state, const GranuleChannelInfo& info, const int32_t* sf, float* out,
                    int endBand, int endLine)
{
    const int16_t* longEnd = state.bands->longEnd;
    const float gain = GlobalGain(state, info);
    const int scale = info.scaleFactorScale;
    for (int band = 0; band < endBand && longEnd[band] < endLine; ++band) {
        const int emphasis = info.preflag ? kPreEmphasis[band] : 0;
        const float factor = gain * state.scaleFactorMultipliers[scale][emphasis][sf[band] & 31];
        const int end = std::min<int>(longEnd[band + 1], endLine);
        for (int i = longEnd[band]; i < end; ++i) {
            out[i] = Power43(state, state.quantized[i]) * factor;
        }
    }
}

// Short bands from `firstBand` on: lines read window by window within each
// band are written window-interleaved (line f of window w at 3f + w).
// Returns the lines up to the end of the last band that held data.
int RequantiseShort(MpegAudioState& state, const GranuleChannelInfo& info, const int32_t* sf, float* out,
                    int firstBand, int lines)
{
    const int16_t* shortEnd = state.bands->shortEnd;
    const float gain = GlobalGain(state, info);
    const int scale = info.scaleFactorScale;
    int position = 3 * shortEnd[firstBand];
    int reach = position;
    for (int band = firstBand; band < 13 && position < lines; ++band) {
        const int start = shortEnd[band];
        const int width = shortEnd[band + 1] - start;
        for (int window = 0; window < 3; ++window) {
            const float factor = gain * state.subBlockGains[info.subBlockGain[window] & 7]
                * state.scaleFactorMultipliers[scale][0][sf[kShortBase + 3 * band + window] & 31];
            for (int i = 0; i < width; ++i, ++position) {
                out[3 * (start + i) + window] = Power43(state, state.quantized[position]) * factor;
            }
        }
        reach = 3 * shortEnd[band + 1];
    }
    return reach;
}

} // namespace

int MixedLongLines(const MpegAudioState& state)
{
    return state.bands->longEnd[state.mixedLongBands];
}

void Requantise(MpegAudioState& state, int granule, int sideGranule, int channel, int lines)
{
    const GranuleChannelInfo& info = state.sideInfo.granule[sideGranule][channel];
    const int32_t* sf = state.scaleFactorValues[sideGranule][channel];
    float* out = state.samples[channel][granule];
    int nonZero = lines;
    if (!IsShort(info)) {
        RequantiseLong(state, info, sf, out, 22, lines);
    } else {
        std::fill(out, out + 576, 0.0f);
        if (info.mixedBlock) {
            const int longLines = MixedLongLines(state);
            RequantiseLong(state, info, sf, out, state.mixedLongBands, std::min(lines, longLines));
            nonZero = lines <= longLines ? lines : RequantiseShort(state, info, sf, out, 3, lines);
        } else {
            nonZero = RequantiseShort(state, info, sf, out, 0, lines);
        }
    }
    nonZero = std::min(nonZero, 576);
    if (!IsShort(info)) {
        std::fill(out + nonZero, out + 576, 0.0f);
    }
    state.nonZero[granule][channel] = nonZero;
}

namespace {

// The window-interleaved line range of short band `band` in window `window`
// is 3 * shortEnd[band] + window, stepping by 3.
bool ShortBandHasData(const float* spectrum, const int16_t* shortEnd, int band, int window)
{
    for (int f = shortEnd[band]; f < shortEnd[band + 1]; ++f) {
        if (spectrum[3 * f + window] != 0.0f) {
            return true;
        }
    }
    return false;
}

struct IntensityRatio {
    bool legal;
    float left;
    float right;
};

void ApplyRatio(float* left, float* right, int line, const IntensityRatio& ratio)
{
    const float value = left[line];
    left[line] = value * ratio.left;
    right[line] = value * ratio.right;
}

// Ratio for a band of the second channel, `slot` being its scale-factor slot.
IntensityRatio RatioFor(const MpegAudioState& state, int sideGranule, int slot)
{
    const int32_t position = state.scaleFactorValues[sideGranule][1][slot];
    const int set = state.midSide ? 1 : 0;
    if (state.version == 1) {
        // Positions 7 and above are illegal (four-bit scale factors reach 15).
        if (position >= 7) {
            return {false, 0.0f, 0.0f};
        }
        return {true, state.intensityRatios[set][position][0], state.intensityRatios[set][position][1]};
    }
    const int illegal = (1 << state.scaleFactorLengths[slot]) - 1;
    if (position >= illegal) {
        return {false, 0.0f, 0.0f};
    }
    const int scale = state.sideInfo.granule[0][1].scaleFactorCompress & 1;
    const float* ratio = state.intensityRatios2[scale][set][illegal + position];
    return {true, ratio[0], ratio[1]};
}

// Where the intensity region starts: found from the second channel before
// mid/side processing fills it.
struct IntensityRegion {
    bool shortBlock;
    int firstLongBand;   // long bands from here to longBandEnd
    int longBandEnd;
    int firstShortBand[3];
};

IntensityRegion FindIntensityRegion(const MpegAudioState& state, int granule, int sideGranule)
{
    const GranuleChannelInfo& info = state.sideInfo.granule[sideGranule][1];
    const float* right = state.samples[1][granule];
    const int16_t* longEnd = state.bands->longEnd;
    const int rightLines = state.nonZero[granule][1];
    IntensityRegion region{};
    region.shortBlock = IsShort(info);
    if (!region.shortBlock) {
        region.longBandEnd = 22;
        while (region.firstLongBand < 22 && longEnd[region.firstLongBand] < rightLines) {
            ++region.firstLongBand;
        }
        return region;
    }
    const int firstShort = info.mixedBlock ? 3 : 0;
    bool shortData = false;
    for (int window = 0; window < 3; ++window) {
        int start = firstShort;
        for (int band = 12; band >= firstShort; --band) {
            if (ShortBandHasData(right, state.bands->shortEnd, band, window)) {
                start = band + 1;
                break;
            }
        }
        region.firstShortBand[window] = start;
        shortData = shortData || start > firstShort;
    }
    if (info.mixedBlock && !shortData) {
        // The region reaches down into the long part of a mixed block.
        region.longBandEnd = state.mixedLongBands;
        while (region.firstLongBand < state.mixedLongBands && longEnd[region.firstLongBand] < rightLines) {
            ++region.firstLongBand;
        }
    }
    return region;
}

void ApplyIntensity(MpegAudioState& state, int granule, int sideGranule, const IntensityRegion& region)
{
    float* left = state.samples[0][granule];
    float* right = state.samples[1][granule];
    const int16_t* longEnd = state.bands->longEnd;
    const int16_t* shortEnd = state.bands->shortEnd;
    for (int band = region.firstLongBand; band < region.longBandEnd; ++band) {
        // The last band has no scale factor of its own and uses the one before.
        const IntensityRatio ratio = RatioFor(state, sideGranule, std::min(band, 20));
        if (!ratio.legal) {
            continue;
        }
        for (int i = longEnd[band]; i < longEnd[band + 1]; ++i) {
            ApplyRatio(left, right, i, ratio);
        }
    }
    if (!region.shortBlock) {
        return;
    }
    for (int window = 0; window < 3; ++window) {
        for (int band = region.firstShortBand[window]; band < 13; ++band) {
            const IntensityRatio ratio = RatioFor(state, sideGranule, kShortBase + 3 * std::min(band, 11) + window);
            if (!ratio.legal) {
                continue;
            }
            for (int f = shortEnd[band]; f < shortEnd[band + 1]; ++f) {
                ApplyRatio(left, right, 3 * f + window, ratio);
            }
        }
    }
}

} // namespace

void ProcessStereo(MpegAudioState& state, int granule, int sideGranule)
{
    float* left = state.samples[0][granule];
    float* right = state.samples[1][granule];
    int& leftLines = state.nonZero[granule][0];
    int& rightLines = state.nonZero[granule][1];
    IntensityRegion region{};
    if (state.intensity) {
        region = FindIntensityRegion(state, granule, sideGranule);
    }
    const int lines = std::max(leftLines, rightLines);
    if (state.midSide) {
        // The 1/sqrt(2) of the reconstruction is already in the gains.
        for (int i = 0; i < lines; ++i) {
            const float mid = left[i];
            const float side = right[i];
            left[i] = mid + side;
            right[i] = mid - side;
        }
    }
    if (state.intensity) {
        // Intensity bands take their signal from the first channel; with
        // mid/side on, illegal positions keep the middle signal in both.
        ApplyIntensity(state, granule, sideGranule, region);
    }
    leftLines = rightLines = lines;
}

void AliasReduce(MpegAudioState& state, int granule, int sideGranule, int channel)
{
    const GranuleChannelInfo& info = state.sideInfo.granule[sideGranule][channel];
    if (IsShort(info) && !info.mixedBlock) {
        return;
    }
    float* x = state.samples[channel][granule];
    int& lines = state.nonZero[granule][channel];
    const int boundaries = IsShort(info) ? 1 : std::min((lines + 7) / 18, 31);
    for (int sb = 1; sb <= boundaries; ++sb) {
        float* lower = x + 18 * sb - 1;
        float* upper = x + 18 * sb;
        for (int i = 0; i < 8; ++i) {
            const float a = lower[-i];
            const float b = upper[i];
            lower[-i] = a * state.aliasCs[i] - b * state.aliasCa[i];
            upper[i] = b * state.aliasCs[i] + a * state.aliasCa[i];
        }
    }
    if (boundaries > 0) {
        lines = std::max(lines, boundaries * 18 + 8);
    }
}

} // namespace mpeg_audio
