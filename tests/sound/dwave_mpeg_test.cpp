/*
 * Checks MPEG audio handling in two layers: DgameMp3::Locate and Open driven directly, and DWave
 * opening the same bytes through DecodingWave. Streams come from the lame or twolame command-line
 * encoders when they are installed, otherwise the test is skipped. Some streams are built from
 * silent hand-made Layer III frames. DWave's PCM is compared with the test decoder DecodeWithOurs,
 * including after Rewind and around damaged frames or junk. Length is checked for constant rate,
 * for Xing frame counts and for frame walking. A last test checks that WAVE, noise and "OggS" data
 * are not taken for MPEG.
 */
#include "sound/dgame_mp3.h"
#include "sound/dwave.h"

#include "decoding_wave.h"
#include "mp3_fixtures.h"
#include "mp3_writer.h"
#include "read_pcm.h"
#include "riff_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

// MPEG audio through DWave: where the frames are found, the format and
// length, and the PCM against our decoder driven directly. Streams are
// written during the run by lame and twolame, or built by hand.
namespace {

using riff::Bytes;
using mp3_test::DecodeWithOurs;
using mp3_test::Decoded;
using mp3_test::HaveProgram;
using mp3_test::ReadFile;
using mp3_test::Run;
using mp3_test::SilentLayer3Frame;
using mp3_test::TempDir;
using mp3_test::TestSignal;
using mp3_test::WriteWave;

// The stream an encoder makes of a test signal; empty (and the test
// skipped) when the encoder is not installed.
Bytes Encode(const std::string& program, const std::string& options, int rate, int channels, double seconds)
{
    // An empty result is the signal ENCODE_OR_SKIP uses to skip.
    if (!HaveProgram(program))
        return {};
    TempDir dir;
    const auto wave = dir.File("in.wav");
    const auto mp3 = dir.File("out.mp3");
    WriteWave(wave, TestSignal(rate, channels, seconds), rate, channels);
    // Only lame gets --noreplaygain. All encoder output goes to /dev/null, so a failed command
    // shows up only through Run's result.
    const std::string extra = program == "lame" ? " --noreplaygain " : " ";
    const std::string command =
        program + " --quiet" + extra + options + " " + wave.string() + " " + mp3.string() + " >/dev/null 2>&1";
    EXPECT_TRUE(Run(command)) << command;
    return ReadFile(mp3);
}

// Declares the const Bytes and skips the whole test when it is empty. GTEST_SKIP returns from the
// test body, so inside a case loop the remaining cases are skipped too.
#define ENCODE_OR_SKIP(bytes, program, options, rate, channels, seconds)                                      \
    const Bytes bytes = Encode(program, options, rate, channels, seconds);                                   \
    if (bytes.empty())                                                                                        \
    GTEST_SKIP() << program << " is not installed"

// Turns decoder samples into a byte string through riff::PutU16, so they can be compared with
// DWave's Read output.
Bytes PcmBytes(const std::vector<int16_t>& samples)
{
    Bytes out;
    for (int16_t s : samples)
        riff::PutU16(out, static_cast<uint16_t>(s));
    return out;
}

// Silent 128 kbit/s 44100 Hz mono frames of 417 bytes.
Bytes Frames(int count)
{
    Bytes out;
    for (int i = 0; i < count; ++i) {
        // Each frame is identical, so count frames give exactly 417 * count bytes. For example,
        // Frames(3) is 1251 bytes.
        const auto frame = SilentLayer3Frame(9, 0, 0);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

Bytes Id3v2(const Bytes& body, uint32_t size)
{
    Bytes out = {'I', 'D', '3', 3, 0, 0};
    // Writes the tag size as four 7-bit groups, high first (shifts 21, 14, 7, 0), after the 6
    // header bytes, making a 10-byte header before the body.
    for (int shift = 21; shift >= 0; shift -= 7)
        out.push_back(static_cast<uint8_t>((size >> shift) & 0x7F));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Filler(size_t n)
{
    // Filler of 0x20 bytes, which contain no 0xFF sync byte.
    return Bytes(n, 0x20);
}

struct OpenedMp3 : DecodingWave {
    explicit OpenedMp3(const Bytes& file) : DecodingWave(file, "sound.mp3") {}
};

TEST(DgameMp3, LocateFindsTheFirstFrameThatAgreesWithTheNext)
{
    const Bytes frames = Frames(3);
    Bytes falseSyncs = Filler(900);
    // Two copies of the first frame header, 427 - 10 = 417 bytes apart, so inside the tag they
    // look like a frame followed by an agreeing frame. Only skipping the ID3v2 tag keeps Locate
    // from stopping there.
    for (size_t at : {10u, 427u})
        std::copy(frames.begin(), frames.begin() + 4, falseSyncs.begin() + static_cast<std::ptrdiff_t>(at));
    // The first 107 bytes of a frame, a cut frame, so the whole case file is 20 + 107 = 127 bytes.
    Bytes lastBytes(frames.begin(), frames.begin() + 107);
    struct Case {
        const char* what;
        Bytes file;
        int64_t start;    // -1: not found
        int64_t size;
    };
    // start is where the window must begin in the file, and size is its length. A 128-byte "TAG"
    // block at the end is dropped, giving 1251, but 128 plain filler bytes stay in, giving 1379.
    // The ID3v2 case starts at 10 + 900 = 910. A lone header at 0 whose next header at 417 lands
    // in filler is passed over, so the start is 500. A tag declaring 5000 bytes in a shorter file
    // finds nothing.
    const Case cases[] = {
        {"frames from the start", frames, 0, 1251},
        {"junk before the frames", riff::Concat({Filler(100), frames}), 100, 1251},
        {"a trailing tag is left out", riff::Concat({frames, Bytes{'T', 'A', 'G'}, Filler(125)}), 0, 1251},
        {"128 bytes that are no tag stay", riff::Concat({frames, Filler(128)}), 0, 1379},
        {"a file of 127 bytes", riff::Concat({Bytes(20, 0), lastBytes}), 20, 107},
        {"a sync in the last three bytes of a block", riff::Concat({Bytes(1022, 0), frames}), 1022, 1251},
        {"an ID3v2 tag holding a false sync", riff::Concat({Id3v2(falseSyncs, 900), frames}), 910, 1251},
        {"a sync whose next header disagrees", riff::Concat({Bytes(frames.begin(), frames.begin() + 4), Filler(496), frames}),
         500, 1251},
        {"an ID3v2 tag larger than the file", riff::Concat({Id3v2({}, 5000), frames}), -1, 0},
        {"no sync", Filler(3000), -1, 0},
        {"nothing", {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dbtl::DData source;
        ASSERT_TRUE(riff::OpenMemory(source, c.file));
        dbtl::DData window;
        const bool found = dbtl::DgameMp3::Locate(source, window);
        ASSERT_EQ(found, c.start >= 0);
        if (!found)
            continue;
        ASSERT_EQ(window.GetSize(), c.size);
        Bytes seen(static_cast<size_t>(c.size));
        ASSERT_TRUE(window.Seek(0, dbtl::DData::kBegin));
        ASSERT_EQ(window.Read(c.size, seen.data()), c.size);
        // The window must be the exact byte range of the file from start onward, not a copy that
        // could differ.
        EXPECT_TRUE(std::equal(seen.begin(), seen.end(), c.file.begin() + c.start));
    }
}

TEST(DgameMp3, ConstantRateFormatAndSizes)
{
    struct Case {
        const char* options;
        int rate;
        int channels;
        uint16_t blockAlign;
        uint32_t bytesPerSecond;
        uint32_t frameOutput;
        uint32_t frameBytes;
        uint32_t inputNeed;
    };
    // frameOutput is 1152 samples * 2 channels * 2 bytes = 4608 for the first case and 576 * 1 * 2
    // = 1152 for the second. frameBytes is the unpadded frame size (417 and 104), and inputNeed is
    // one byte more to allow for a padding byte.
    const Case cases[] = {
        {"-b 128 -m j", 44100, 2, 4, 176400, 4608, 417, 418},
        {"-b 32 -m m", 22050, 1, 2, 44100, 1152, 104, 105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ENCODE_OR_SKIP(stream, "lame", c.options, c.rate, c.channels, 0.5);
        dbtl::DData source;
        ASSERT_TRUE(riff::OpenMemory(source, stream));
        dbtl::DData window;
        ASSERT_TRUE(dbtl::DgameMp3::Locate(source, window));
        dbtl::DgameMp3 mp3;
        ASSERT_TRUE(mp3.Create());
        // A second Create on the same object must fail.
        EXPECT_FALSE(mp3.Create());
        ASSERT_TRUE(mp3.Open(stream.data(), &window));
        EXPECT_EQ(mp3.frameOutput, c.frameOutput);
        EXPECT_EQ(mp3.inputNeed, c.inputNeed);
        // Constant-rate length is whole frames in the stream times frameOutput. For example, a
        // stream of 12510 bytes holds 30 frames, giving 138240 PCM bytes.
        EXPECT_EQ(mp3.pcmLength, c.frameOutput * (stream.size() / c.frameBytes));

        OpenedMp3 o(stream);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.wave.kind, dbtl::DWave::kKindMpeg);
        ExpectDecodedFormat(o.wave.format, c.channels, c.rate, c.blockAlign, c.bytesPerSecond);
        EXPECT_EQ(o.wave.pcmLength, mp3.pcmLength);
    }
}

TEST(DgameMp3, VariableRateLengthComesFromTheXingCount)
{
    ENCODE_OR_SKIP(stream, "lame", "-V 2", 44100, 2, 1.0);
    const auto tag = std::search(stream.begin(), stream.end(), std::begin("Xing"), std::end("Xing") - 1);
    ASSERT_NE(tag, stream.end());
    // The Xing frame count is the big-endian 32-bit value 8 bytes past the tag, after the 4-byte
    // flags field.
    const uint32_t frames = static_cast<uint32_t>(tag[8] << 24 | tag[9] << 16 | tag[10] << 8 | tag[11]);
    EXPECT_GT(frames, 30u);
    OpenedMp3 o(stream);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.wave.pcmLength, 4608 * frames);

    // A count larger than the data can hold: as many frames as fit at the
    // smallest rate (104 bytes).
    Bytes huge = stream;
    // Sets the frame count to 0xFFFFFFFF.
    std::fill_n(huge.begin() + (tag - stream.begin()) + 8, 4, 0xFF);
    OpenedMp3 bounded(huge);
    ASSERT_TRUE(bounded.ok);
    // The length is capped at the frames that could fit if every frame were the smallest, 104
    // bytes.
    EXPECT_EQ(bounded.wave.pcmLength, 4608 * (stream.size() / 104));

    // Flags that name neither a frame count nor a byte count.
    Bytes noCounts = stream;
    // Zeroed flags leave neither count present, and Open must then fail and leave opened at 0.
    std::fill_n(noCounts.begin() + (tag - stream.begin()) + 4, 4, 0);
    OpenedMp3 refused(noCounts);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.wave.opened, 0);
}

TEST(DgameMp3, VariableRateLengthWithoutAFrameCountComesFromTheFrames)
{
    ENCODE_OR_SKIP(stream, "lame", "-V 2", 44100, 2, 1.0);
    const auto tag = std::search(stream.begin(), stream.end(), std::begin("Xing"), std::end("Xing") - 1);
    ASSERT_NE(tag, stream.end());
    const size_t at = static_cast<size_t>(tag - stream.begin());
    // Flags that name the byte count only, which then stands where the
    // frame count stood.
    Bytes bytesOnly = stream;
    // Flag value 2 alone marks the byte count, so the byte count is copied from +12 to +8, where a
    // lone field would sit.
    const Bytes flags{0, 0, 0, 2};
    std::copy(flags.begin(), flags.end(), bytesOnly.begin() + static_cast<std::ptrdiff_t>(at + 4));
    std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(at + 12), 4,
                bytesOnly.begin() + static_cast<std::ptrdiff_t>(at + 8));
    // The same with junk between two frames, passed over as the decoding
    // passes over it.
    const size_t middle = DecodeWithOurs(stream).offsets[20];
    Bytes withJunk = bytesOnly;
    // 700 0xFF bytes before frame 20 form false syncs that the frame walk has to pass over as the
    // decoder does.
    withJunk.insert(withJunk.begin() + static_cast<std::ptrdiff_t>(middle), 700, 0xFF);
    for (const Bytes* file : {&bytesOnly, &withJunk}) {
        OpenedMp3 o(*file);
        ASSERT_TRUE(o.ok);
        const size_t decoded = ReadAllPcm(o.wave, 4608).size();
        // At least four seconds of 44100 Hz PCM must come out. Either way the reported length must
        // equal what Read actually delivers.
        EXPECT_GT(decoded, 44100u * 4);
        EXPECT_EQ(o.wave.pcmLength, decoded);
    }
}

TEST(DgameMp3, PcmIsTheDecodersOwnAndAgainAfterRewind)
{
    struct Case {
        const char* program;
        const char* options;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {"lame", "-b 128 -m j", 44100, 2},
        {"lame", "-V 4", 32000, 1},
        {"twolame", "-b 192 -m s", 48000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ENCODE_OR_SKIP(stream, c.program, c.options, c.rate, c.channels, 1.0);
        OpenedMp3 o(stream);
        ASSERT_TRUE(o.ok);
        Bytes direct = PcmBytes(DecodeWithOurs(stream).samples);
        // The decoder may give more samples than DWave reports, so only the first pcmLength bytes
        // are compared.
        direct.resize(std::min<size_t>(direct.size(), o.wave.pcmLength));
        EXPECT_GT(direct.size(), static_cast<size_t>(c.rate) * c.channels);
        // Odd piece sizes such as 1001 cut reads inside frames, and the second pass after Rewind
        // must give the same bytes.
        EXPECT_EQ(ReadAllPcm(o.wave, 1001), direct);
        o.wave.Rewind();
        EXPECT_EQ(ReadAllPcm(o.wave, 4608), direct);
    }
}

TEST(DgameMp3, ADamagedFrameInTheMiddleCostsThatFrameOnly)
{
    for (const char* program : {"lame", "twolame"}) {
        SCOPED_TRACE(program);
        ENCODE_OR_SKIP(stream, program, "-b 128", 44100, 2, 1.0);
        const Decoded whole = DecodeWithOurs(stream);
        const size_t middle = static_cast<size_t>(whole.frames / 2);
        const size_t begin = whole.offsets[middle];
        const size_t end = whole.offsets[middle + 1];

        Bytes damaged = stream;
        // Sets the top four bits of the third header byte, the bit-rate index, to 15, which no
        // valid frame uses.
        damaged[begin + 2] |= 0xF0;   // bit-rate index 15
        Bytes without = stream;
        // The reference is the stream with the whole damaged frame removed. It must decode to
        // exactly one frame fewer, and DWave's output must match it.
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(begin), without.begin() + static_cast<std::ptrdiff_t>(end));
        const Decoded expected = DecodeWithOurs(without);
        EXPECT_EQ(expected.frames, whole.frames - 1);

        OpenedMp3 o(damaged);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(ReadAllPcm(o.wave, 4608), PcmBytes(expected.samples));
    }
}

TEST(DWaveRecognition, EachKindKeepsItsOwnData)
{
    const Bytes frames = Frames(3);
    OpenedMp3 mpeg(frames);
    ASSERT_TRUE(mpeg.ok);
    EXPECT_EQ(mpeg.wave.kind, dbtl::DWave::kKindMpeg);
    // Three silent frames decode to 3 * 1152 samples * 2 bytes of zeros, since the frames are
    // mono.
    EXPECT_EQ(ReadAllPcm(mpeg.wave, 1000), Bytes(3 * 2304, 0));

    // A WAVE whose samples look like MPEG frames stays a WAVE.
    const Bytes wave = riff::Riff(
        "WAVE", {riff::Chunk("fmt ", riff::Format(dsound::PcmFormat(1, 44100, 16))), riff::Chunk("data", frames)});
    OpenedMp3 pcm(wave);
    ASSERT_TRUE(pcm.ok);
    // Kind 0 is plain PCM WAVE, and the data chunk is returned unchanged even though it holds MPEG
    // frames.
    EXPECT_EQ(pcm.wave.kind, 0u);
    EXPECT_EQ(ReadAllPcm(pcm.wave, 1000), frames);

    std::mt19937 random(26);
    // Random bytes from a fixed seed, so runs repeat, at sizes from empty to 70000, each tried
    // alone and behind an "OggS" capture pattern. Open must refuse every one.
    for (size_t size : {0u, 11u, 12u, 5000u, 70000u}) {
        Bytes noise(size);
        for (uint8_t& b : noise)
            b = static_cast<uint8_t>(random());
        for (const Bytes& file : {noise, riff::Concat({Bytes{'O', 'g', 'g', 'S'}, noise})}) {
            dbtl::DData source;
            ASSERT_TRUE(riff::OpenMemory(source, file));
            dbtl::DWave w;
            EXPECT_FALSE(w.Open(source)) << size;
            EXPECT_EQ(w.opened, 0);
        }
    }
}

} // namespace
