#include "mp3_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using mp3_test::NewState;

struct HeaderCase {
    std::array<uint8_t, 4> bytes;
    int result;
    int error;
    int version = 0;
    int layer = 0;
    int crcFollows = 0;
    int bitRateIndex = 0;
    int samplingRateIndex = 0;
    int mode = 0;
};

TEST(MpegAudioHeader, ParsesOrRejectsTheFields)
{
    const HeaderCase cases[] = {
        // MPEG-1 Layer III, no CRC, 128 kbit/s, 44100 Hz, joint stereo.
        {{0xFF, 0xFB, 0x90, 0x64}, 1, 0, 1, 3, 0, 9, 0, 1},
        // Protection bit clear: a CRC follows.
        {{0xFF, 0xFA, 0x90, 0xC4}, 1, 0, 1, 3, 1, 9, 0, 3},
        // MPEG-2 Layer III; MPEG-1 Layers II and I.
        {{0xFF, 0xF3, 0x54, 0x00}, 1, 0, 2, 3, 0, 5, 1, 0},
        {{0xFF, 0xFD, 0xA8, 0x80}, 1, 0, 1, 2, 0, 10, 2, 2},
        {{0xFF, 0xFF, 0x10, 0x00}, 1, 0, 1, 1, 0, 1, 0, 0},
        // Byte 1 below 0xF0 is MPEG 2.5, also with the ID bit set.
        {{0xFF, 0xE3, 0x18, 0xC0}, 1, 0, 3, 3, 0, 1, 2, 3},
        {{0xFF, 0xEB, 0x18, 0xC0}, 1, 0, 3, 3, 0, 1, 2, 3},
        // Bit-rate index 15 and 0 (free format), sampling-rate index 3, layer 00.
        {{0xFF, 0xFB, 0xF0, 0x00}, 0, 4},
        {{0xFF, 0xFB, 0x00, 0x00}, 0, 4},
        {{0xFF, 0xFB, 0x9C, 0x00}, 0, 4},
        {{0xFF, 0xF9, 0x90, 0x00}, 0, 4},
        // No sync.
        {{0xFF, 0xDB, 0x90, 0x00}, 0, 3},
        {{0xFE, 0xFB, 0x90, 0x00}, 0, 3},
    };
    auto state = NewState();
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.bytes[1]) << " " << int(c.bytes[2]));
        MpegAudioHeader header{};
        state->lastError = 0;
        ASSERT_EQ(MpegAudioDecoder::ParseHeader(header, c.bytes.data(), *state), c.result);
        EXPECT_EQ(state->lastError, c.error);
        if (c.result) {
            EXPECT_EQ(header.version, c.version);
            EXPECT_EQ(header.layer, c.layer);
            EXPECT_EQ(header.crcFollows, c.crcFollows);
            EXPECT_EQ(header.bitRateIndex, c.bitRateIndex);
            EXPECT_EQ(header.samplingRateIndex, c.samplingRateIndex);
            EXPECT_EQ(header.mode, c.mode);
        }
    }
}

// A 156-byte buffer starting with a header.
std::vector<uint8_t> FrameStart(std::array<uint8_t, 4> header, size_t bytes = 156)
{
    std::vector<uint8_t> data(bytes, 0);
    std::memcpy(data.data(), header.data(), 4);
    return data;
}

void PutBigEndian(std::vector<uint8_t>& data, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        data[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

TEST(MpegAudioStreamInfo, GivesSizesRatesAndOutputOfConstantStreams)
{
    struct InfoCase {
        std::array<uint8_t, 4> header;
        int reduction;
        uint32_t option;
        int channels;
        int bits;
        int rate;
        int bitRate;
        int smallest;
        int largest;
        int outputBytes;
    };
    const InfoCase cases[] = {
        // 128 kbit/s 44100 Hz stereo Layer III.
        {{0xFF, 0xFB, 0x90, 0x64}, 0, 0, 2, 16, 44100, 128000, 417, 418, 4608},
        // 22050 Hz MPEG-2 Layer III mono: 576 samples.
        {{0xFF, 0xF3, 0x80, 0xC0}, 0, 0, 1, 16, 22050, 64000, 208, 209, 1152},
        // Layer II at half rate: 22050 Hz, 576 samples per channel.
        {{0xFF, 0xFD, 0xA0, 0x00}, 1, 0, 2, 16, 22050, 192000, 626, 627, 2304},
        // Layer I mono with 8-bit output: 384 bytes.
        {{0xFF, 0xFF, 0x40, 0xC0}, 0, kMpegOutput8Bit, 1, 8, 44100, 128000, 136, 140, 384},
        // Two channels picked down to one at quarter rate.
        {{0xFF, 0xFB, 0x90, 0x04}, 2, kMpegOutputFirst, 1, 16, 11025, 128000, 417, 418, 576},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.header[1]) << " " << int(c.header[2]));
        auto state = NewState();
        state->reduction = c.reduction;
        state->outputOption = c.option;
        const auto data = FrameStart(c.header);
        MpegAudioStreamInfo info{};
        ASSERT_EQ(MpegAudioDecoder::GetStreamInfo(data.data(), data.size(), info, *state, false), 1);
        EXPECT_EQ(info.outputChannels, c.channels);
        EXPECT_EQ(info.outputBits, c.bits);
        EXPECT_EQ(info.samplingRate, c.rate);
        EXPECT_EQ(info.bitRate, c.bitRate);
        EXPECT_EQ(info.smallestFrameSize, c.smallest);
        EXPECT_EQ(info.largestFrameSize, c.largest);
        EXPECT_EQ(info.outputBytesPerFrame, c.outputBytes);
        EXPECT_EQ(info.frameCount, 0);
        EXPECT_EQ(info.firstFrameSize, 0);
    }
}

TEST(MpegAudioStreamInfo, ReadsXingFieldsOnlyWhereTheirFlagsSayTheyAre)
{
    // Stereo MPEG-1 Layer III: the tag follows 32 bytes of side information.
    constexpr size_t kTag = 4 + 32;
    struct XingCase {
        uint32_t flags;
        int result;
        int frames;
        int bytes;
    };
    const XingCase cases[] = {
        {3, 1, 1000, 400000},
        {1, 1, 1000, 0},
        {2, 1, 0, 1000},   // the byte count stands where the absent frame count would
        {4, 0, 0, 0},
        {0, 0, 0, 0},
    };
    for (const XingCase& c : cases) {
        SCOPED_TRACE(c.flags);
        auto data = FrameStart({0xFF, 0xFB, 0x92, 0x64});
        std::memcpy(data.data() + kTag, "Xing", 4);
        PutBigEndian(data, kTag + 4, c.flags);
        PutBigEndian(data, kTag + 8, 1000);
        PutBigEndian(data, kTag + 12, 400000);
        auto state = NewState();
        MpegAudioStreamInfo info{};
        ASSERT_EQ(MpegAudioDecoder::GetStreamInfo(data.data(), data.size(), info, *state, false), c.result);
        if (!c.result) {
            EXPECT_EQ(state->lastError, kMpegAudioBadField);
            continue;
        }
        EXPECT_EQ(info.frameCount, c.frames);
        EXPECT_EQ(info.streamBytes, c.bytes);
        EXPECT_EQ(info.bitRate, 0);
        EXPECT_EQ(info.firstFrameSize, 418);          // 128 kbit/s with padding
        EXPECT_EQ(info.smallestFrameSize, 104);       // 32 kbit/s
        EXPECT_EQ(info.largestFrameSize, 1045);       // 320 kbit/s + 1
    }
}

TEST(MpegAudioStreamInfo, FindsVbriThirtyTwoBytesAfterTheHeader)
{
    // Mono frame: the Xing position (after 17 bytes of side information) is
    // elsewhere, VBRI stands at 36 whatever the mode.
    auto data = FrameStart({0xFF, 0xFB, 0x90, 0xC4});
    std::memcpy(data.data() + 36, "VBRI", 4);
    PutBigEndian(data, 36 + 10, 123456);
    PutBigEndian(data, 36 + 14, 321);
    auto state = NewState();
    MpegAudioStreamInfo info{};
    ASSERT_EQ(MpegAudioDecoder::GetStreamInfo(data.data(), data.size(), info, *state, false), 1);
    EXPECT_EQ(info.streamBytes, 123456);
    EXPECT_EQ(info.frameCount, 321);
    EXPECT_EQ(info.bitRate, 0);

    // A tag elsewhere is not a VBRI header.
    auto shifted = FrameStart({0xFF, 0xFB, 0x90, 0xC4});
    std::memcpy(shifted.data() + 40, "VBRI", 4);
    ASSERT_EQ(MpegAudioDecoder::GetStreamInfo(shifted.data(), shifted.size(), info, *state, false), 1);
    EXPECT_EQ(info.frameCount, 0);
    EXPECT_EQ(info.bitRate, 128000);
}

TEST(MpegAudioDecoder, RefusesShortInputAndDisallowedLayer2Streams)
{
    auto state = NewState();
    auto data = FrameStart({0xFF, 0xFB, 0x90, 0x64}, 1024);
    EXPECT_EQ(MpegAudioDecoder::Init(data.data(), *state, 155), 0);
    EXPECT_EQ(state->lastError, kMpegAudioShortInput);
    ASSERT_EQ(MpegAudioDecoder::Init(data.data(), *state, 156), 1);

    std::vector<uint8_t> output(4608);
    MpegAudioFrame frame = mp3_test::FrameOver(data.data(), 4, output);
    EXPECT_EQ(MpegAudioDecoder::DecodeFrame(*state, frame), 0);
    EXPECT_EQ(state->lastError, kMpegAudioShortInput);
    // Less than the 417 bytes of the frame.
    frame.inputBytes = 416;
    EXPECT_EQ(MpegAudioDecoder::DecodeFrame(*state, frame), 0);
    EXPECT_EQ(state->lastError, kMpegAudioShortInput);
    // Less room than a frame's output.
    frame.inputBytes = 417;
    frame.outputBytes = 4607;
    EXPECT_EQ(MpegAudioDecoder::DecodeFrame(*state, frame), 0);
    frame.outputBytes = 4608;
    EXPECT_EQ(MpegAudioDecoder::DecodeFrame(*state, frame), 1);
    EXPECT_EQ(frame.inputBytes, 417u);
    EXPECT_EQ(frame.outputBytes, 4608u);

    // 32 kbit/s Layer II: not allowed in stereo, allowed in mono.
    auto stereo = FrameStart({0xFF, 0xFD, 0x10, 0x00});
    EXPECT_EQ(MpegAudioDecoder::Init(stereo.data(), *state, 156), 0);
    auto mono = FrameStart({0xFF, 0xFD, 0x10, 0xC0});
    EXPECT_EQ(MpegAudioDecoder::Init(mono.data(), *state, 156), 1);
}

TEST(MpegAudioDecoder, RejectsFramesOfAnotherKindThanTheStream)
{
    auto state = NewState();
    auto first = FrameStart({0xFF, 0xFB, 0x90, 0x64}, 1024);
    ASSERT_EQ(MpegAudioDecoder::Init(first.data(), *state, 1024), 1);
    std::vector<uint8_t> output(4608);
    const std::array<uint8_t, 4> others[] = {
        {0xFF, 0xFD, 0x90, 0x64},   // another layer
        {0xFF, 0xF3, 0x90, 0x64},   // another version
        {0xFF, 0xFB, 0x94, 0x64},   // another sampling rate
        {0xFF, 0xFB, 0x90, 0xC4},   // mono in a stereo stream
    };
    for (const auto& header : others) {
        auto data = FrameStart(header, 1024);
        MpegAudioFrame frame = mp3_test::FrameOver(data.data(), 1024, output);
        EXPECT_EQ(MpegAudioDecoder::DecodeFrame(*state, frame), 0);
        EXPECT_EQ(state->lastError, kMpegAudioBadField);
    }
}

} // namespace
