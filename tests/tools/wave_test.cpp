/*
 * Tests WAVE files made by the writer and read back through DecodeSoundFile, then the synthesiser
 * behind the demo's sounds and tunes. The synthesiser tests cover its determinism, envelope,
 * glide, beat timing and note parsing. Finally the wavgen command must write identical files on
 * repeated runs, exit 2 with a usage message for bad arguments, and exit 1 when the work itself
 * fails.
 */
#include "platform/sound/pcm_format.h"
#include "tools/sound/decoded_sound.h"
#include "tools/wave/synth.h"
#include "tools/wave/wave_writer.h"
#include "tools/wave/wavgen_command.h"

#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The WAVE writer, read back by the game's own WAVE reader, and the
// synthesiser that makes the demo's sounds from descriptions.
namespace {

namespace fs = std::filesystem;

class WaveFiles : public ::testing::Test {
protected:
    std::string Put(const std::string& name, const std::string& bytes)
    {
        std::ofstream(root / name, std::ios::binary) << bytes;
        return (root / name).string();
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Rebuilds signed samples from pairs of little-endian bytes; a trailing odd byte is ignored.
    static std::vector<std::int16_t> Samples(const tools::DecodedSound& sound)
    {
        std::vector<std::int16_t> samples(sound.pcm.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(sound.pcm[2 * i]) |
                                                   static_cast<unsigned char>(sound.pcm[2 * i + 1]) << 8);
        return samples;
    }

    // wavgen reports only through err, so that text is returned as printed.
    static int Wavgen(const std::vector<std::string>& arguments, std::string& printed)
    {
        std::ostringstream err;
        const int code = tools::RunWavgenCommand(arguments, err);
        printed = err.str();
        return code;
    }

    kovtest::TempDir temp;
    const fs::path root{temp.path()};
};

TEST_F(WaveFiles, SixteenBitFilesReadBackWithTheirFormatAndSamples)
{
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        std::vector<std::int16_t> samples;
        // Steps of 211 starting at -32768. For stereo the later values pass 32767 and wrap when
        // cast, so samples cover the whole range.
        for (int i = 0; i < 300 * channels; ++i)
            samples.push_back(static_cast<std::int16_t>(i * 211 - 32768));
        std::string error;
        // Success leaves the error string empty.
        const std::string path = Put("pcm.wav", tools::Wave16File(channels, 11025, samples, error));
        EXPECT_EQ(error, "");
        tools::DecodedSound sound;
        ASSERT_TRUE(tools::DecodeSoundFile(path, sound, error)) << error;
        const auto wanted = dsound::PcmFormat(static_cast<std::uint16_t>(channels), 11025, 16);
        EXPECT_TRUE(dsound::SameFormat(sound.format, wanted));
        EXPECT_EQ(Samples(sound), samples);
    }
}

TEST_F(WaveFiles, AnOddDataChunkIsPaddedAndReadsWhole)
{
    // Three bytes of 8-bit mono make an odd data chunk; the file must still have even length, and
    // the decoder must return exactly the three bytes.
    const std::string file = tools::WavePcmFile(dsound::PcmFormat(1, 8000, 8), std::string("\x10\x80\xF0", 3));
    EXPECT_EQ(file.size() % 2, 0u);
    tools::DecodedSound sound;
    std::string error;
    ASSERT_TRUE(tools::DecodeSoundFile(Put("odd.wav", file), sound, error)) << error;
    EXPECT_EQ(sound.pcm, std::string("\x10\x80\xF0", 3));
}

TEST_F(WaveFiles, SixteenBitWriterRefusesWhatNoFileHolds)
{
    struct Case {
        int channels;
        std::uint32_t rate;
        std::size_t samples;
    };
    // Zero channels, three channels, a zero rate, and 3 samples that do not fill whole stereo
    // frames each give an empty file and an error.
    for (const Case& c : {Case{0, 22050, 4}, Case{3, 22050, 6}, Case{1, 0, 4}, Case{2, 22050, 3}}) {
        std::string error;
        EXPECT_EQ(tools::Wave16File(c.channels, c.rate, std::vector<std::int16_t>(c.samples), error), "");
        EXPECT_NE(error, "") << c.channels << " " << c.rate << " " << c.samples;
    }
}

// Times the signal crosses zero upward within [first, end).
int Crossings(const std::vector<std::int16_t>& samples, std::size_t first, std::size_t end)
{
    int count = 0;
    // Starting at first + 1 means a crossing at first itself is not counted.
    for (std::size_t i = first + 1; i < end; ++i)
        count += samples[i - 1] < 0 && samples[i] >= 0;
    return count;
}

// One noise layer held at 8000 to 8000 with volume 1.0, so only the seed differs between calls.
tools::SynthSound Noise(std::uint32_t seed)
{
    tools::SynthSound sound;
    sound.seed = seed;
    sound.layers.push_back({tools::Waveform::Noise, 8000, 8000, 1.0});
    return sound;
}

TEST(Synth, SoundsAreTheSameEachTimeAndNoiseFollowsItsSeed)
{
    EXPECT_EQ(tools::RenderSound(Noise(3)), tools::RenderSound(Noise(3)));
    EXPECT_NE(tools::RenderSound(Noise(3)), tools::RenderSound(Noise(4)));
}

TEST(Synth, TheEnvelopeStartsAndEndsSilentAndTheLoudestSampleIsThePeak)
{
    tools::SynthSound sound;
    // 0.1 s gives 2205 samples, so the default rate is 22050. A peak of 0.5 gives a loudest sample
    // of 0.5 * 32768 = 16384.
    sound.length = 0.1;
    sound.peak = 0.5;
    sound.layers.push_back({tools::Waveform::Square, 300, 300, 1.0});
    const std::vector<std::int16_t> samples = tools::RenderSound(sound);
    ASSERT_EQ(samples.size(), 2205u);
    EXPECT_EQ(samples.front(), 0);
    EXPECT_EQ(samples.back(), 0);
    int loudest = 0;
    for (std::int16_t s : samples)
        loudest = std::max(loudest, std::abs(int{s}));
    EXPECT_EQ(loudest, 16384);
}

TEST(Synth, DescriptionsBeyondTheLimitsMakeNoSamples)
{
    tools::SynthSound tooLong = Noise(1);
    // Twice the limit, and a rate one above its limit, both yield no samples rather than a
    // truncated sound.
    tooLong.length = tools::kLongestSynthSeconds * 2;
    tools::SynthSound tooFast = Noise(1);
    tooFast.rate = tools::kHighestSynthRate + 1;
    EXPECT_TRUE(tools::RenderSound(tooLong).empty());
    EXPECT_TRUE(tools::RenderSound(tooFast).empty());
    tools::Tune tune;
    tune.voices.push_back({});
    // Two notes of 1e300 beats each, far beyond any length limit, so the tune renders nothing.
    tune.voices[0].notes = {{440.0, 1e300}, {440.0, 1e300}};
    EXPECT_TRUE(tools::RenderTune(tune).empty());
}

TEST(Synth, AGlideRisesInPitch)
{
    tools::SynthSound sound;
    sound.length = 1.0;
    sound.layers.push_back({tools::Waveform::Sine, 200, 2000, 1.0});
    const std::vector<std::int16_t> samples = tools::RenderSound(sound);
    // Evenly in pitch: about 200 x 10^(t) Hz; the first and the last tenth.
    EXPECT_NEAR(Crossings(samples, 0, 2205), 22, 2);
    // Integrating 200 x 10^t over 0 to 0.1 s gives about 22.5 cycles, and over 0.9 to 1 s about
    // 178.7, hence 22 and 179.
    EXPECT_NEAR(Crossings(samples, samples.size() - 2205, samples.size()), 179, 3);
}

TEST(Synth, ATuneLastsItsBeatsAndRestsAreSilent)
{
    tools::Tune tune;
    // At 60 beats per minute a beat is one second. A4 fills samples 0 to 22050 with 440 cycles,
    // and the half-beat rest is silent up to 33075. A5 at 880 Hz gives 440 cycles in the last half
    // second, for 2 beats in total.
    tune.tempo = 60;
    tools::TuneVoice voice;
    voice.wave = tools::Waveform::Sine;
    voice.envelope = {0.005, 0.0, 0.01};
    std::string error;
    ASSERT_TRUE(tools::ParseNotes("A4 R:0.5 A5:0.5", voice.notes, error)) << error;
    tune.voices.push_back(voice);
    const std::vector<std::int16_t> samples = tools::RenderTune(tune);
    ASSERT_EQ(samples.size(), 2u * 22050);
    EXPECT_NEAR(Crossings(samples, 0, 22050), 440, 2);
    EXPECT_TRUE(std::all_of(samples.begin() + 22050, samples.begin() + 33075, [](std::int16_t s) { return s == 0; }));
    EXPECT_NEAR(Crossings(samples, 33075, samples.size()), 440, 2);
}

TEST(Synth, NotesAreReadOrRefusedWordByWord)
{
    struct Case {
        const char* text;
        bool ok;
        double frequency;
        double beats;
    };
    // A letter from A to G in either case, an optional # or b, and an octave digit below 9,
    // optionally followed by a positive beat count; R is a rest with frequency 0.
    const Case cases[] = {
        {"A4", true, 440.0, 1.0},
        {"a4:0.5", true, 440.0, 0.5},
        {"C4", true, 261.6256, 1.0},
        {"C#4", true, 277.1826, 1.0},
        {"Bb3", true, 233.0819, 1.0},
        {"R:2", true, 0.0, 2.0},
        {"H4", false, 0, 0},
        {"A9", false, 0, 0},
        {"A", false, 0, 0},
        {"A#", false, 0, 0},
        {"Ax4", false, 0, 0},
        {"A4:0", false, 0, 0},
        {"A4:-1", false, 0, 0},
        {"A4:", false, 0, 0},
        {"A4:1x", false, 0, 0},
        {"A4:nan", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<tools::Note> notes;
        std::string error;
        EXPECT_EQ(tools::ParseNotes(c.text, notes, error), c.ok);
        if (!c.ok) {
            // A refused word must be named in the message.
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
            continue;
        }
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NEAR(notes[0].frequency, c.frequency, 0.001);
        EXPECT_EQ(notes[0].beats, c.beats);
    }
}

TEST_F(WaveFiles, WavgenWritesTheSameFilesEachTimeAndRefusesBadDescriptions)
{
    const std::string sound = (root / "hit.wav").string();
    const std::string tune = (root / "tune.wav").string();
    // --from, --to and --volume apply to the --layer before them; giving one before any layer is a
    // usage error.
    const std::vector<std::string> soundArguments{"sound", sound, "--length", "0.1", "--seed", "5",
        "--layer", "noise", "--from", "4000", "--to", "300", "--layer", "sine", "--from", "120", "--volume", "0.5"};
    const std::vector<std::string> tuneArguments{"tune", tune, "--tempo", "240", "--voice", "square", "C5 E5 G5:2",
        "--decay", "0.2", "--voice", "triangle", "C3:4"};
    std::string printed;
    ASSERT_EQ(Wavgen(soundArguments, printed), 0) << printed;
    ASSERT_EQ(Wavgen(tuneArguments, printed), 0) << printed;
    const std::string firstSound = Read(sound);
    const std::string firstTune = Read(tune);
    // The second runs overwrite the files and must produce the same bytes.
    ASSERT_EQ(Wavgen(soundArguments, printed), 0);
    ASSERT_EQ(Wavgen(tuneArguments, printed), 0);
    EXPECT_EQ(Read(sound), firstSound);
    EXPECT_EQ(Read(tune), firstTune);

    tools::DecodedSound decoded;
    std::string error;
    ASSERT_TRUE(tools::DecodeSoundFile(tune, decoded, error)) << error;
    EXPECT_TRUE(dsound::SameFormat(decoded.format, dsound::PcmFormat(1, 22050, 16)));
    // At 240 beats per minute both voices last 4 beats, which is one second, so 22050 mono 16-bit
    // samples make 44100 bytes.
    EXPECT_EQ(decoded.pcm.size(), 2u * 22050);

    const std::string out = (root / "bad.wav").string();
    // Each of these must exit 2 with "usage" in the message.
    const std::vector<std::vector<std::string>> usage{
        {},
        {"noise", out},
        {"sound", out},
        {"sound", out, "--from", "100", "--layer", "sine"},
        {"sound", out, "--layer", "hum"},
        {"sound", out, "--layer", "sine", "--length", "0"},
        {"sound", out, "--layer", "sine", "--rate", "10"},
        {"sound", out, "--layer", "sine", "--peak", "2"},
        {"sound", out, "--layer", "sine", "--from"},
        {"tune", out},
        {"tune", out, "--voice", "sine"},
        {"tune", out, "--volume", "1", "--voice", "sine", "A4"},
        {"tune", out, "--voice", "sine", "A4", "--tempo", "0"},
    };
    for (const std::vector<std::string>& arguments : usage) {
        EXPECT_EQ(Wavgen(arguments, printed), 2) << ::testing::PrintToString(arguments);
        EXPECT_NE(printed.find("usage"), std::string::npos);
    }
    // A note word that cannot be read exits 1, and the message names that word.
    EXPECT_EQ(Wavgen({"tune", out, "--voice", "sine", "A4 Q4"}, printed), 1);
    EXPECT_NE(printed.find("Q4"), std::string::npos) << printed;
    // 20 beats at one beat per minute is 1200 s.
    EXPECT_EQ(Wavgen({"tune", out, "--tempo", "1", "--voice", "sine", "A4:20"}, printed), 1) << "longer than 600 s";
    // A tune made only of rests still succeeds.
    EXPECT_EQ(Wavgen({"tune", out, "--voice", "sine", "R:2"}, printed), 0) << "a silent tune is a tune";
    EXPECT_FALSE(fs::exists(root / "missing"));
    // The missing directory is not created for the output.
    EXPECT_EQ(Wavgen({"sound", (root / "missing/x.wav").string(), "--layer", "sine"}, printed), 1);
}

} // namespace
