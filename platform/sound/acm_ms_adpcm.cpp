// Compression manager: the Microsoft ADPCM block decoder.

#include "platform/sound/acm_codec.h"

#include <algorithm>
#include <vector>

namespace acm {

namespace {

constexpr int32_t kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// The delta only grows while the signal swings harder than it can follow;
// beyond this every non-zero code already saturates, and the bound keeps the
// arithmetic of a hostile block within range.
constexpr int64_t kLargestDelta = 1 << 24;
constexpr uint32_t kMostCoefficients = 256;

struct Coefficients {
    int32_t first;
    int32_t second;
};

struct MsChannel {
    Coefficients coefficients;
    int64_t delta;
    int32_t sample1;
    int32_t sample2;

    int16_t Next(uint32_t nibble)
    {
        const int32_t signedNibble = nibble >= 8 ? static_cast<int32_t>(nibble) - 16 : static_cast<int32_t>(nibble);
        const int64_t predicted = (static_cast<int64_t>(sample1) * coefficients.first +
                                   static_cast<int64_t>(sample2) * coefficients.second) >> 8;
        const int32_t sample =
            static_cast<int32_t>(std::clamp<int64_t>(predicted + signedNibble * delta, -32768, 32767));
        sample2 = sample1;
        sample1 = sample;
        delta = std::clamp<int64_t>((kAdaptation[nibble] * delta) >> 8, 16, kLargestDelta);
        return static_cast<int16_t>(sample);
    }
};

// A block: per channel a predictor number, the delta and two starting
// samples (each field for all channels before the next), then one nibble per
// sample, high nibble first, channels in turn.
class MsAdpcmDecoder : public BlockDecoder {
public:
    MsAdpcmDecoder(const WAVEFORMATEX& format, uint32_t samplesPerBlock, std::vector<Coefficients> coefficients)
        : BlockDecoder(format, samplesPerBlock), samplesPerBlock_(samplesPerBlock),
          coefficients_(std::move(coefficients))
    {
    }

    bool Decode(const uint8_t* block, int16_t* pcm) const override
    {
        const uint32_t channels = Channels();
        MsChannel state[2];
        for (uint32_t c = 0; c < channels; ++c) {
            const uint32_t predictor = block[c];
            if (predictor >= coefficients_.size())
                return false;
            state[c].coefficients = coefficients_[predictor];
            state[c].delta = ReadS16(block + channels + 2 * c);
            state[c].sample1 = ReadS16(block + 3 * channels + 2 * c);
            state[c].sample2 = ReadS16(block + 5 * channels + 2 * c);
            pcm[c] = static_cast<int16_t>(state[c].sample2);
            pcm[channels + c] = static_cast<int16_t>(state[c].sample1);
        }
        const uint8_t* data = block + 7 * channels;
        const uint32_t codes = (samplesPerBlock_ - 2) * channels;
        for (uint32_t i = 0; i < codes; ++i) {
            const uint32_t nibble = (i & 1) ? (data[i / 2] & 0x0F) : (data[i / 2] >> 4);
            pcm[2 * channels + i] = state[i % channels].Next(nibble);
        }
        return true;
    }

private:
    uint32_t samplesPerBlock_;
    std::vector<Coefficients> coefficients_;
};

} // namespace

std::unique_ptr<BlockDecoder> MakeMsAdpcmDecoder(const WAVEFORMATEX& format)
{
    const uint32_t channels = format.nChannels;
    if (channels < 1 || channels > 2 || format.wBitsPerSample != 4 || format.nSamplesPerSec == 0)
        return nullptr;
    if (format.nBlockAlign < 7 * channels || format.cbSize < 4)
        return nullptr;
    const uint8_t* extra = ExtraBytes(format);
    const uint32_t samplesPerBlock = ReadU16(extra);
    const uint32_t count = ReadU16(extra + 2);
    const uint32_t capacity = (format.nBlockAlign - 7 * channels) * 2 / channels + 2;
    if (samplesPerBlock < 2 || samplesPerBlock > capacity)
        return nullptr;
    if (count < 1 || count > kMostCoefficients || format.cbSize < 4 + 4 * count)
        return nullptr;
    std::vector<Coefficients> coefficients(count);
    for (uint32_t i = 0; i < count; ++i)
        coefficients[i] = {ReadS16(extra + 4 + 4 * i), ReadS16(extra + 6 + 4 * i)};
    return std::make_unique<MsAdpcmDecoder>(format, samplesPerBlock, std::move(coefficients));
}

} // namespace acm
