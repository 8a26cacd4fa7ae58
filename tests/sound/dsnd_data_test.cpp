/*
 * Tests the manager's list of decoded sounds through the voices it hands out. Each voice is
 * requested by name from an in-memory file. A name already loaded, even with different letter
 * case, reuses the decoded sound. A sound stays listed while any voice still holds it. Failed
 * loads are logged and leave the list unchanged, and releasing the manager turns every held voice
 * into an empty shell.
 */
#include "debug_capture.h"
#include "sound/dsnd_data.h"
#include "sound_pack.h"

#include <gtest/gtest.h>

namespace {

using dbtl::DsndBuffer;
using dbtl::DsndData;
using dbtl::rcptr;

class DsndDataTest : public SoundPackTest {
protected:
    // A voice of the sound named `name`, read from `bytes` when it is not
    // loaded yet.
    rcptr<DsndBuffer> Voice(const char* name, const riff::Bytes& bytes)
    {
        dbtl::DData file;
        EXPECT_TRUE(riff::OpenMemory(file, bytes, name));
        // The file is read only when no sound of this name is loaded yet; the first test passes
        // garbage under a matching name and still gets a voice.
        return sound.CreateBuffer(name, file, 0, 0);
    }

    static uint32_t Cursor(const rcptr<DsndBuffer>& voice)
    {
        uint32_t cursor = 0;
        // The cursor counts bytes: the ramp test hears three mono 16-bit samples and expects 3 × 2
        // = 6.
        voice->GetVoice(0)->GetCurrentPosition(&cursor, nullptr);
        return cursor;
    }

    // Every left sample heard from this tone in these tests is 1000.
    const riff::Bytes tone = ToneWave(400, 1000);
    // These bytes are not a readable wave; the warning test expects loading them to fail.
    const riff::Bytes garbage = riff::Bytes(64, 0x55);
};

TEST_F(DsndDataTest, NamesDifferingInCaseShareOneDecodedSound)
{
    const rcptr<DsndBuffer> first = Voice("se/Tone.wav", tone);
    // The second file is never read: its name finds the loaded sound.
    const rcptr<DsndBuffer> second = Voice("SE/tone.WAV", garbage);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Both voices refer to one DsndData, and the list holds a single entry.
    EXPECT_EQ(first->GetData(), second->GetData());
    EXPECT_EQ(sound.GetDataCount(), 1u);
    EXPECT_EQ(first->GetFlags(), 0u);

    second->Play(1.0f);
    EXPECT_EQ(PumpLeft(2), (std::vector<int16_t>{1000, 1000})) << "the duplicate plays the decoded memory";

    // GetBuffer only looks up loaded sounds. It adds a third voice to the tone, while an unknown
    // name gives null instead of loading anything.
    const rcptr<DsndBuffer> third = sound.GetBuffer("se/TONE.wav", 0, 0);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->GetData()->GetVoiceCount(), 3u);
    EXPECT_FALSE(sound.GetBuffer("se/other.wav", 0, 0));
}

TEST_F(DsndDataTest, TheSoundStaysListedUntilItsLastVoiceGoes)
{
    struct Case {
        const char* order;
        bool decodedFirst;
    };
    // Both release orders are run, so it makes no difference whether the voice that decoded the
    // sound or its duplicate outlives the other.
    for (const Case c : {Case{"decoded voice first", true}, Case{"decoded voice last", false}}) {
        SCOPED_TRACE(c.order);
        rcptr<DsndBuffer> decoded = Voice("tone.wav", tone);
        rcptr<DsndBuffer> duplicate = Voice("tone.wav", tone);
        ASSERT_TRUE(decoded && duplicate);
        // References let the same steps release either voice first.
        rcptr<DsndBuffer>& firstGone = c.decodedFirst ? decoded : duplicate;
        rcptr<DsndBuffer>& lastGone = c.decodedFirst ? duplicate : decoded;

        firstGone.Release();
        EXPECT_EQ(sound.GetDataCount(), 1u);
        lastGone->Play(1.0f);
        EXPECT_EQ(PumpLeft(1), (std::vector<int16_t>{1000})) << "the remaining voice keeps the sound memory";

        lastGone.Release();
        EXPECT_EQ(sound.GetDataCount(), 0u);
        EXPECT_FALSE(sound.FindData("tone.wav"));
        // Drain what is left of the playing tone so the next check hears only the new sound.
        PumpLeft(400);

        // The next request reads the file again.
        const rcptr<DsndBuffer> again = Voice("tone.wav", ToneWave(10, 7));
        ASSERT_TRUE(again);
        again->Play(1.0f);
        // Hearing 7 rather than 1000 shows the file was decoded afresh.
        EXPECT_EQ(PumpLeft(1), (std::vector<int16_t>{7}));
        PumpLeft(10);
    }
}

TEST_F(DsndDataTest, PlayingAPlayingVoiceRestartsIt)
{
    std::vector<int16_t> ramp;
    for (int16_t i = 0; i < 200; ++i)
        ramp.push_back(i);
    std::string error;
    const std::string file = tools::Wave16File(1, 22050, ramp, error);
    const rcptr<DsndBuffer> voice = Voice("ramp.wav", riff::Bytes(file.begin(), file.end()));
    ASSERT_TRUE(voice);
    voice->Play(1.0f);
    EXPECT_EQ(PumpLeft(3), (std::vector<int16_t>{0, 1, 2}));
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_EQ(Cursor(voice), 6u);
    voice->Play(1.0f);
    // Playing a voice that is already playing rewinds its cursor to 0 and starts no second sound.
    EXPECT_EQ(Cursor(voice), 0u);
    EXPECT_EQ(PumpLeft(2), (std::vector<int16_t>{0, 1}));
    voice->Stop();
    EXPECT_FALSE(voice->IsPlaying());
}

TEST_F(DsndDataTest, VolumeIsSetInHundredthsOfADecibel)
{
    const rcptr<DsndBuffer> voice = Voice("tone.wav", tone);
    ASSERT_TRUE(voice);
    voice->Play(0.5f);
    int32_t volume = 0;
    ASSERT_EQ(voice->GetVoice(0)->GetVolume(&volume), DS_OK);
    // A volume of 0.5 becomes -500, that is, -5 dB.
    EXPECT_EQ(volume, -500);
}

TEST_F(DsndDataTest, ANameOf300CharsIsKeptAsItsFirst263)
{
    const std::string name(300, 'n');
    const rcptr<DsndBuffer> voice = Voice(name.c_str(), tone);
    ASSERT_TRUE(voice);
    // The stored name keeps its first 263 characters, and lookups compare against that stored
    // name, so the full 300-character name is not found.
    EXPECT_EQ(std::string(voice->GetData()->GetName()), name.substr(0, 263));
    EXPECT_FALSE(sound.FindData(name.c_str()));
    EXPECT_TRUE(sound.FindData(name.substr(0, 263).c_str()));
}

TEST_F(DsndDataTest, AnUnreadableOrHugeSoundIsLoggedAndLeavesTheListAsItWas)
{
    // One byte more than a voice may hold.
    riff::Bytes huge = riff::Riff(
        "WAVE", {riff::Chunk("fmt ", riff::Format(dsound::PcmFormat(1, 22050, 8))),
                 riff::Chunk("data", riff::Bytes(DsndData::kLargestPcm + 1, 0x80))});
    // This sound must stay listed through both failed loads below.
    const rcptr<DsndBuffer> kept = Voice("kept.wav", tone);
    for (const auto& [name, bytes] : {std::pair{"bad.wav", garbage}, std::pair{"huge.wav", huge}}) {
        DebugCapture log;
        EXPECT_FALSE(Voice(name, bytes));
        // Each warning ends in CR LF and names the file that failed.
        EXPECT_EQ(log.Text(), std::string("[Warn] [DsndData] Can't read wave data \"") + name + "\"\r\n");
        EXPECT_EQ(sound.GetDataCount(), 1u);
        EXPECT_TRUE(sound.FindData("kept.wav"));
    }
}

TEST_F(DsndDataTest, ASoundWhoseFirstVoiceIsRefusedLeavesTheListAtOnce)
{
    // The driver refuses to make a buffer, so the decoded sound gets no voice and is dropped at
    // once.
    driver->SetFaults(dsound::kFaultCreateBuffer);
    EXPECT_FALSE(Voice("tone.wav", tone));
    EXPECT_EQ(sound.GetDataCount(), 0u);
}

TEST_F(DsndDataTest, ARefusedDuplicateFallsBackToANewDecodedVoice)
{
    const rcptr<DsndBuffer> first = Voice("tone.wav", tone);
    // Duplication is refused, so the second voice is made from the decoded data again; it still
    // shares the same DsndData.
    driver->SetFaults(dsound::kFaultDuplicate);
    const rcptr<DsndBuffer> second = Voice("tone.wav", tone);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetData(), first->GetData());
    second->Play(1.0f);
    EXPECT_EQ(PumpLeft(1), (std::vector<int16_t>{1000}));
}

TEST_F(DsndDataTest, ReleasingTheManagerLeavesHeldVoicesAsEmptyShells)
{
    rcptr<DsndBuffer> a = Voice("a.wav", tone);
    rcptr<DsndBuffer> b = Voice("a.wav", tone);
    rcptr<DsndBuffer> c = Voice("c.wav", tone);
    const rcptr<DsndData> held = sound.FindData("c.wav");
    a->Play(1.0f);
    ASSERT_TRUE(sound.Release());
    EXPECT_EQ(sound.GetDataCount(), 0u);
    for (const rcptr<DsndBuffer>& voice : {a, b, c}) {
        // After the manager's release, each voice has no data: Play leaves it silent and Release
        // returns false.
        EXPECT_EQ(voice->GetData(), nullptr);
        voice->Play(1.0f);
        EXPECT_FALSE(voice->IsPlaying());
        EXPECT_FALSE(voice->Release());
    }
    EXPECT_EQ(held->GetOwner(), nullptr);
    // The held sound has lost its owner, so it can make no more voices.
    EXPECT_FALSE(held->CreateBuffer(0, 0));
    EXPECT_FALSE(Voice("a.wav", tone)) << "no device";
}

} // namespace
