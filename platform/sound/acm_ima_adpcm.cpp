// Compression manager: the IMA ADPCM block decoder.

#include "platform/sound/acm_codec.h"

#include <algorithm>

namespace acm {

namespace {

// Step sizes and index changes of the IMA/DVI ADPCM standard.
constexpr int32_t kStepSizes[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole nibble, so a set bit 3 (the sign) gives the same change as the magnitude
// alone.
constexpr int32_t kIndexChanges[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int32_t kLastIndex = 88;

struct ImaChannel {
    int32_t predictor;
    int32_t index;

    // The difference is step/8, plus step/4, step/2 and step for bits 0, 1 and 2, negated by bit
    // 3: at index 0 (step 7), nibble 5 adds 0 + 1 + 7 = 8 and moves the index to 4.
    int16_t Next(uint32_t nibble)
    {
        const int32_t step = kStepSizes[index];
        int32_t difference = step >> 3;
        if (nibble & 1)
            difference += step >> 2;
        if (nibble & 2)
            difference += step >> 1;
        if (nibble & 4)
            difference += step;
        predictor += (nibble & 8) ? -difference : difference;
        // The clamps keep the predictor within int16_t and the index within the 89-entry step
        // table, whatever a block holds.
        predictor = std::clamp(predictor, -32768, 32767);
        index = std::clamp(index + kIndexChanges[nibble], 0, kLastIndex);
        return static_cast<int16_t>(predictor);
    }
};

// A block: per channel a header (first sample, step index, a reserved
// byte), then groups of four bytes per channel in turn, eight samples each,
// low nibble first.
class ImaAdpcmDecoder : public BlockDecoder {
public:
    ImaAdpcmDecoder(const WAVEFORMATEX& format, uint32_t samplesPerBlock)
        : BlockDecoder(format, samplesPerBlock), samplesPerBlock_(samplesPerBlock)
    {
    }

    bool Decode(const uint8_t* block, int16_t* pcm) const override
    {
        const uint32_t channels = Channels();
        ImaChannel state[2];
        for (uint32_t c = 0; c < channels; ++c) {
            const uint8_t* header = block + 4 * c;
            // The step index byte is unsigned, so only the top bound needs checking before Next
            // uses it.
            state[c] = {ReadS16(header), header[2]};
            if (state[c].index > kLastIndex)
                return false;
            // The header sample is output as sample 0; the nibbles supply samples 1 onward.
            pcm[c] = static_cast<int16_t>(state[c].predictor);
        }
        const uint8_t* data = block + 4 * channels;
        for (uint32_t first = 1; first < samplesPerBlock_; first += 8) {
            for (uint32_t c = 0; c < channels; ++c) {
                for (uint32_t k = 0; k < 8; ++k) {
                    // Sample k of a four-byte group comes from byte k/2, the low nibble for even
                    // k.
                    const uint32_t nibble = (data[k / 2] >> ((k & 1) * 4)) & 0x0F;
                    const int16_t sample = state[c].Next(nibble);
                    // Nibbles past the last sample are still decoded but not stored, so exactly
                    // samplesPerBlock frames are written.
                    if (first + k < samplesPerBlock_)
                        pcm[(first + k) * channels + c] = sample;
                }
                data += 4;
            }
        }
        return true;
    }

private:
    uint32_t samplesPerBlock_;
};

} // namespace

std::unique_ptr<BlockDecoder> MakeImaAdpcmDecoder(const WAVEFORMATEX& format)
{
    const uint32_t channels = format.nChannels;
    if (channels < 1 || channels > 2 || format.wBitsPerSample != 4 || format.nSamplesPerSec == 0)
        return nullptr;
    const uint32_t header = 4 * channels;
    // The data after the headers must be whole four-byte groups per channel, so Decode's group
    // reads end at the block's end.
    if (format.nBlockAlign <= header || (format.nBlockAlign - header) % (4 * channels) != 0)
        return nullptr;
    // Two samples per data byte, shared between the channels, plus the header sample: mono with
    // nBlockAlign 256 gives 252 * 2 / 1 + 1 = 505.
    const uint32_t capacity = (format.nBlockAlign - header) * 2 / channels + 1;
    uint32_t samplesPerBlock = capacity;
    // A count in the extra bytes may lower this but not exceed it, or Decode would read groups
    // past the block.
    if (format.cbSize >= 2)
        samplesPerBlock = ReadU16(ExtraBytes(format));
    if (samplesPerBlock < 1 || samplesPerBlock > capacity)
        return nullptr;
    return std::make_unique<ImaAdpcmDecoder>(format, samplesPerBlock);
}

} // namespace acm
