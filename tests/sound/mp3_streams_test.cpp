/*
 * Checks the MPEG audio decoder in three ways: against a reference decoder, against its own state,
 * and under its output options. The streams are either built bit by bit by the writer helpers or
 * encoded by external command-line encoders when those are installed. For a comparison, generated
 * frames are joined, written to a temporary file for the reference decoder and passed as bytes to
 * ours; the outputs are then compared by RMS and peak difference, with a check that the signal is
 * not silent. Other tests call Init and DecodeFrame directly on a state from NewState to inspect
 * reservoir fields and per-granule spectra. Tests that need lame skip themselves, and the
 * reduced-rate cases pass over any encoder that is missing.
 */
#include "mp3_fixtures.h"
#include "mp3_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <tuple>
#include <string>
#include <vector>

namespace {

using mp3_test::Compare;
using mp3_test::DecodeWithOurs;
using mp3_test::DecodeWithReference;
using mp3_test::Decoded;
using mp3_test::Difference;
using mp3_test::FrameOver;
using mp3_test::HaveProgram;
using mp3_test::JointStereoLayer3Frame;
using mp3_test::Layer1Frame;
using mp3_test::Layer1Options;
using mp3_test::Layer3Blocks;
using mp3_test::Layer3StereoOptions;
using mp3_test::NewState;
using mp3_test::ReadFile;
using mp3_test::Run;
using mp3_test::SetBits;
using mp3_test::SilentLayer3Frame;
using mp3_test::TempDir;
using mp3_test::TestSignal;
using mp3_test::WriteWave;

// Joins frames end to end in their given order; an empty list gives an empty stream.
std::vector<uint8_t> Concatenate(const std::vector<std::vector<uint8_t>>& frames)
{
    std::vector<uint8_t> stream;
    for (const auto& frame : frames) {
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

// Root mean square of samples[begin + offset] and every step-th sample after it, stopping at end
// or at the vector's size, whichever comes first; with interleaved stereo, step 2 and offset 0 or
// 1 measure a single channel. An empty range returns 0 instead of dividing by zero.
double Rms(const std::vector<int16_t>& samples, size_t begin, size_t end, size_t step = 1, size_t offset = 0)
{
    double sum = 0;
    size_t count = 0;
    for (size_t i = begin + offset; i < end && i < samples.size(); i += step, ++count) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

TEST(MpegLayer1, GeneratedStreamsMatchReferenceDecoder)
{
    struct Case {
        const char* name;
        int mode;
        int bitRateIndex;
        int samplingRateIndex;
    };
    // Modes 0 to 3 go straight into the two mode bits of the header: stereo, joint, dual and mono.
    // With the writer's table, index 14 at sampling index 0 is 448 kbps at 44100 Hz.
    const Case cases[] = {
        {"stereo", 0, 14, 0}, {"joint", 1, 14, 1}, {"dual", 2, 13, 2}, {"mono", 3, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded per case, so each case produces the same 60 frames on every run.
        std::mt19937 random(7);
        std::vector<std::vector<uint8_t>> frames;
        Layer1Options options;
        options.mode = c.mode;
        options.bitRateIndex = c.bitRateIndex;
        options.samplingRateIndex = c.samplingRateIndex;
        for (int i = 0; i < 60; ++i) {
            frames.push_back(Layer1Frame(options, random));
        }
        TempDir dir;
        const auto path = dir.File("generated.mp1");
        const auto stream = Concatenate(frames);
        {
            // The inner scope closes the stream, so the file is complete before the reference
            // decoder reads it.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        }
        const Decoded ours = DecodeWithOurs(stream);
        const auto reference = DecodeWithReference(path);
        ASSERT_TRUE(reference.has_value());
        EXPECT_EQ(ours.frames, 60);
        EXPECT_EQ(ours.samples.size(), reference->samples.size());
        const Difference difference = Compare(ours.samples, reference->samples);
        // Rules out both decoders agreeing on silence: the output must carry real signal.
        EXPECT_GT(Rms(ours.samples, 0, ours.samples.size()), 100.0);
        // Both limits are in 16-bit sample units.
        EXPECT_LE(difference.rms, 0.7);
        EXPECT_LE(difference.max, 2.0);
    }
}

// Our decoder and the reference on the same stream, written to a file.
Difference CompareWithReference(const std::vector<uint8_t>& stream, Decoded& ours)
{
    // The reference decodes from a path while ours takes bytes, so the stream is written out once.
    // `ours` is an out parameter so callers can still check frame counts and levels. If the
    // reference refuses the stream, a failure is recorded and a default Difference is returned,
    // which lets the caller's other checks run.
    TempDir dir;
    const auto path = dir.File("generated.mp3");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    }
    ours = DecodeWithOurs(stream);
    const auto reference = DecodeWithReference(path);
    if (!reference.has_value()) {
        ADD_FAILURE() << "the reference decoder refused the stream";
        return {};
    }
    EXPECT_EQ(ours.samples.size(), reference->samples.size());
    return Compare(ours.samples, reference->samples);
}

TEST(MpegLayer1, ForbiddenAllocationSilencesTheFrame)
{
    std::mt19937 random(3);
    Layer1Options options;
    auto frame = Layer1Frame(options, random);
    // The first allocation field (subband 0, first channel) becomes 15.
    SetBits(frame, 32, 4, 15);
    // The frame has no CRC, so the first allocation field directly follows the 32-bit header. The
    // frame is grown to at least 156 bytes before Init sees it.
    frame.resize(std::max<size_t>(frame.size(), 156));
    auto state = NewState();
    ASSERT_EQ(MpegAudioDecoder::Init(frame.data(), *state, static_cast<uint32_t>(frame.size())), 1);
    std::vector<uint8_t> output(384 * 4, 0x55);
    MpegAudioFrame decoded = FrameOver(frame.data(), frame.size(), output);
    ASSERT_EQ(MpegAudioDecoder::DecodeFrame(*state, decoded), 1);
    EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](uint8_t b) { return b == 0; }));
}

int FillAfter(MpegAudioState& state, const std::vector<std::vector<uint8_t>>& frames)
{
    // A single scratch buffer of 1152 two-byte samples is reused for every frame; only the
    // reservoir fill left in the state is returned. Each frame must decode successfully.
    std::vector<uint8_t> output(1152 * 2);
    for (const auto& frame : frames) {
        MpegAudioFrame decoded = FrameOver(frame.data(), frame.size(), output);
        EXPECT_EQ(MpegAudioDecoder::DecodeFrame(state, decoded), 1);
    }
    return state.mainDataFill;
}

// Mono 44100 Hz frames carry frame size - 21 bytes of main data.
TEST(MpegLayer3, ReservoirMovesOnlyWhenTheFillPassesItsMark)
{
    // 293 + 9 x 711 = 6692 bytes.
    std::vector<std::vector<uint8_t>> to6692 = {SilentLayer3Frame(7, 1, 0)};
    for (int i = 0; i < 9; ++i) {
        to6692.push_back(SilentLayer3Frame(12, 1, 0));
    }
    // 83 + 83 + 84 + 110 + 502 + 711 + 5 x 1024 = 6693 bytes.
    std::vector<std::vector<uint8_t>> to6693 = {SilentLayer3Frame(1, 0, 0), SilentLayer3Frame(1, 0, 0),
                                                SilentLayer3Frame(1, 1, 0), SilentLayer3Frame(2, 1, 0),
                                                SilentLayer3Frame(10, 1, 0), SilentLayer3Frame(12, 1, 0)};
    for (int i = 0; i < 5; ++i) {
        to6693.push_back(SilentLayer3Frame(14, 1, 0));
    }
    const auto next = SilentLayer3Frame(9, 0, 100);   // 417 bytes: 396 of main data

    // With the fill at 6692, the next frame, which reaches back 100 bytes, is appended in place:
    // the fill becomes 6692 + 396 = 7088 and its main data starts at 6692 - 100 = 6592. One byte
    // more (6693) passes the mark, so only the 100 bytes reached back for are kept, moved to the
    // front: the fill becomes 100 + 396 = 496 and the start 0.
    for (const auto& [frames, fill, after] : {std::tuple{to6692, 6692, 6692 + 396}, std::tuple{to6693, 6693, 100 + 396}}) {
        auto state = NewState();
        auto first = frames.front();
        first.resize(std::max<size_t>(first.size(), 156));
        ASSERT_EQ(MpegAudioDecoder::Init(first.data(), *state, static_cast<uint32_t>(first.size())), 1);
        EXPECT_EQ(FillAfter(*state, frames), fill);
        EXPECT_EQ(FillAfter(*state, {next}), after);
        EXPECT_EQ(state->mainDataStart, after == 6692 + 396 ? 6692 - 100 : 0);
    }
}

TEST(MpegLayer3, FrameWithoutItsMainDataGivesSilence)
{
    auto state = NewState();
    // This lone frame claims 100 bytes of earlier main data that an empty reservoir cannot supply.
    auto frame = SilentLayer3Frame(9, 0, 100);
    ASSERT_EQ(MpegAudioDecoder::Init(frame.data(), *state, static_cast<uint32_t>(frame.size())), 1);
    // 2304 bytes are 1152 mono 16-bit samples; the 0x55 fill shows the silence was actually
    // written.
    std::vector<uint8_t> output(2304, 0x55);
    MpegAudioFrame decoded = FrameOver(frame.data(), frame.size(), output);
    ASSERT_EQ(MpegAudioDecoder::DecodeFrame(*state, decoded), 1);
    EXPECT_EQ(decoded.outputBytes, 2304u);
    EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](uint8_t b) { return b == 0; }));
    // The reservoir still took the frame's main data.
    EXPECT_EQ(state->mainDataFill, 396);
}

// Joint-stereo frames no installed encoder writes: intensity stereo with and
// without mid/side, and long, mixed and short blocks in every order.
std::vector<uint8_t> IntensityStream(int intensityPosition, int modeExtension)
{
    const Layer3Blocks kinds[] = {Layer3Blocks::Long, Layer3Blocks::Mixed, Layer3Blocks::Short};
    // The fixed seed makes calls with the same arguments return identical streams. Calls that
    // differ only in a non-negative intensityPosition also draw the same numbers, since that path
    // draws none.
    std::mt19937 random(11);
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 45; ++i) {
        Layer3StereoOptions options;
        // A negative modeExtension cycles by frame index: even frames get 1 and odd frames 3, and
        // frames with i % 5 == 4 drop by one. So i = 0, 1, 4 and 9 give 1, 3, 0 and 2, switching
        // intensity and mid/side on and off independently.
        options.modeExtension = modeExtension >= 0 ? modeExtension : 1 + 2 * (i % 2) - (i % 5 == 4 ? 1 : 0);
        // Granule 0 steps long, mixed, short every frame, while granule 1 changes every three
        // frames, so each run of nine frames covers all nine pairings.
        options.blocks[0] = kinds[i % 3];
        options.blocks[1] = kinds[(i / 3) % 3];
        options.intensityPosition = intensityPosition;
        frames.push_back(JointStereoLayer3Frame(options, random));
        // An empty frame means the writer's main data did not fit in the frame.
        EXPECT_FALSE(frames.back().empty()) << "frame " << i << " does not fit";
    }
    return Concatenate(frames);
}

TEST(MpegLayer3, IntensityStereoAndMixedBlocksMatchReferenceDecoder)
{
    Decoded ours;
    const Difference difference = CompareWithReference(IntensityStream(-1, -1), ours);
    EXPECT_EQ(ours.frames, 45);
    // Step 2 with offsets 0 and 1 measures each interleaved channel on its own, so silencing the
    // intensity-coded second channel would fail here.
    EXPECT_GT(Rms(ours.samples, 0, ours.samples.size(), 2, 0), 100.0);
    EXPECT_GT(Rms(ours.samples, 0, ours.samples.size(), 2, 1), 100.0);
    EXPECT_LE(difference.rms, 0.7);
    EXPECT_LE(difference.max, 2.0);
}

// Four-bit scale factors can carry positions up to 15; every position from 7
// up is illegal, so those bands keep their plain stereo values.
TEST(MpegLayer3, IntensityPositionsFromSevenUpAreIllegal)
{
    Decoded seven;
    // The writer clamps each position to the largest value its field can hold. Positions 8, 11 and
    // 15 therefore differ from 7 only in the four-bit fields, and equal output shows they are
    // treated the same way as 7.
    const Difference difference = CompareWithReference(IntensityStream(7, 1), seven);
    EXPECT_LE(difference.rms, 0.7);
    EXPECT_LE(difference.max, 2.0);
    for (int position : {8, 11, 15}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(DecodeWithOurs(IntensityStream(position, 1)).samples, seven.samples);
    }
    // Position 0 moves the signal into the second channel.
    EXPECT_NE(DecodeWithOurs(IntensityStream(0, 1)).samples, seven.samples);
}

// Region counts 15 and 7 name a region-1 end two bands past the last band;
// tables 4 and 14 do not exist, and their regions decode as zeros.
TEST(MpegLayer3, RegionEndsPastTheLastBandAndMissingTablesDecodeAsTheReferenceDoes)
{
    // Each row gives the tables for regions 0, 1 and 2; every row but the last names table 4 or 14
    // somewhere.
    const int tables[][3] = {{4, 15, 15}, {15, 14, 15}, {14, 4, 15}, {15, 15, 15}};
    std::mt19937 random(5);
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 24; ++i) {
        Layer3StereoOptions options;
        options.modeExtension = 0;
        options.regionCount[0] = (i / 4) % 2 == 0 ? 15 : 3;
        options.regionCount[1] = 7;
        std::copy(std::begin(tables[i % 4]), std::end(tables[i % 4]), options.tableSelect);
        frames.push_back(JointStereoLayer3Frame(options, random));
        ASSERT_FALSE(frames.back().empty()) << "frame " << i << " does not fit";
    }
    Decoded ours;
    const Difference difference = CompareWithReference(Concatenate(frames), ours);
    EXPECT_EQ(ours.frames, 24);
    EXPECT_GT(Rms(ours.samples, 0, ours.samples.size()), 100.0);
    EXPECT_LE(difference.rms, 0.7);
    EXPECT_LE(difference.max, 2.0);
}

struct LameStream {
    std::vector<uint8_t> bytes;
    bool ok = false;
};

LameStream EncodeWithLame(const std::string& options, int rate = 44100, int channels = 2)
{
    // ok stays false when lame is missing or the command fails, and callers skip in that case. The
    // temporary directory lives only inside this call, after its output has been read into bytes.
    LameStream stream;
    if (!HaveProgram("lame")) {
        return stream;
    }
    TempDir dir;
    WriteWave(dir.File("in.wav"), TestSignal(rate, channels, 3.0), rate, channels);
    const std::string command = "lame --quiet --noreplaygain " + options + " " + dir.File("in.wav").string() + " "
        + dir.File("out.mp3").string() + " >/dev/null 2>&1";
    stream.ok = Run(command);
    stream.bytes = ReadFile(dir.File("out.mp3"));
    return stream;
}

TEST(MpegLayer3, DamagedHuffmanDataSilencesOneChannelOfOneGranule)
{
    // Plain stereo (-m s) keeps mid/side off, so the two channels decode independently.
    const LameStream stream = EncodeWithLame("-b 128 -m s --lowpass 16");
    if (!stream.ok) {
        GTEST_SKIP() << "lame is not installed";
    }
    const Decoded clean = DecodeWithOurs(stream.bytes);
    ASSERT_GT(clean.offsets.size(), 60u);
    // Side information of MPEG-1 stereo: 52 bits with the header, then 59 bits per granule
    // and channel; granule 1, channel 1 comes last. Its part 2 and 3 length
    // is cut to a quarter, so its big values run past their data; nothing
    // else moves, since every frame finds its main data by its own begin.
    size_t target = 40;
    // Bit offset of the fourth granule-channel block, 52 + 177 = 229: its first 12 bits are the
    // part 2 and 3 length, and the next 9 are big values.
    const size_t field = 52 + 3 * 59;
    // Reads count bits, most significant first, starting `bit` bits into frame `frame`, at the
    // offsets found by the clean decode.
    auto bitsAt = [&](size_t frame, size_t bit, int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            const size_t at = clean.offsets[frame] * 8 + bit + static_cast<size_t>(i);
            value = (value << 1) | ((stream.bytes[at / 8] >> (7 - at % 8)) & 1);
        }
        return value;
    };
    // Starts at frame 40 and takes the first frame whose damaged block has at least 100 big
    // values, so cutting its data leaves many pairs unreadable.
    while (target < clean.offsets.size() && bitsAt(target, field + 12, 9) < 100) {
        ++target;
    }
    ASSERT_LT(target, clean.offsets.size());
    auto damaged = stream.bytes;
    // Rewrites only that 12-bit field, to a quarter of its value: 1200 bits become 300.
    SetBits(damaged, clean.offsets[target] * 8 + field, 12, bitsAt(target, field, 12) / 4);
    const Decoded broken = DecodeWithOurs(damaged);
    ASSERT_EQ(clean.samples.size(), broken.samples.size());

    // Index of the sample frame where granule 1 of the target frame begins; differences are
    // allowed only within three granules from there.
    const size_t granuleStart = target * 1152 + 576;   // sample frames
    size_t differentRight = 0;
    // The first channel must match exactly, and more than 100 differing right-channel samples show
    // the damage took effect.
    for (size_t i = 0; i < clean.samples.size() / 2; ++i) {
        ASSERT_EQ(clean.samples[2 * i], broken.samples[2 * i]) << "first channel at " << i;
        if (clean.samples[2 * i + 1] != broken.samples[2 * i + 1]) {
            ++differentRight;
            EXPECT_GE(i, granuleStart);
            EXPECT_LT(i, granuleStart + 3 * 576);
        }
    }
    EXPECT_GT(differentRight, 100u);

    // Right after the damaged frame: its second channel's last granule had
    // no lines, so the overlap it leaves is silent; the first channel's is not.
    auto state = NewState();
    ASSERT_EQ(MpegAudioDecoder::Init(damaged.data(), *state, static_cast<uint32_t>(damaged.size())), 1);
    // 4608 bytes hold one frame of 1152 stereo 16-bit samples.
    std::vector<uint8_t> output(4608);
    // Decodes from the start of the damaged copy up to and including the damaged frame, so the
    // state holds that frame's last granule.
    for (size_t frame = 0; frame <= target; ++frame) {
        MpegAudioFrame decoded =
            FrameOver(damaged.data() + clean.offsets[frame], damaged.size() - clean.offsets[frame], output);
        ASSERT_EQ(MpegAudioDecoder::DecodeFrame(*state, decoded), 1);
    }
    EXPECT_EQ(state->nonZero[1][1], 0);
    EXPECT_GT(state->nonZero[1][0], 0);
    EXPECT_TRUE(std::all_of(state->samples[1][1], state->samples[1][1] + 576, [](float v) { return v == 0.0f; }));
    EXPECT_FALSE(std::all_of(state->samples[0][1], state->samples[0][1] + 576, [](float v) { return v == 0.0f; }));
}

TEST(MpegLayer3, StreamCutInTheReservoirStartsWithSilenceThenDecodes)
{
    const LameStream stream = EncodeWithLame("-V 2 --lowpass 16");
    if (!stream.ok) {
        GTEST_SKIP() << "lame is not installed";
    }
    const Decoded full = DecodeWithOurs(stream.bytes);
    const auto& offsets = full.offsets;
    ASSERT_GT(offsets.size(), 60u);
    // Start on the first frame after frame 30 whose main data reaches back.
    size_t cut = 30;
    // Reads the 9-bit main-data begin right after the four-byte header; a non-zero value means the
    // frame needs bytes from before the cut.
    while (cut < offsets.size() && ((stream.bytes[offsets[cut] + 4] << 1) | (stream.bytes[offsets[cut] + 5] >> 7)) == 0) {
        ++cut;
    }
    ASSERT_LT(cut, offsets.size());
    const std::vector<uint8_t> tail(stream.bytes.begin() + static_cast<std::ptrdiff_t>(offsets[cut]), stream.bytes.end());
    const Decoded late = DecodeWithOurs(tail);
    // Every remaining frame must still decode, even the first one, whose main data is missing.
    ASSERT_EQ(late.frames, static_cast<int>(offsets.size() - cut));
    // The first frame has no main data: silence.
    EXPECT_TRUE(std::all_of(late.samples.begin(), late.samples.begin() + 2304, [](int16_t s) { return s == 0; }));
    // A few frames later the output is the same as from the start.
    const size_t settled = 2304 * 4;
    // 2304 interleaved samples per stereo frame. The first four frames after the cut are not
    // compared, and offset lines the tail up with the same frames in the full decode.
    const size_t offset = 2304 * cut;
    for (size_t i = settled; i < late.samples.size(); ++i) {
        ASSERT_EQ(late.samples[i], full.samples[offset + i]) << i;
    }
}

TEST(MpegLayer3, OutputOptionsPickMixAndNarrowTheChannels)
{
    const LameStream stream = EncodeWithLame("-b 128 -m j --lowpass 16");
    if (!stream.ok) {
        GTEST_SKIP() << "lame is not installed";
    }
    const Decoded both = DecodeWithOurs(stream.bytes);
    const Decoded first = DecodeWithOurs(stream.bytes, kMpegOutputFirst);
    const Decoded second = DecodeWithOurs(stream.bytes, kMpegOutputSecond);
    const Decoded mix = DecodeWithOurs(stream.bytes, kMpegOutputMix);
    const Decoded narrow = DecodeWithOurs(stream.bytes, kMpegOutput8Bit);
    // A single-channel option halves the interleaved sample count, while 8-bit output keeps one
    // value per sample.
    ASSERT_EQ(first.channels, 1);
    ASSERT_EQ(first.samples.size() * 2, both.samples.size());
    ASSERT_EQ(narrow.samples.size(), both.samples.size());
    for (size_t i = 0; i < first.samples.size(); ++i) {
        ASSERT_EQ(first.samples[i], both.samples[2 * i]);
        ASSERT_EQ(second.samples[i], both.samples[2 * i + 1]);
        // The mix is compared with the clamped sum of both channels, within 2 for rounding.
        const int sum = std::clamp(both.samples[2 * i] + both.samples[2 * i + 1], -32768, 32767);
        ASSERT_NEAR(mix.samples[i], sum, 2);
    }
    for (size_t i = 0; i < narrow.samples.size(); ++i) {
        // 8-bit output keeps the high byte and flips its sign bit: 0 gives 128, -32768 gives 0 and
        // 32767 gives 255.
        ASSERT_EQ(narrow.samples[i], ((both.samples[i] >> 8) ^ 0x80) & 0xFF);
    }
}

TEST(MpegAudioDecoder, ReducedRatesKeepTheLowBandsAtTheirLevel)
{
    struct Case {
        const char* program;
        const char* options;
    };
    // lame writes a 44.1 kHz stream with a 5 kHz low-pass; twolame writes Layer II at 192 kbps.
    const Case cases[] = {{"lame", "-b 128 -m s --lowpass 5 --resample 44.1"}, {"twolame", "-b 192 -m s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        if (!HaveProgram(c.program)) {
            continue;
        }
        TempDir dir;
        // Tones well below a quarter of the rate.
        std::vector<int16_t> tone(44100 * 2 * 2);
        // Two seconds of identical stereo tones at 500 and 2100 Hz, both far below 11025 Hz, a
        // quarter of 44100, so halving or quartering the rate keeps them.
        for (size_t i = 0; i < tone.size() / 2; ++i) {
            const double t = static_cast<double>(i) / 44100;
            const double value = 8000 * std::sin(2 * M_PI * 500 * t) + 4000 * std::sin(2 * M_PI * 2100 * t);
            tone[2 * i] = tone[2 * i + 1] = static_cast<int16_t>(value);
        }
        WriteWave(dir.File("in.wav"), tone, 44100, 2);
        const std::string command = std::string(c.program) + " --quiet " + c.options + " " + dir.File("in.wav").string()
            + " " + dir.File("out.mp3").string() + " >/dev/null 2>&1";
        ASSERT_TRUE(mp3_test::Run(command));
        const auto bytes = ReadFile(dir.File("out.mp3"));
        const Decoded full = DecodeWithOurs(bytes);
        // Skips the first 44100 interleaved samples, half a second; the reduced measurement skips
        // the same duration at its lower rate.
        const double level = Rms(full.samples, 44100, full.samples.size());
        for (int reduction = 1; reduction <= 2; ++reduction) {
            // The third argument is the rate reduction: 1 halves the rate to 22050 Hz and 2
            // quarters it to 11025 Hz, and the sample count shrinks by the same factor.
            const Decoded reduced = DecodeWithOurs(bytes, 0, reduction);
            EXPECT_EQ(reduced.rate, 44100 >> reduction);
            EXPECT_EQ(reduced.samples.size() << reduction, full.samples.size());
            // The low bands must keep their level within 10%.
            EXPECT_NEAR(Rms(reduced.samples, 44100 >> reduction, reduced.samples.size()), level, 0.1 * level);
        }
    }
}

} // namespace
