/*
 * Tests of the ACM conversion calls on ADPCM, A-law and mu-law formats decoded to 16-bit PCM.
 * StoredFormat lays a WAVEFORMATEX and its extra bytes out as a file would, and U16s builds those
 * extra bytes as little-endian words. acmFormatSuggest picks the PCM shape and acmStreamOpen
 * refuses the same inconsistent formats. A header must be prepared before acmStreamConvert, which
 * converts only whole source blocks that fit in the output. The IMA and Microsoft ADPCM tests
 * trace decoded samples by hand and feed blocks with an out-of-range step index or predictor.
 */
#include "platform/sound/msacm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A format followed by its extra bytes, as files store it.
struct StoredFormat {
    // nSamplesPerSec is 22050 for every format, so the suggestion test can check it is carried
    // over.
    explicit StoredFormat(uint16_t tag, uint16_t channels, uint16_t blockAlign, uint16_t bits,
                          std::vector<uint8_t> extra = {})
    {
        WAVEFORMATEX f{};
        f.wFormatTag = tag;
        f.nChannels = channels;
        f.nSamplesPerSec = 22050;
        f.nAvgBytesPerSec = 11100;
        f.nBlockAlign = blockAlign;
        f.wBitsPerSample = bits;
        // cbSize tells readers how many extra bytes follow the structure.
        f.cbSize = static_cast<uint16_t>(extra.size());
        // The structure and its extra bytes sit together in one vector, so get() reads them back
        // as one format.
        bytes.resize(sizeof f + extra.size());
        std::memcpy(bytes.data(), &f, sizeof f);
        if (!extra.empty())
            std::memcpy(bytes.data() + sizeof f, extra.data(), extra.size());
    }
    // The pointer is valid only while the object lives and bytes is not resized.
    const WAVEFORMATEX* get() const { return reinterpret_cast<const WAVEFORMATEX*>(bytes.data()); }
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> U16s(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values) {
        // Low byte first; negative values keep two's complement, so -256 gives 0x00 then 0xFF.
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}

// The extra bytes of Microsoft ADPCM: samples per block, then the seven
// standard coefficient pairs.
std::vector<uint8_t> MsExtra(int samplesPerBlock)
{
    // The 7 after the samples per block is the count of coefficient pairs that follow.
    return U16s({samplesPerBlock, 7, 256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232});
}

TEST(SoundAcm, SuggestsSixteenBitPcmOfTheSameShapeAndHonoursTheFixedFields)
{
    // Stereo IMA with 512-byte blocks holds 1 + (512 - 2×4) × 2 samples per byte / 2 channels = 1
    // + 504 = 505 samples per channel.
    const StoredFormat ima(WAVE_FORMAT_IMA_ADPCM, 2, 512, 4, U16s({505}));
    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    ASSERT_EQ(acmFormatSuggest(nullptr, ima.get(), &pcm, sizeof pcm, ACM_FORMATSUGGESTF_WFORMATTAG), MMSYSERR_NOERROR);
    EXPECT_EQ(pcm.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(pcm.nChannels, 2);
    EXPECT_EQ(pcm.nSamplesPerSec, 22050u);
    EXPECT_EQ(pcm.wBitsPerSample, 16);
    // 2 channels of 16 bits give a 4-byte block, and 22050 × 4 = 88200 bytes a second.
    EXPECT_EQ(pcm.nBlockAlign, 4);
    EXPECT_EQ(pcm.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(pcm.cbSize, 0);

    WAVEFORMATEX eight{};
    eight.wFormatTag = WAVE_FORMAT_PCM;
    eight.wBitsPerSample = 8;
    // Asking for 8-bit output is refused, as is a tag other than PCM.
    EXPECT_EQ(acmFormatSuggest(nullptr, ima.get(), &eight, sizeof eight,
                               ACM_FORMATSUGGESTF_WFORMATTAG | ACM_FORMATSUGGESTF_WBITSPERSAMPLE),
              ACMERR_NOTPOSSIBLE);
    WAVEFORMATEX other{};
    other.wFormatTag = WAVE_FORMAT_ALAW;
    EXPECT_EQ(acmFormatSuggest(nullptr, ima.get(), &other, sizeof other, ACM_FORMATSUGGESTF_WFORMATTAG),
              ACMERR_NOTPOSSIBLE);
    // A destination size of 12 bytes is too small for the structure, and flag value 1 is rejected
    // as an invalid flag.
    EXPECT_EQ(acmFormatSuggest(nullptr, ima.get(), &pcm, 12, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(acmFormatSuggest(nullptr, ima.get(), &pcm, sizeof pcm, 1), MMSYSERR_INVALFLAG);
}

TEST(SoundAcm, InconsistentFormatsAreNotConverted)
{
    struct Case {
        const char* what;
        StoredFormat format;
    };
    // Mono IMA with 256-byte blocks holds at most 1 + (256 - 4) × 2 = 505 samples, so 506 is
    // refused; a stereo Microsoft block needs 2 × 7 header bytes, more than 13.
    const Case cases[] = {
        {"unknown tag", StoredFormat(0x55, 2, 1, 0)},
        {"IMA with 3 bits", StoredFormat(WAVE_FORMAT_IMA_ADPCM, 1, 256, 3)},
        {"IMA block without data", StoredFormat(WAVE_FORMAT_IMA_ADPCM, 2, 8, 4)},
        {"IMA block not in words", StoredFormat(WAVE_FORMAT_IMA_ADPCM, 2, 514, 4)},
        {"IMA more samples than the block holds", StoredFormat(WAVE_FORMAT_IMA_ADPCM, 1, 256, 4, U16s({506}))},
        {"IMA three channels", StoredFormat(WAVE_FORMAT_IMA_ADPCM, 3, 516, 4)},
        {"MS without coefficients", StoredFormat(WAVE_FORMAT_ADPCM, 1, 256, 4, U16s({500, 0}))},
        {"MS coefficients cut", StoredFormat(WAVE_FORMAT_ADPCM, 1, 256, 4, U16s({500, 7, 256, 0}))},
        {"MS block smaller than its header", StoredFormat(WAVE_FORMAT_ADPCM, 2, 13, 4, MsExtra(2))},
        {"A-law of 16 bits", StoredFormat(WAVE_FORMAT_ALAW, 1, 2, 16)},
        {"mu-law block align", StoredFormat(WAVE_FORMAT_MULAW, 2, 1, 8)},
    };
    for (const Case& c : cases) {
        WAVEFORMATEX pcm{};
        pcm.wFormatTag = WAVE_FORMAT_PCM;
        EXPECT_EQ(acmFormatSuggest(nullptr, c.format.get(), &pcm, sizeof pcm, ACM_FORMATSUGGESTF_WFORMATTAG),
                  ACMERR_NOTPOSSIBLE)
            << c.what;
        // stream starts non-null so the check below shows a failed open writes null.
        HACMSTREAM stream = reinterpret_cast<HACMSTREAM>(0x1);
        EXPECT_EQ(acmStreamOpen(&stream, nullptr, c.format.get(), &pcm, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE)
            << c.what;
        EXPECT_EQ(stream, nullptr) << c.what;
    }
}

TEST(SoundAcm, StreamsConvertWholeBlocksOnly)
{
    // Mono IMA: 4 header bytes and 4 data bytes give 1 + 8 samples.
    const StoredFormat ima(WAVE_FORMAT_IMA_ADPCM, 1, 8, 4, U16s({9}));
    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    ASSERT_EQ(acmFormatSuggest(nullptr, ima.get(), &pcm, sizeof pcm, ACM_FORMATSUGGESTF_WFORMATTAG), MMSYSERR_NOERROR);
    HACMSTREAM stream = nullptr;
    ASSERT_EQ(acmStreamOpen(&stream, nullptr, ima.get(), &pcm, nullptr, 0, 0, 0), MMSYSERR_NOERROR);

    uint32_t size = 0;
    // 20 source bytes hold two whole 8-byte blocks of 9 samples, giving 2 × 18 output bytes; 7
    // bytes hold no whole block, so 0.
    ASSERT_EQ(acmStreamSize(stream, 20, &size, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
    EXPECT_EQ(size, 2u * 18);
    ASSERT_EQ(acmStreamSize(stream, 7, &size, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
    EXPECT_EQ(size, 0u);
    // 40 output bytes fit two 18-byte blocks, which take 2 × 8 source bytes.
    ASSERT_EQ(acmStreamSize(stream, 40, &size, ACM_STREAMSIZEF_DESTINATION), MMSYSERR_NOERROR);
    EXPECT_EQ(size, 2u * 8);
    // 0xFFFFFFF8 / 8 = 536870911 blocks × 18 bytes exceeds 32 bits, so the size is refused.
    ASSERT_EQ(acmStreamSize(stream, 0xFFFFFFF8u, &size, ACM_STREAMSIZEF_SOURCE), ACMERR_NOTPOSSIBLE);

    // First sample 1000, step index 0; nibbles 7 then 0 alternate.
    uint8_t source[20] = {0xE8, 0x03, 0, 0, 0x07, 0x07, 0x07, 0x07, 0xE8, 0x03, 0, 0, 0x07, 0x07, 0x07, 0x07, 9, 9, 9, 9};
    int16_t output[20] = {};
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof header;
    header.pbSrc = source;
    header.cbSrcLength = sizeof source;
    header.pbDst = reinterpret_cast<uint8_t*>(output);
    // 30 output bytes hold one 18-byte block but not two.
    header.cbDstLength = 30;
    // Converting before the header is prepared fails.
    EXPECT_EQ(acmStreamConvert(stream, &header, 0), ACMERR_UNPREPARED);
    ASSERT_EQ(acmStreamPrepareHeader(stream, &header, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(acmStreamConvert(stream, &header, 0), MMSYSERR_NOERROR);
    // Room for one block of output: one block converted.
    EXPECT_EQ(header.cbSrcLengthUsed, 8u);
    EXPECT_EQ(header.cbDstLengthUsed, 18u);
    EXPECT_EQ(output[0], 1000);
    // Code 7 at step 7: 7/8 + 7/4 + 7/2 + 7 = 0 + 1 + 3 + 7 = 11; index moves to 8.
    EXPECT_EQ(output[1], 1011);
    // Code 0 at index 8, whose IMA step is 16, adds 16/8 = 2, so the next sample is 1013.
    EXPECT_EQ(output[2], 1013);

    // With 40 output bytes both 8-byte blocks fit; the last 4 source bytes are less than a block
    // and stay unused.
    header.cbDstLength = sizeof output;
    ASSERT_EQ(acmStreamConvert(stream, &header, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(header.cbSrcLengthUsed, 16u);
    EXPECT_EQ(header.cbDstLengthUsed, 36u);
    // The second block starts again from its header sample, 1000.
    EXPECT_EQ(output[9], 1000);

    // A block whose step index is out of range ends the conversion.
    source[2] = 89;
    EXPECT_EQ(acmStreamConvert(stream, &header, 0), MMSYSERR_ERROR);
    // A failed conversion reports no output used.
    EXPECT_EQ(header.cbDstLengthUsed, 0u);

    ASSERT_EQ(acmStreamUnprepareHeader(stream, &header, 0), MMSYSERR_NOERROR);
    // Unprepare fails the second time; closing null is an invalid handle.
    EXPECT_EQ(acmStreamUnprepareHeader(stream, &header, 0), ACMERR_UNPREPARED);
    EXPECT_EQ(acmStreamClose(stream, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(acmStreamClose(nullptr, 0), MMSYSERR_INVALHANDLE);
}

TEST(SoundAcm, MicrosoftAdpcmRefusesAPredictorBeyondItsTableAndSurvivesHostileDeltas)
{
    // Mono 16-byte blocks hold 7 header bytes and 9 data bytes, so 2 + 18 = 20 samples, matching
    // MsExtra(20).
    const StoredFormat ms(WAVE_FORMAT_ADPCM, 1, 16, 4, MsExtra(20));
    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    ASSERT_EQ(acmFormatSuggest(nullptr, ms.get(), &pcm, sizeof pcm, ACM_FORMATSUGGESTF_WFORMATTAG), MMSYSERR_NOERROR);
    HACMSTREAM stream = nullptr;
    ASSERT_EQ(acmStreamOpen(&stream, nullptr, ms.get(), &pcm, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
    // Predictor 0, delta 0x7FFF, samples 0 and 0, then every code 7 (the
    // delta grows at the largest rate) and 8 (the most negative step).
    uint8_t block[16] = {0, 0xFF, 0x7F, 0, 0, 0, 0, 0x77, 0x77, 0x77, 0x88, 0x88, 0x88, 0x77, 0x77, 0x77};
    int16_t output[20] = {};
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof header;
    header.pbSrc = block;
    header.cbSrcLength = sizeof block;
    header.pbDst = reinterpret_cast<uint8_t*>(output);
    header.cbDstLength = sizeof output;
    ASSERT_EQ(acmStreamPrepareHeader(stream, &header, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(acmStreamConvert(stream, &header, 0), MMSYSERR_NOERROR);
    // 20 samples of 2 bytes fill the whole 40-byte output.
    EXPECT_EQ(header.cbDstLengthUsed, 20u * 2);
    // The decoded samples are clamped to the 16-bit range: 32767 after the first code 7 and -32768
    // at the first code 8.
    EXPECT_EQ(output[2], 32767);
    EXPECT_EQ(output[8], -32768);
    // Predictor 7 is past the seven pairs, indexed 0 to 6, so the conversion fails.
    block[0] = 7;
    EXPECT_EQ(acmStreamConvert(stream, &header, 0), MMSYSERR_ERROR);
    acmStreamUnprepareHeader(stream, &header, 0);
    acmStreamClose(stream, 0);
}

} // namespace
