/*
 * Checks how DWave reads AVI movies, which it reports as kKindAvi or, for compressed audio,
 * kKindAvi | kKindAcm. Each test builds a movie in memory with the riff writer and opens it
 * through the local Open helper. A good movie exposes the first audio stream's format. Its PCM is
 * the "wb" chunks of the "movi" list joined in order, and Rewind restarts it. Broken layouts must
 * leave the wave unopened, and a movie with no audio chunks opens with zero length.
 */
#include "sound/dwave.h"

#include "read_pcm.h"
#include "riff_writer.h"

#include <gtest/gtest.h>

namespace {

using riff::Bytes;
using riff::Chunk;
using riff::List;

using riff::AviAudioStreamList;
using riff::AviHeaderList;
using riff::AviStreamHeader;
using riff::AviVideoStreamList;

// Wraps the bytes in an in-memory DData named "movie.avi" and returns DWave::Open's answer. The
// source dies when this returns, so every later Read relies on the wave not needing that DData.
bool Open(dbtl::DWave& wave, const Bytes& file)
{
    dbtl::DData source;
    EXPECT_TRUE(riff::OpenMemory(source, file, "movie.avi"));
    return wave.Open(source);
}

// Shared stream format: mono, 22050 Hz, 16-bit PCM.
const WAVEFORMATEX kMono16 = dsound::PcmFormat(1, 22050, 16);

// Video first and audio second: the audio chunks are "01wb", of odd sizes,
// between video chunks; the ones inside a "rec " list are not walked into.
const Bytes kFirst = riff::Ramp(7, 10);
const Bytes kInRecord = riff::Ramp(4, 60);
const Bytes kSecond = riff::Ramp(3, 90);

// Layout has hdrl with a video stream and then an audio stream, so audio is stream 01. An INFO
// list sits before "movi", and idx1 is 32 zero bytes after it. Audio chunks are expected to come
// only from the top level of "movi".
Bytes MovieWithVideoAndAudio()
{
    return riff::Riff(
        "AVI ", {AviHeaderList({AviVideoStreamList(), AviAudioStreamList(riff::Format(kMono16))}),
                 List("INFO", {Chunk("ISFT", riff::Ramp(5))}),
                 List("movi", {Chunk("00dc", riff::Ramp(5)), Chunk("01wb", kFirst),
                               List("rec ", {Chunk("01wb", kInRecord), Chunk("00dc", riff::Ramp(2))}),
                               Chunk("00dc", riff::Ramp(9)), Chunk("01wb", kSecond)}),
                 Chunk("idx1", Bytes(32, 0))});
}

TEST(DWaveAvi, TheFirstAudioStreamIsReadChunkByChunk)
{
    dbtl::DWave wave;
    ASSERT_TRUE(Open(wave, MovieWithVideoAndAudio()));
    EXPECT_EQ(wave.kind, dbtl::DWave::kKindAvi);
    // Only the top-level audio chunks count: 7 + 3 = 10 bytes, and the 4 bytes inside "rec " are
    // left out.
    EXPECT_EQ(wave.pcmLength, kFirst.size() + kSecond.size());
    EXPECT_EQ(wave.format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(wave.format.nChannels, 1);
    EXPECT_EQ(wave.format.nSamplesPerSec, 22050u);
    EXPECT_EQ(wave.format.cbSize, 0);
    ASSERT_TRUE(wave.BeginDecode());
    const Bytes expected = riff::Concat({kFirst, kSecond});
    // Piece sizes of 1, 2 and 5 split reads across the 7- and 3-byte chunk boundaries, while 100
    // takes everything in one call.
    for (int32_t piece : {1, 2, 5, 100}) {
        wave.Rewind();
        EXPECT_EQ(ReadAllPcm(wave, piece), expected) << piece;
    }
    // A rewind after a partial read starts again at the first audio chunk.
    wave.Rewind();
    uint8_t some[4];
    ASSERT_EQ(wave.Read(some, 4), 4);
    wave.Rewind();
    EXPECT_EQ(ReadAllPcm(wave, 3), expected);
    // Once every byte has been read, Read answers 0 rather than -1.
    EXPECT_EQ(wave.Read(some, 4), 0);
}

TEST(DWaveAvi, CompressedAudioIsConverted)
{
    WAVEFORMATEX alaw = dsound::PcmFormat(1, 8000, 8);
    // A non-PCM tag with an 18-byte format, so the wave must go through the ACM path and come out
    // as 16-bit PCM.
    alaw.wFormatTag = 6;
    const Bytes file = riff::Riff(
        "AVI ", {AviHeaderList({AviAudioStreamList(riff::Format(alaw, 18))}),
                 List("movi", {Chunk("00wb", Bytes{0xD5, 0x55, 0x2A}), Chunk("00wb", Bytes{0xAA})})});
    dbtl::DWave wave;
    ASSERT_TRUE(Open(wave, file));
    EXPECT_EQ(wave.kind, dbtl::DWave::kKindAvi | dbtl::DWave::kKindAcm);
    EXPECT_EQ(wave.format.wBitsPerSample, 16);
    // The two chunks hold 3 + 1 = 4 input bytes, one sample each, and at 16 bits out that gives 8
    // PCM bytes.
    EXPECT_EQ(wave.pcmLength, 8u);
    ASSERT_TRUE(wave.BeginDecode());
    int16_t pcm[5] = {};
    // The buffer is 10 bytes, but only the 8 converted bytes come back, so pcm[4] keeps its zero.
    EXPECT_EQ(wave.Read(pcm, sizeof pcm), 8);
    EXPECT_EQ(pcm[0], 8);
    EXPECT_EQ(pcm[1], -8);
    EXPECT_EQ(pcm[2], -32256);
    EXPECT_EQ(pcm[3], 32256);
}

TEST(DWaveAvi, BrokenMoviesAreRefused)
{
    const Bytes audio = AviAudioStreamList(riff::Format(kMono16));
    const Bytes movie = List("movi", {Chunk("00wb", riff::Ramp(4))});
    Bytes shortHeader = AviStreamHeader("auds");
    // A "strh" body cut to 54 bytes, which Open must treat as too short.
    shortHeader.resize(54);
    struct Case {
        const char* what;
        Bytes file;
    };
    // Each case breaks one thing a good movie needs. Examples are a missing hdrl, audio stream or
    // movi, undersized strh or strf, strf claiming 0x7FFFFFF0 bytes, and strh and strf split over
    // two strl lists. Others are a form type other than "AVI ", a LIST overrunning the file, and
    // an audio strl outside hdrl.
    const Case cases[] = {
        {"no header list", riff::Riff("AVI ", {movie})},
        {"no audio stream", riff::Riff("AVI ", {AviHeaderList({AviVideoStreamList()}), movie})},
        {"no movie list", riff::Riff("AVI ", {AviHeaderList({audio})})},
        {"stream header too short",
         riff::Riff("AVI ", {AviHeaderList({List("strl", {Chunk("strh", shortHeader), Chunk("strf", riff::Format(kMono16))})}),
                             movie})},
        {"stream format too short",
         riff::Riff("AVI ", {AviHeaderList({List("strl", {Chunk("strh", AviStreamHeader("auds")), Chunk("strf", Bytes(12, 0))})}),
                             movie})},
        {"stream format larger than its list",
         riff::Riff("AVI ", {AviHeaderList({List("strl", {Chunk("strh", AviStreamHeader("auds")),
                                                        Chunk("strf", riff::Format(kMono16), 0x7FFFFFF0)})}),
                             movie})},
        {"format in a later list",
         riff::Riff("AVI ", {AviHeaderList({List("strl", {Chunk("strh", AviStreamHeader("auds"))}),
                                         List("strl", {Chunk("strf", riff::Format(kMono16))})}),
                             movie})},
        {"not AVI", riff::Riff("AVIX", {AviHeaderList({audio}), movie})},
        // A list claiming more than the file holds ends the walk: what
        // follows it is no longer known to be a list of the file.
        {"list running past the end",
         riff::Riff("AVI ", {AviHeaderList({audio}), Chunk("LIST", {'J', 'U', 'N', 'K'}, 0x1000), movie})},
        {"stream lists found only after the header list",
         riff::Riff("AVI ", {AviHeaderList({AviVideoStreamList()}), audio, movie})},
    };
    for (const Case& c : cases) {
        dbtl::DWave wave;
        EXPECT_FALSE(Open(wave, c.file)) << c.what;
        // A failed Open must leave opened at 0, not half set.
        EXPECT_EQ(wave.opened, 0) << c.what;
    }
}

TEST(DWaveAvi, AMovieWithoutAudioChunksOpensEmpty)
{
    const Bytes file = riff::Riff("AVI ", {AviHeaderList({AviAudioStreamList(riff::Format(kMono16))}),
                                           List("movi", {Chunk("00dc", riff::Ramp(6))})});
    dbtl::DWave wave;
    ASSERT_TRUE(Open(wave, file));
    // The audio stream is declared but "movi" holds only a video chunk, so Open succeeds with
    // length 0 and the first Read returns 0.
    EXPECT_EQ(wave.pcmLength, 0u);
    ASSERT_TRUE(wave.BeginDecode());
    uint8_t buffer[4];
    EXPECT_EQ(wave.Read(buffer, 4), 0);
}

} // namespace
