#include "sound/dgame_mp3.h"
#include "sound/dgame_vorbis.h"
#include "sound/dwave.h"

#include "decoding_wave.h"
#include "mp3_fixtures.h"
#include "read_pcm.h"
#include "riff_writer.h"
#include "tools/ogg/ogg_vorbis_writer.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

// Ogg Vorbis files made by our writer during the run, read through DWave and
// compared with a plain libvorbisfile loop over the same file.
namespace {

using riff::Bytes;
using tools::OggVorbisLink;

OggVorbisLink Link(int channels, int rate, double seconds, std::vector<std::string> comments = {})
{
    OggVorbisLink link;
    link.channels = channels;
    link.rate = rate;
    link.samples = mp3_test::TestSignal(rate, channels, seconds);
    link.comments = std::move(comments);
    return link;
}

Bytes Ogg(const std::vector<OggVorbisLink>& links)
{
    std::string file;
    std::string error;
    EXPECT_TRUE(tools::WriteOggVorbis(links, file, error)) << error;
    return Bytes(file.begin(), file.end());
}

// Every PCM byte of a plain ov_read loop over the file from its first
// sample, holes passed over. (Right after opening a chained file the library
// stands at a later link, hence the seek.)
Bytes ReferencePcm(const Bytes& ogg)
{
    mp3_test::TempDir dir;
    const auto path = dir.File("reference.ogg");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    }
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        ADD_FAILURE() << "the library does not open the file";
        return {};
    }
    EXPECT_EQ(ov_pcm_seek(&file, 0), 0);
    Bytes pcm;
    char block[4096];
    int link = 0;
    for (int failures = 0; failures < 32;) {
        const long got = ov_read(&file, block, sizeof block, 0, 2, 1, &link);
        if (got == 0)
            break;
        if (got < 0) {
            ++failures;
            continue;
        }
        pcm.insert(pcm.end(), block, block + got);
    }
    ov_clear(&file);
    return pcm;
}

struct OpenedVorbis : DecodingWave {
    explicit OpenedVorbis(const Bytes& file) : DecodingWave(file, "music.ogg") {}
};

// Offsets of the pages of an Ogg file.
std::vector<size_t> PageOffsets(const Bytes& ogg)
{
    std::vector<size_t> offsets;
    const std::string capture = "OggS";
    for (auto at = ogg.begin(); (at = std::search(at, ogg.end(), capture.begin(), capture.end())) != ogg.end(); ++at)
        offsets.push_back(static_cast<size_t>(at - ogg.begin()));
    return offsets;
}

TEST(DgameVorbis, FormatAndLengthFollowTheStream)
{
    struct Case {
        int channels;
        int rate;
        uint16_t blockAlign;
        uint32_t bytesPerSecond;
    };
    for (const Case& c : {Case{1, 22050, 2, 44100}, Case{2, 44100, 4, 176400}}) {
        SCOPED_TRACE(c.channels);
        const OggVorbisLink link = Link(c.channels, c.rate, 0.4);
        OpenedVorbis o(Ogg({link}));
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.wave.kind, dbtl::DWave::kKindVorbis);
        ExpectDecodedFormat(o.wave.format, c.channels, c.rate, c.blockAlign, c.bytesPerSecond);
        EXPECT_EQ(o.wave.pcmLength, link.samples.size() * 2);
    }
}

TEST(DgameVorbis, PcmMatchesAPlainLibraryLoopForEveryReadSize)
{
    const Bytes ogg = Ogg({Link(2, 44100, 0.6)});
    const Bytes reference = ReferencePcm(ogg);
    ASSERT_FALSE(reference.empty());
    for (int32_t piece : {1, 3, 4096, 176400}) {
        SCOPED_TRACE(piece);
        OpenedVorbis o(ogg);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(ReadAllPcm(o.wave, piece), reference);
    }
}

TEST(DgameVorbis, ChainedLinksAddUpWhileTheirFormatHolds)
{
    const OggVorbisLink first = Link(2, 22050, 0.3, {"TITLE=first"});
    const OggVorbisLink second = Link(2, 22050, 0.5, {"TITLE=second"});
    const Bytes chained = Ogg({first, second});
    OpenedVorbis o(chained);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.wave.pcmLength, (first.samples.size() + second.samples.size()) * 2);
    const Bytes pcm = ReadAllPcm(o.wave, 1000);
    EXPECT_EQ(pcm.size(), o.wave.pcmLength);
    EXPECT_EQ(pcm, ReferencePcm(chained));

    // A link of another format would be read as the first one's: the data
    // ends before it.
    OpenedVorbis mixed(Ogg({first, Link(1, 44100, 0.2)}));
    ASSERT_TRUE(mixed.ok);
    EXPECT_EQ(mixed.wave.pcmLength, first.samples.size() * 2);
    EXPECT_EQ(ReadAllPcm(mixed.wave, 4096), ReferencePcm(Ogg({first})));
}

// The checksum of an Ogg page (CRC-32, polynomial 0x04C11DB7, not
// reflected), computed with its own checksum field zeroed.
uint32_t PageChecksum(const Bytes& ogg, size_t begin, size_t end)
{
    uint32_t crc = 0;
    for (size_t i = begin; i < end; ++i) {
        const uint8_t byte = (i >= begin + 22 && i < begin + 26) ? 0 : ogg[i];
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

TEST(DgameVorbis, AHugeSampleCountSaturatesTheLength)
{
    Bytes ogg = Ogg({Link(2, 44100, 3.0)});
    ASSERT_GT(PageOffsets(ogg).size(), 4u);
    const size_t last = PageOffsets(ogg).back();
    // The last page's granule position (the first audio page's stays the
    // start): 2^40 samples.
    for (int i = 0; i < 8; ++i)
        ogg[last + 6 + static_cast<size_t>(i)] = i == 5 ? 1 : 0;
    const uint32_t crc = PageChecksum(ogg, last, ogg.size());
    for (int i = 0; i < 4; ++i)
        ogg[last + 22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    OpenedVorbis o(ogg);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.wave.pcmLength, 0xFFFFFFFCu);
}

TEST(DgameVorbis, ReadsAtTheEdges)
{
    const Bytes ogg = Ogg({Link(1, 22050, 0.3)});
    const Bytes reference = ReferencePcm(ogg);
    OpenedVorbis o(ogg);
    ASSERT_TRUE(o.ok);
    uint8_t byte = 0;
    EXPECT_EQ(o.wave.Read(&byte, 0), 0);
    EXPECT_EQ(ReadAllPcm(o.wave, 5000), reference);
    EXPECT_EQ(o.wave.Read(&byte, 1), 0);
    EXPECT_EQ(o.wave.Read(&byte, 1), 0);

    o.wave.Rewind();
    Bytes again(777);
    ASSERT_EQ(o.wave.Read(again.data(), 777), 777);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), reference.begin()));

    EXPECT_TRUE(o.wave.Close());
    EXPECT_EQ(o.wave.Read(&byte, 1), -1);
    dbtl::DgameVorbis closed;
    EXPECT_EQ(closed.Read(&byte, 1), -1);
    EXPECT_FALSE(closed.Close());
}

TEST(DgameVorbis, ADamagedPageInTheMiddleIsPassedOver)
{
    const Bytes whole = Ogg({Link(2, 44100, 3.0)});
    const std::vector<size_t> pages = PageOffsets(whole);
    ASSERT_GT(pages.size(), 6u);
    Bytes damaged = whole;
    const size_t middle = pages[pages.size() / 2];
    for (size_t i = middle + 40; i < middle + 60; ++i)
        damaged[i] ^= 0x5A;

    const Bytes reference = ReferencePcm(damaged);
    OpenedVorbis o(damaged);
    ASSERT_TRUE(o.ok);
    const Bytes pcm = ReadAllPcm(o.wave, 4096);
    EXPECT_EQ(pcm, reference);
    EXPECT_LT(pcm.size(), ReferencePcm(whole).size());
    EXPECT_GT(pcm.size(), o.wave.pcmLength * 3 / 4);
}

TEST(DgameVorbis, ATruncatedFileEndsEarly)
{
    const Bytes whole = Ogg({Link(2, 44100, 3.0)});
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 3 / 5));
    OpenedVorbis o(cut);
    ASSERT_TRUE(o.ok);
    const Bytes pcm = ReadAllPcm(o.wave, 4096);
    EXPECT_EQ(pcm, ReferencePcm(cut));
    EXPECT_GT(pcm.size(), 0u);
    EXPECT_LT(pcm.size(), ReferencePcm(whole).size());
    uint8_t byte = 0;
    EXPECT_EQ(o.wave.Read(&byte, 1), 0);
}

// Three channels, not six: the encoder library leaks its own set-up of six
// channels, which the leak checker would report.
TEST(DgameVorbis, MoreThanTwoChannelsFailOpen)
{
    dbtl::DData source;
    ASSERT_TRUE(riff::OpenMemory(source, Ogg({Link(3, 44100, 0.2)}), "surround.ogg"));
    dbtl::DWave wave;
    EXPECT_FALSE(wave.Open(source));
    EXPECT_EQ(wave.opened, 0);
}

// Bytes without a zero (comments are C texts) that the MPEG scan takes for
// three frames of a 128 kbit/s 44100 Hz stream.
std::string FalseMpegFrames()
{
    std::string frames;
    for (int i = 0; i < 3; ++i) {
        frames += "\xFF\xFB\x90\x64";
        frames += std::string(413, 'A');
    }
    return frames;
}

TEST(DWaveRecognition, OggWhoseHeaderPagesHoldMpegFramesOpensAsOgg)
{
    const Bytes ogg = Ogg({Link(2, 44100, 0.3, {"COMMENT=" + FalseMpegFrames()})});
    // On its own, the frame scan would take the comment for MPEG audio.
    dbtl::DData source;
    ASSERT_TRUE(riff::OpenMemory(source, ogg));
    dbtl::DData window;
    ASSERT_TRUE(dbtl::DgameMp3::Locate(source, window));

    OpenedVorbis o(ogg);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.wave.kind, dbtl::DWave::kKindVorbis);
    EXPECT_EQ(ReadAllPcm(o.wave, 4096), ReferencePcm(ogg));
}

} // namespace
