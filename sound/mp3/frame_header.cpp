// MpegAudioDecoder's frame headers: reading them, frame sizes and the stream information.
#include "sound/mp3/decoder_internal.h"

#include <algorithm>
#include <cstdint>

namespace mpeg_audio {
namespace {

// kbit/s by bit-rate index 0..14: MPEG-1 Layers I, II, III; MPEG-2 and 2.5
// Layer I; MPEG-2 and 2.5 Layers II and III.
constexpr int16_t kBitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};

// Rows by header.version − 1, with version 1, 2 or 3 as ReadHeader sets it; columns by
// sampling-rate index 0..2. ReadHeader rejects index 3, so it never reaches this table.
constexpr int32_t kSamplingRates[3][3] = {
    {44100, 48000, 32000},
    {22050, 24000, 16000},
    {11025, 12000, 8000},
};

} // namespace

int BitRateKbps(int version, int layer, int bitRateIndex)
{
    const int row = version == 1 ? layer - 1 : (layer == 1 ? 3 : 4);
    return kBitRates[row][bitRateIndex];
}

int SamplingRateHz(int version, int samplingRateIndex)
{
    return kSamplingRates[version - 1][samplingRateIndex];
}

// Integer bytes per frame, truncated, plus padding (padding counts as a 4-byte slot in Layer I).
// MPEG-1 Layer III at 128 kbit/s and 44100 Hz gives 18432000 / 44100 = 417, or 418 with padding. A
// rate of 0 or less, as before Init has stored one, gives 0.
int FrameSize(const MpegAudioHeader& header, int samplingRate)
{
    const int kbps = BitRateKbps(header.version, header.layer, header.bitRateIndex);
    if (samplingRate <= 0) {
        return 0;
    }
    switch (header.layer) {
    case 1:
        return (kbps * 12000 / samplingRate + header.padding) * 4;
    case 2:
        return kbps * 144000 / samplingRate + header.padding;
    default:
        return (header.version == 1 ? kbps * 144000 / samplingRate : kbps * 72000 / samplingRate)
            + header.padding;
    }
}

// Side information is 17 or 32 bytes for MPEG-1 (mono or not) and 9 or 17 bytes for the other
// versions.
int SideInfoSize(const MpegAudioHeader& header)
{
    const bool mono = header.mode == kMpegModeMono;
    if (header.version == 1) {
        return mono ? 17 : 32;
    }
    return mono ? 9 : 17;
}

int SubbandLimit(const MpegAudioState& state)
{
    // Base limit by reduction: 0 gives 32, less one is 31; 1 gives 16, less one is 15; 2 gives 8,
    // which is kept.
    int limit = 32 >> state.reduction;
    if (limit > 8) {
        limit -= 1;
    }
    if (state.samplingRate <= 0) {
        return 0;
    }
    const int64_t rate = state.samplingRate;
    // Each subband spans rate/64 Hz, so the limit is rounded to the nearest subband: 11025 Hz at
    // 44100 Hz gives (705600 + 22050) / 44100 = 16. A negative limit counts as 0.
    const int64_t wanted = (static_cast<int64_t>(std::max(state.frequencyLimit, 0)) * 64 + rate / 2) / rate;
    return static_cast<int>(std::min<int64_t>(wanted, limit));
}

} // namespace mpeg_audio

using namespace mpeg_audio;

namespace {

uint32_t BigEndian32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
        | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Header counts are signed 32-bit in the records; larger values are clamped.
int32_t CountField(uint32_t value)
{
    return static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX));
}

bool TagAt(const uint8_t* input, size_t inputBytes, size_t offset, const char* tag)
{
    // The bounds are checked before any byte is compared; exactly four characters of the tag are
    // matched.
    if (offset + 4 > inputBytes) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (input[offset + i] != static_cast<uint8_t>(tag[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

// Needs four readable bytes, which the caller checks. The header is written only after every check
// passes, so on an error it keeps its old fields. Free-format (bit-rate index 0), index 15, layer
// bits 0 and sampling index 3 are refused.
int32_t MpegAudioDecoder::ReadHeader(MpegAudioHeader& header, const uint8_t* input)
{
    const uint8_t b1 = input[1];
    if (input[0] != 0xFF || (b1 & 0xE0) != 0xE0) {
        return kMpegAudioNoSync;
    }
    const int layerBits = (b1 >> 1) & 3;
    const int bitRateIndex = input[2] >> 4;
    const int samplingRateIndex = (input[2] >> 2) & 3;
    if (layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 || samplingRateIndex == 3) {
        return kMpegAudioBadField;
    }
    // A second byte below 0xF0 gives version 3; otherwise bit 3 picks version 1 or 2. For 0xFB
    // this gives version 1, layer bits 1 and so Layer III, and bit 0 set means no CRC.
    header.version = b1 < 0xF0 ? 3 : ((b1 & 0x08) ? 1 : 2);
    header.layer = 4 - layerBits;
    header.crcFollows = (b1 & 1) ? 0 : 1;
    header.bitRateIndex = bitRateIndex;
    header.samplingRateIndex = samplingRateIndex;
    header.padding = (input[2] >> 1) & 1;
    header.privateBit = input[2] & 1;
    header.mode = input[3] >> 6;
    header.modeExtension = (input[3] >> 4) & 3;
    header.copyright = (input[3] >> 3) & 1;
    header.original = (input[3] >> 2) & 1;
    header.emphasis = input[3] & 3;
    return kMpegAudioNoError;
}

int MpegAudioDecoder::ParseHeader(MpegAudioHeader& header, const uint8_t* input, MpegAudioState& state)
{
    const int32_t error = ReadHeader(header, input);
    if (error != kMpegAudioNoError) {
        state.lastError = error;
        return 0;
    }
    return 1;
}

// This uses the header's own sampling rate, unlike the decoding paths, which use the rate stored
// at Init.
int MpegAudioDecoder::FrameBytes(const MpegAudioHeader& header)
{
    return FrameSize(header, SamplingRateHz(header.version, header.samplingRateIndex));
}

// Reads the first frame's header and any Xing or VBRI tag, then fills in frame sizes, output
// layout and rates. Errors return 0 with state.lastError set. Only a call with forInit set writes
// the rate and output size into state, which FrameSize and SubbandLimit later rely on.
int MpegAudioDecoder::GetStreamInfo(const uint8_t* input, size_t inputBytes, MpegAudioStreamInfo& info,
                                    MpegAudioState& state, bool forInit)
{
    if (inputBytes < 4) {
        state.lastError = kMpegAudioShortInput;
        return 0;
    }
    MpegAudioHeader& header = info.header;
    if (!ParseHeader(header, input, state)) {
        return 0;
    }
    // A Xing tag sits after the header, the CRC and any Layer III side information: MPEG-1 stereo
    // Layer III without CRC gives 4 + 32 = 36.
    size_t tagOffset = 4 + (header.crcFollows ? 2 : 0);
    if (header.layer == 3) {
        tagOffset += static_cast<size_t>(SideInfoSize(header));
    }
    const int rate = SamplingRateHz(header.version, header.samplingRateIndex);
    int bitRate = BitRateKbps(header.version, header.layer, header.bitRateIndex) * 1000;

    bool variable = false;
    info.frameCount = 0;
    info.streamBytes = 0;
    if (TagAt(input, inputBytes, tagOffset, "Xing")) {
        if (tagOffset + 8 > inputBytes) {
            state.lastError = kMpegAudioShortInput;
            return 0;
        }
        const uint32_t flags = BigEndian32(input + tagOffset + 4);
        // Flag bit 0 marks the frame count and bit 1 the byte count; a tag with neither is
        // refused.
        if ((flags & 3) == 0) {
            state.lastError = kMpegAudioBadField;
            return 0;
        }
        // Each field is present only when its flag says so, in flag order.
        size_t field = tagOffset + 8;
        const size_t needed = field + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0);
        if (needed > inputBytes) {
            state.lastError = kMpegAudioShortInput;
            return 0;
        }
        if (flags & 1) {
            info.frameCount = CountField(BigEndian32(input + field));
            field += 4;
        }
        if (flags & 2) {
            info.streamBytes = CountField(BigEndian32(input + field));
        }
        variable = true;
    } else if (TagAt(input, inputBytes, 36, "VBRI") && 36 + 18 <= inputBytes) {
        info.streamBytes = CountField(BigEndian32(input + 36 + 10));
        info.frameCount = CountField(BigEndian32(input + 36 + 14));
        variable = true;
    }

    const int reduction = state.reduction;
    // Layer III outside MPEG-1 holds half the samples and half the bytes per kbit/s.
    const int divisor = (header.layer == 3 && header.version != 1) ? 2 : 1;
    int samples = 0;
    // Same truncation as FrameSize, without padding: 128000 · 144 / 44100 = 417 for MPEG-1 Layer
    // III.
    auto sizeAt = [&](int bitsPerSecond) {
        switch (header.layer) {
        case 1:
            return (bitsPerSecond * 12 / rate) * 4;
        case 2:
            return bitsPerSecond * 144 / rate;
        default:
            return bitsPerSecond * 144 / rate / divisor;
        }
    };
    const int slotBytes = header.layer == 1 ? 4 : 1;
    switch (header.layer) {
    case 1:
        // Samples per channel per frame, shifted by the reduction: MPEG-2 Layer III at reduction 1
        // gives (1152 >> 1) / 2 = 288.
        samples = 384 >> reduction;
        break;
    case 2:
        samples = 1152 >> reduction;
        break;
    default:
        samples = (1152 >> reduction) / divisor;
        break;
    }
    if (variable) {
        int smallest = INT32_MAX;
        int largest = 0;
        // The extremes are taken over the valid indices 1..14, so variable streams get bounds
        // covering any bit rate the stream may switch to.
        for (int index = 1; index <= 14; ++index) {
            const int kbps = BitRateKbps(header.version, header.layer, index);
            smallest = std::min(smallest, kbps);
            largest = std::max(largest, kbps);
        }
        info.firstFrameSize = sizeAt(bitRate) + header.padding * slotBytes;
        info.smallestFrameSize = sizeAt(smallest * 1000);
        info.largestFrameSize = sizeAt(largest * 1000) + slotBytes;
    } else {
        info.firstFrameSize = 0;
        info.smallestFrameSize = sizeAt(bitRate);
        info.largestFrameSize = info.smallestFrameSize + slotBytes;
    }

    const uint32_t option = state.outputOption;
    // Only a stereo stream with no channel option bits keeps two channels; mixing or picking a
    // channel gives one.
    info.outputChannels = (header.mode == kMpegModeMono || (option & kMpegOutputChannelMask) != 0) ? 1 : 2;
    if (option & kMpegOutput8Bit) {
        info.outputBits = 8;
        info.outputBytesPerFrame = samples * info.outputChannels;
    } else {
        info.outputBits = 16;
        // Two bytes per 16-bit sample: MPEG-1 Layer III stereo at reduction 0 gives 1152 · 2 · 2 =
        // 4608 bytes.
        info.outputBytesPerFrame = samples * info.outputChannels * 2;
    }
    if (forInit) {
        state.samplingRate = rate;
        state.outputBytesPerFrame = info.outputBytesPerFrame;
    }
    // The reported rate is the reduced one, for example 44100 >> 1 = 22050 Hz.
    info.samplingRate = rate >> reduction;
    info.bitRate = variable ? 0 : bitRate;
    return 1;
}
