/*
 * Checks DWave on RIFF WAVE files built in memory. Each file goes through OpenedWave, which opens
 * it under a name and reads all of its PCM. The tests cover format and length after Open, and the
 * required order Open, BeginDecode, Read, EndDecode or Close, with Rewind in between. They also
 * cover the chunk walk finding "fmt " and "data" in any order, refusal of broken files without
 * logging, and limits taken from the bytes actually present. Log lines are compared exactly
 * through DebugCapture.
 */
#include "sound/dwave.h"

#include "debug_capture.h"
#include "read_pcm.h"
#include "riff_writer.h"

#include <gtest/gtest.h>

namespace {

using riff::Bytes;

// Opens the bytes and reads every PCM byte in pieces of `piece`.
struct OpenedWave {
    // The DData source is local, so the wave must keep reading after it is gone. ok holds Open's
    // answer, and the constructor does not call BeginDecode.
    explicit OpenedWave(const Bytes& file, const char* name = "test.wav")
    {
        dbtl::DData source;
        EXPECT_TRUE(riff::OpenMemory(source, file, name));
        ok = wave.Open(source);
    }

    // The default piece of 7 bytes splits reads off the 4-byte block alignment.
    Bytes ReadAll(int32_t piece = 7) { return ReadAllPcm(wave, piece); }

    dbtl::DWave wave;
    bool ok = false;
};

// Stereo 16-bit at 22050 Hz, so block align is 2 * 2 = 4 and bytes per second are 22050 * 4 =
// 88200.
const WAVEFORMATEX kStereo16 = dsound::PcmFormat(2, 22050, 16);

TEST(DWaveWave, APcmWaveReadsItsDataUnchanged)
{
    const Bytes data = riff::Ramp(40);
    OpenedWave o(riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16)), riff::Chunk("data", data)}));
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.wave.opened, 1);
    EXPECT_EQ(o.wave.kind, 0u);
    EXPECT_EQ(o.wave.pcmLength, 40u);
    EXPECT_EQ(o.wave.format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(o.wave.format.nChannels, 2);
    EXPECT_EQ(o.wave.format.nSamplesPerSec, 22050u);
    EXPECT_EQ(o.wave.format.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(o.wave.format.nBlockAlign, 4);
    EXPECT_EQ(o.wave.format.wBitsPerSample, 16);
    EXPECT_EQ(o.wave.format.cbSize, 0);
    ASSERT_TRUE(o.wave.BeginDecode());
    // BeginDecode and EndDecode each succeed only once in a row.
    EXPECT_FALSE(o.wave.BeginDecode());
    EXPECT_EQ(o.ReadAll(), data);
    EXPECT_EQ(o.wave.pcmRemaining, 0u);
    EXPECT_TRUE(o.wave.EndDecode());
    EXPECT_FALSE(o.wave.EndDecode());
}

// A file cut inside its data plays what is there, with a warning naming it.
TEST(DWaveWave, ACutFilePlaysWhatIsThereAndIsLogged)
{
    const Bytes data = riff::Ramp(40);
    Bytes file = riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16)), riff::Chunk("data", data)});
    // Cutting 16 bytes off a 40-byte data chunk at the end of the file leaves 24 bytes, which
    // become the length and also trigger a warning naming the file.
    file.resize(file.size() - 16);
    {
        DebugCapture log;
        OpenedWave o(file, "cut.wav");
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.wave.pcmLength, 24u);
        EXPECT_EQ(log.Text(), "[Warn] [DWave] The wave data is cut short in \"cut.wav\"\r\n");
    }
    DebugCapture log;
    OpenedWave whole(riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16)), riff::Chunk("data", data)}));
    ASSERT_TRUE(whole.ok);
    // An intact file logs nothing.
    EXPECT_EQ(log.Text(), "");
}

TEST(DWaveWave, TheChunkWalkFindsFormatAndDataAnywhere)
{
    const Bytes data = riff::Ramp(12, 100);
    WAVEFORMATEX withExtra = kStereo16;
    withExtra.cbSize = 22;
    struct Case {
        const char* what;
        Bytes file;
    };
    // These walk layouts must all give the same 12-byte data. They include data before fmt, an
    // odd-sized chunk in between, an 18-byte fmt declaring 22 extra bytes, and a second data chunk
    // that is ignored. A RIFF size of 4 that would end the file before fmt does not stop the walk.
    const Case cases[] = {
        {"data before fmt", riff::Riff("WAVE", {riff::Chunk("data", data), riff::Chunk("fmt ", riff::Format(kStereo16))})},
        {"odd chunk before data",
         riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16)), riff::Chunk("junk", riff::Ramp(5)),
                             riff::Chunk("data", data)})},
        {"fmt of 18 bytes whose extra size is not kept",
         riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(withExtra, 18)), riff::Chunk("data", data)})},
        {"a second data chunk is ignored",
         riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16)), riff::Chunk("data", data),
                             riff::Chunk("data", riff::Ramp(8))})},
        {"the RIFF size is not consulted",
         riff::Concat({riff::Chunk("RIFF", Bytes{'W', 'A', 'V', 'E'}, 4), riff::Chunk("fmt ", riff::Format(kStereo16)),
                       riff::Chunk("data", data)})},
    };
    for (const Case& c : cases) {
        OpenedWave o(c.file);
        ASSERT_TRUE(o.ok) << c.what;
        EXPECT_EQ(o.wave.pcmLength, data.size()) << c.what;
        // cbSize always reads back as 0 in these cases, even where the fmt chunk declared 22.
        EXPECT_EQ(o.wave.format.cbSize, 0) << c.what;
        ASSERT_TRUE(o.wave.BeginDecode()) << c.what;
        EXPECT_EQ(o.ReadAll(), data) << c.what;
    }
}

TEST(DWaveWave, BrokenWavesAreRefused)
{
    const Bytes data = riff::Ramp(8);
    Bytes cutFormat = riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16))});
    cutFormat.resize(cutFormat.size() - 3);
    struct Case {
        const char* what;
        Bytes file;
    };
    // Each case must fail Open: too short for a header, empty, not RIFF, fmt or data missing, fmt
    // below 16 bytes or cut by the file end, fmt claiming 0x7FFFFFF0 bytes, or fmt of 0x10020
    // bytes. That last one is more than 18 + 0xFFFF = 0x10011, the largest a 16-bit cbSize allows.
    const Case cases[] = {
        {"a 10-byte file", Bytes{'R', 'I', 'F', 'F', 2, 0, 0, 0, 'W', 'A'}},
        {"empty", Bytes{}},
        {"not RIFF", Bytes(64, 0x11)},
        {"no fmt", riff::Riff("WAVE", {riff::Chunk("data", data)})},
        {"no data", riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16))})},
        {"fmt of 14 bytes", riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16, 14)), riff::Chunk("data", data)})},
        {"fmt cut short", cutFormat},
        {"fmt larger than the file",
         riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16), 0x7FFFFFF0), riff::Chunk("data", data)})},
        {"fmt larger than any format",
         riff::Riff("WAVE", {riff::Chunk("fmt ", Bytes(0x10020, 0)), riff::Chunk("data", data)})},
    };
    for (const Case& c : cases) {
        DebugCapture log;
        OpenedWave o(c.file);
        EXPECT_FALSE(o.ok) << c.what;
        EXPECT_EQ(o.wave.opened, 0) << c.what;
        // An unopened wave's Read returns -1, even with a null buffer, and these refusals log
        // nothing.
        EXPECT_EQ(o.wave.Read(nullptr, 4), -1) << c.what;
        EXPECT_EQ(log.Text(), "") << c.what;
        // It can be opened again afterwards.
        OpenedWave again(riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16)), riff::Chunk("data", data)}));
        // A failed Open leaves nothing behind that stops a fresh wave opening a good file.
        EXPECT_TRUE(again.ok) << c.what;
    }
}

TEST(DWaveWave, ADataSizeBeyondTheFileIsLimitedToTheBytesPresent)
{
    const Bytes data = riff::Ramp(16);
    // The declared size is far beyond the file, so the length is clipped to the 16 bytes present.
    OpenedWave o(riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16)), riff::Chunk("data", data, 0x0FFFFFF0)}));
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.wave.pcmLength, 16u);
    ASSERT_TRUE(o.wave.BeginDecode());
    EXPECT_EQ(o.ReadAll(), data);
}

TEST(DWaveWave, ReadRefusesUntilDecodingAndNegativeCounts)
{
    const Bytes data = riff::Ramp(8);
    OpenedWave o(riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16)), riff::Chunk("data", data)}), "sfx/hit.wav");
    ASSERT_TRUE(o.ok);
    uint8_t buffer[8];
    {
        DebugCapture log;
        // Reading before BeginDecode returns -1 and logs the file name, while a wave that was
        // never opened stays silent.
        EXPECT_EQ(o.wave.Read(buffer, 4), -1);
        EXPECT_EQ(log.Text(), "[DWave] Run BeginDecode before Read 'sfx/hit.wav'\r\n");
    }
    ASSERT_TRUE(o.wave.BeginDecode());
    EXPECT_EQ(o.wave.Read(buffer, -1), -1);
    // A count of 0 reads nothing and leaves pcmRemaining at the full 8.
    EXPECT_EQ(o.wave.Read(buffer, 0), 0);
    EXPECT_EQ(o.wave.pcmRemaining, 8u);

    dbtl::DWave closed;
    DebugCapture log;
    EXPECT_EQ(closed.Read(buffer, 4), -1);
    EXPECT_EQ(log.Text(), "");
}

TEST(DWaveWave, TheEndReadsZeroOrTheStreamsAnswerWhereTheDataEndsTheWindow)
{
    const Bytes data = riff::Ramp(6);
    uint8_t buffer[16];
    OpenedWave last(riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16)), riff::Chunk("data", data)}));
    ASSERT_TRUE(last.ok && last.wave.BeginDecode());
    EXPECT_EQ(last.wave.Read(buffer, 16), 6);
    // Here the data ends the file, and the call after the last byte passes on the stream's own
    // end-of-file answer, -1.
    EXPECT_EQ(last.wave.Read(buffer, 16), -1);

    OpenedWave followed(riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16)), riff::Chunk("data", data),
                                        riff::Chunk("LIST", riff::Ramp(4))}));
    ASSERT_TRUE(followed.ok && followed.wave.BeginDecode());
    EXPECT_EQ(followed.wave.Read(buffer, 16), 6);
    // A chunk after the data gives a clean 0 at the end instead.
    EXPECT_EQ(followed.wave.Read(buffer, 16), 0);
}

TEST(DWaveWave, RewindRestartsAndOpenTwiceKeepsTheFirst)
{
    const Bytes data = riff::Ramp(20, 7);
    const Bytes file = riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(kStereo16)), riff::Chunk("data", data)});
    OpenedWave o(file);
    ASSERT_TRUE(o.ok);
    ASSERT_TRUE(o.wave.BeginDecode());
    uint8_t buffer[8];
    EXPECT_EQ(o.wave.Read(buffer, 8), 8);
    o.wave.Rewind();
    EXPECT_EQ(o.wave.pcmRemaining, 20u);
    EXPECT_EQ(o.ReadAll(3), data);

    dbtl::DData other;
    const Bytes format = riff::Format(dsound::PcmFormat(1, 8000, 8));
    ASSERT_TRUE(
        riff::OpenMemory(other, riff::Riff("WAVE", {riff::Chunk("fmt ", format), riff::Chunk("data", riff::Ramp(2))})));
    // Open on an already open wave fails and keeps the first file's length and decoding state.
    EXPECT_FALSE(o.wave.Open(other));
    EXPECT_EQ(o.wave.pcmLength, 20u);
    EXPECT_TRUE(o.wave.decoding);

    EXPECT_TRUE(o.wave.Close());
    EXPECT_FALSE(o.wave.Close());
    EXPECT_EQ(o.wave.decoding, 0);
    ASSERT_TRUE(o.wave.Open(other));
    // Closing the source right after Open does not stop the wave from reading the 2 data bytes.
    other.Close();
    EXPECT_EQ(o.wave.pcmLength, 2u);
    ASSERT_TRUE(o.wave.BeginDecode());
    EXPECT_EQ(o.ReadAll(), riff::Ramp(2));
}

TEST(DWaveWave, ACompressedWaveThatCannotBeConvertedFailsWithTheMessage)
{
    WAVEFORMATEX unknown = kStereo16;
    unknown.wFormatTag = 0x1234;
    WAVEFORMATEX alaw = dsound::PcmFormat(1, 8000, 8);
    alaw.wFormatTag = 6;
    alaw.cbSize = 40;
    struct Case {
        const char* what;
        Bytes file;
        const char* log;
    };
    // An unknown tag fails with the ACM message. A cbSize of 40 in a 20-byte fmt leaves 2 extra
    // bytes, and that fails without any log.
    const Case cases[] = {
        {"unknown tag", riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(unknown, 18)), riff::Chunk("data", riff::Ramp(8))}),
         "[DWave] Can't init ACM to 'music/x.wav'\r\n"},
        {"extra size beyond the chunk",
         riff::Riff("WAVE", {riff::Chunk("fmt ", riff::Format(alaw, 20)), riff::Chunk("data", riff::Ramp(8))}), ""},
    };
    for (const Case& c : cases) {
        DebugCapture log;
        OpenedWave o(c.file, "music/x.wav");
        EXPECT_FALSE(o.ok) << c.what;
        EXPECT_EQ(log.Text(), c.log) << c.what;
    }
}

} // namespace
