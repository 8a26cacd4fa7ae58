#include "sound/dwave.h"

#include "read_pcm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

// Compressed WAVE files written by sox during the run, decoded by our
// converter and compared bit for bit with sox's own decode of the same file.
namespace {

using Bytes = std::vector<uint8_t>;

bool HaveSox()
{
    return std::system("sox --version > /dev/null 2>&1") == 0;
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

class DWaveAcm : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveSox())
            GTEST_SKIP() << "sox is not installed";
        dir_ = ::testing::TempDir() + "dwave_acm_" + std::to_string(getpid()) + "/";
        ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
    }
    void TearDown() override
    {
        if (!dir_.empty())
            std::system(("rm -rf " + dir_).c_str());
    }

    // Encodes a signal that sox generates in the shape (rate, channels); gives the file's path, and sox's
    // decode of it as 16-bit little-endian samples in `reference`.
    std::string Encode(const std::string& name, const std::string& shape, const std::string& synth,
                       const std::string& encoding, Bytes& reference)
    {
        const std::string source = dir_ + name + "_src.wav";
        const std::string encoded = dir_ + name + ".wav";
        const std::string decoded = dir_ + name + ".raw";
        EXPECT_EQ(std::system(("sox -n -b 16 " + shape + " " + source + " " + synth).c_str()), 0) << synth;
        EXPECT_EQ(std::system(("sox " + source + " " + encoding + " " + encoded).c_str()), 0) << encoding;
        EXPECT_EQ(std::system(("sox " + encoded + " -D -t raw -e signed-integer -b 16 -L " + decoded).c_str()), 0);
        reference = ReadFile(decoded);
        return encoded;
    }

    std::string dir_;
};

TEST_F(DWaveAcm, DecodesBitExactAgainstSox)
{
    struct Case {
        const char* name;
        const char* shape;
        const char* synth;
        const char* encoding;
        uint16_t channels;
        uint32_t rate;
    };
    const Case cases[] = {
        {"ima_mono", "-r 22050 -c 1", "synth 0.7 sine 100-9000 vol 0.9", "-e ima-adpcm", 1, 22050},
        {"ima_stereo", "-r 44100 -c 2", "synth 0.4 sine 300-5000 whitenoise vol 0.6", "-e ima-adpcm", 2, 44100},
        {"ms_mono", "-r 11025 -c 1", "synth 0.9 whitenoise vol 0.8", "-e ms-adpcm", 1, 11025},
        {"ms_stereo", "-r 22050 -c 2", "synth 0.5 sine 200-7000 square 150", "-e ms-adpcm", 2, 22050},
        {"alaw_stereo", "-r 22050 -c 2", "synth 0.3 whitenoise sine 440", "-e a-law", 2, 22050},
        {"ulaw_mono", "-r 8000 -c 1", "synth 0.5 whitenoise", "-e u-law", 1, 8000},
    };
    for (const Case& c : cases) {
        Bytes reference;
        const std::string path = Encode(c.name, c.shape, c.synth, c.encoding, reference);
        ASSERT_FALSE(reference.empty()) << c.name;
        dbtl::DData source;
        ASSERT_TRUE(source.Open(path.c_str(), dbtl::DData::kRead)) << c.name;
        dbtl::DWave wave;
        ASSERT_TRUE(wave.Open(source)) << c.name;
        EXPECT_EQ(wave.kind, dbtl::DWave::kKindAcm) << c.name;
        EXPECT_EQ(wave.format.wFormatTag, WAVE_FORMAT_PCM) << c.name;
        EXPECT_EQ(wave.format.nChannels, c.channels) << c.name;
        EXPECT_EQ(wave.format.nSamplesPerSec, c.rate) << c.name;
        EXPECT_EQ(wave.format.wBitsPerSample, 16) << c.name;
        EXPECT_EQ(wave.format.nBlockAlign, 2 * c.channels) << c.name;
        EXPECT_EQ(wave.format.nAvgBytesPerSec, 2u * c.channels * c.rate) << c.name;
        ASSERT_TRUE(wave.BeginDecode()) << c.name;
        const Bytes ours = ReadAllPcm(wave, 4096);
        EXPECT_EQ(ours.size(), wave.pcmLength) << c.name;
        // Whole blocks are converted; sox stops at the sample count the file
        // gives, inside the last block.
        ASSERT_GE(ours.size(), reference.size()) << c.name;
        EXPECT_TRUE(std::equal(reference.begin(), reference.end(), ours.begin())) << c.name;

        // Odd pieces and a rewind in the middle give the same bytes.
        wave.Rewind();
        EXPECT_EQ(ReadAllPcm(wave, 1001), ours) << c.name;
        wave.Rewind();
        Bytes part(333);
        EXPECT_EQ(wave.Read(part.data(), 333), 333) << c.name;
        wave.Rewind();
        EXPECT_EQ(ReadAllPcm(wave, 77777), ours) << c.name;
        EXPECT_TRUE(wave.EndDecode());
        // Decoding can begin again.
        ASSERT_TRUE(wave.BeginDecode()) << c.name;
        wave.Rewind();
        EXPECT_EQ(ReadAllPcm(wave, 4096), ours) << c.name;
    }
}

} // namespace
