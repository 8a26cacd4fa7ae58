/*
 * Runs the oggwrite and snddec commands end to end in a temporary directory. Two WAVE files become
 * one Ogg Vorbis file with two chained links, which libvorbisfile then inspects. snddec turns the
 * Ogg back into a WAVE file whose samples match a direct decode of the Ogg. Bad arguments exit 2,
 * inputs or outputs that cannot be used exit 1, and no failure leaves an output file.
 */
#include "platform/sound/pcm_format.h"
#include "tools/ogg/oggwrite_command.h"
#include "tools/snddec/snddec_command.h"
#include "tools/sound/decoded_sound.h"
#include "tools/wave/wave_writer.h"

#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

// oggwrite and snddec as the demo build and a developer run them: WAVE
// files in, an Ogg Vorbis file out, and back to a WAVE file.
namespace {

namespace fs = std::filesystem;

// Builds interleaved 16-bit little-endian PCM, frames * channels samples of an 8000-amplitude sine
// stepped 0.05 rad per sample. For example, Tone(2, 5000) yields 10000 samples, which is 20000
// bytes.
std::string Tone(int channels, int frames)
{
    std::string pcm;
    for (int i = 0; i < frames * channels; ++i) {
        const auto sample = static_cast<int16_t>(8000 * std::sin(i * 0.05));
        pcm.push_back(static_cast<char>(sample & 0xFF));
        pcm.push_back(static_cast<char>((sample >> 8) & 0xFF));
    }
    return pcm;
}

class SoundCommands : public ::testing::Test {
protected:
    std::string Put(const std::string& name, const std::string& bytes)
    {
        // The temporary ofstream is flushed and closed at the end of this statement, before the
        // path is returned.
        std::ofstream(root / name, std::ios::binary) << bytes;
        return (root / name).string();
    }

    // Error text is dropped; only the exit code is checked.
    int Oggwrite(const std::vector<std::string>& arguments)
    {
        std::ostringstream err;
        return tools::RunOggwriteCommand(arguments, err);
    }

    int Snddec(const std::vector<std::string>& arguments, std::string& printed)
    {
        std::ostringstream out;
        std::ostringstream err;
        const int code = tools::RunSnddecCommand(arguments, out, err);
        printed = out.str();
        return code;
    }

    kovtest::TempDir temp;
    const fs::path root{temp.path()};
};

TEST_F(SoundCommands, WavesBecomeAChainedOggAndDecodeBack)
{
    const std::string first = Put("a.wav", tools::WavePcmFile(dsound::PcmFormat(2, 22050, 16), Tone(2, 5000)));
    const std::string second = Put("b.wav", tools::WavePcmFile(dsound::PcmFormat(2, 22050, 16), Tone(2, 3000)));
    const std::string ogg = (root / "music.ogg").string();
    // -q sets the quality and -c adds a comment; the output comes first, then the inputs, and each
    // input becomes its own link.
    ASSERT_EQ(Oggwrite({"-q", "0.2", "-c", "TITLE=demo", ogg, first, second}), 0);

    OggVorbis_File file;
    ASSERT_EQ(ov_fopen(ogg.c_str(), &file), 0);
    EXPECT_EQ(ov_streams(&file), 2);
    // Each link's length in frames equals its input's frame count.
    EXPECT_EQ(ov_pcm_total(&file, 0), 5000);
    EXPECT_EQ(ov_pcm_total(&file, 1), 3000);
    // The comment is looked up on the second link.
    const vorbis_comment* comments = ov_comment(&file, 1);
    ASSERT_NE(comments, nullptr);
    ASSERT_EQ(comments->comments, 1);
    EXPECT_EQ(std::string(comments->user_comments[0]), "TITLE=demo");
    ov_clear(&file);

    std::string printed;
    const fs::path wave = root / "music.wav";
    ASSERT_EQ(Snddec({ogg, wave.string()}, printed), 0);
    // pcmLength is (5000 + 3000) frames times the 4-byte block align, which is 32000.
    EXPECT_EQ(printed, "kind 8\n"
                       "format tag 1, 2 channels, 22050 Hz, 88200 bytes/s, block align 4, 16 bits, extra size 18\n"
                       "pcmLength 32000\n");
    tools::DecodedSound viaWave;
    tools::DecodedSound viaOgg;
    std::string error;
    ASSERT_TRUE(tools::DecodeSoundFile(wave.string(), viaWave, error)) << error;
    ASSERT_TRUE(tools::DecodeSoundFile(ogg, viaOgg, error)) << error;
    // The written WAVE decodes as kind 0, unlike the kind 8 snddec printed, and holds the same
    // 32000 bytes as a direct decode of the Ogg.
    EXPECT_EQ(viaWave.kind, 0u);
    EXPECT_EQ(viaWave.pcm.size(), 32000u);
    EXPECT_EQ(viaWave.pcm, viaOgg.pcm);
}

TEST_F(SoundCommands, BadInputFailsAndWritesNothing)
{
    const std::string eightBit = Put("8bit.wav", tools::WavePcmFile(dsound::PcmFormat(1, 22050, 8), std::string(100, '\x80')));
    const std::string noise = Put("noise.bin", std::string(5000, '\x37'));
    const std::string good = Put("good.wav", tools::WavePcmFile(dsound::PcmFormat(1, 22050, 16), Tone(1, 100)));
    const std::string out = (root / "out").string();
    const std::string missing = (root / "missing.wav").string();
    const std::string directory = root.string();

    // Output without any input is a usage error.
    EXPECT_EQ(Oggwrite({out}), 2);
    EXPECT_EQ(Oggwrite({"-q", "high", out, good}), 2);
    EXPECT_EQ(Oggwrite({"-c", "no-equals", out, good}), 2);
    // A quality that parses as a number but is refused later exits 1, whereas the non-number above
    // exits 2.
    EXPECT_EQ(Oggwrite({"-q", "3", out, good}), 1);
    // 8-bit PCM, unrecognised bytes, a missing file and a directory are each refused as input.
    for (const std::string& input : {eightBit, noise, missing, directory})
        EXPECT_EQ(Oggwrite({out, input}), 1) << input;

    std::string printed;
    // snddec needs both an input and an output.
    EXPECT_EQ(Snddec({good}, printed), 2);
    for (const std::string& input : {noise, missing, directory})
        EXPECT_EQ(Snddec({input, out}, printed), 1) << input;
    // A directory as the output fails even with a good input.
    EXPECT_EQ(Snddec({good, directory}, printed), 1);
    // None of the failed runs created the output.
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
