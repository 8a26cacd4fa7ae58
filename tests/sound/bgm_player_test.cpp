/*
 * Tests the music and sound player against Ogg Vorbis files encoded in memory from a test signal.
 * SetUp registers a MemoryPack as an override before it registers the current pack, then stores
 * files under "/music/<name>.ogg". TearDown shuts the pack system down before the stream fixture,
 * which supplies the manager, the watch over stream events and the pumping. The tests check how an
 * intro and a loop part chain, how three sound slots fill and cut off, volumes and fades, how
 * names are converted and bounded, warnings for damaged files, and what stop, stopAll and
 * destruction end.
 */
#include "sound/bgm_player.h"

#include "tests/base/memory_pack.h"
#include "tests/base/test_clock.h"
#include "base/pack/lfm.h"
#include "base/text/convert.h"
#include "debug_capture.h"
#include "mp3_fixtures.h"
#include "sound/dsnd_volume.h"
#include "stream_test_support.h"
#include "tools/ogg/ogg_vorbis_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

// The music player over Ogg Vorbis files of an in-memory pack, on the
// headless device pumped by hand.
namespace {

using dbtl::DsndStream;
using dbtl::kInfinite;
using stream_test::StreamFixture;
using stream_test::StreamWatch;

// Encodes one stereo link of the test signal at 22,050 Hz. A failed write shows the encoder's
// error text and returns whatever bytes were produced.
std::string Ogg(double seconds)
{
    tools::OggVorbisLink link;
    link.rate = 22050;
    link.samples = mp3_test::TestSignal(22050, 2, seconds);
    std::string file;
    std::string error;
    EXPECT_TRUE(tools::WriteOggVorbis({link}, file, error)) << error;
    return file;
}

// Under a second: it ends one second after it starts.
const std::string& ShortOgg()
{
    // The file is static, so each file is encoded once and shared by every test. At 0.4 seconds it
    // ends within one pumped second.
    static const std::string file = Ogg(0.4);
    return file;
}

const std::string& LoopOgg()
{
    static const std::string file = Ogg(0.5);
    return file;
}

constexpr char16_t kDirectory[] = u"/music";

class BgmPlayerTest : public StreamFixture {
protected:
    void SetUp() override
    {
        StreamFixture::SetUp();
        // The raw MemoryPack pointer is kept so tests can add files after the override has been
        // handed to the pack system.
        dbtl::rcptr<LFmOverride> override;
        override.Create<MemoryPack>();
        pack = static_cast<MemoryPack*>(override.Get());
        lfmRegistOverride(override);
        lfmCurrentPack = lfmRegistPack("");
        Put(u"short", ShortOgg());
        Put(u"loop", LoopOgg());
    }
    void TearDown() override
    {
        lfmTerm();
        lfmCurrentPack = 0;
        StreamFixture::TearDown();
    }

    void Put(const std::u16string& name, const std::string& file)
    {
        // Pack keys are byte strings, so the path is converted from UTF-16 to Shift-JIS before
        // storing.
        pack->files[text::utf16ToSjis(u"/music/" + name + u".ogg")] = file;
    }

    int32_t Volume(const DsndStream& stream)
    {
        // Starts at 1, a value the tests never expect, so a read that fails to set the volume
        // cannot pass.
        int32_t volume = 1;
        EXPECT_EQ(stream.GetBuffer()->GetVolume(&volume), DS_OK);
        return volume;
    }

    MemoryPack* pack = nullptr;
    // One volume per sound type. The tests change entries after the player is built and expect the
    // next play to use them.
    float volumes[BgmPlayer::kTypeCount] = {1.0f, 1.0f, 1.0f};
};

TEST_F(BgmPlayerTest, MusicIsAnIntroPlayedOnceAndALoopPart)
{
    struct Case {
        const char* what;
        const char16_t* intro;
        const char16_t* loopPart;
        bool loop;
        bool endsByItself;
    };
    // The intro plays once, then the loop part follows. A missing loop part, or loop set to false,
    // lets the music end on its own; an intro given as null or empty is skipped.
    const Case cases[] = {
        {"intro only, the loop part missing", u"short", u"missing", true, true},
        {"loop part only, looping", nullptr, u"loop", true, false},
        {"loop part only, once", u"", u"loop", false, true},
        {"intro and looping part", u"short", u"loop", true, false},
    };
    for (const Case& c : cases) {
        BgmPlayer player(manager, volumes, false);
        player.play(kDirectory, c.intro, c.loopPart, c.loop);
        const dbtl::rcptr<DsndStream> music = player.getMusic();
        ASSERT_TRUE(music) << c.what;
        const int ends = watch.Ends(*music);
        watch.AwaitRefills(*music, 1);
        // A file under a second has ended by the time one second has been pumped.
        Pump(kSecond);
        if (c.endsByItself) {
            watch.AwaitEnds(*music, ends + 1);
            EXPECT_EQ(music->GetFlags(), 0u) << c.what;
            continue;
        }
        watch.AwaitRefills(*music, 2);
        // Music that loops must still be running after two more seconds of pumping with refills.
        PumpSecond(*music, 3);
        PumpSecond(*music, 4);
        EXPECT_EQ(music->GetFlags(), DsndStream::kRunning) << c.what;
    }
}

TEST_F(BgmPlayerTest, MutedMusicBuildsItsPlaylistWithoutAStream)
{
    // A muted player builds the playlist but makes no stream. stop must drop the playlist too.
    BgmPlayer player(manager, volumes, true);
    player.play(kDirectory, u"short", u"loop", true);
    EXPECT_FALSE(player.getMusic());
    ASSERT_TRUE(player.getPlaylist());
    EXPECT_NE(player.getPlaylist()->_GetFirst(), nullptr);
    player.stop();
    EXPECT_FALSE(player.getPlaylist());
}

// Each play makes a new playlist, after the old music has stopped, at the
// music volume of the moment.
TEST_F(BgmPlayerTest, EachPlayStopsTheMusicBeforeItStartsAnother)
{
    BgmPlayer player(manager, volumes, false);
    player.play(kDirectory, nullptr, u"loop", true);
    const DsndStream* first = player.getMusic().Get();
    ASSERT_TRUE(first);
    const int ends = watch.Ends(first);
    watch.AwaitRefills(*first, 1);
    const dbtl::rcptr<dbtl::DsndList> firstList = player.getPlaylist();

    // Changed before the second play, 0.5 must reach the new stream as -500.
    volumes[0] = 0.5f;
    player.play(kDirectory, u"short", nullptr, false);
    EXPECT_EQ(watch.Ends(first), ends + 1);
    ASSERT_TRUE(player.getMusic());
    EXPECT_EQ(Volume(*player.getMusic()), -500);
    EXPECT_NE(player.getPlaylist(), firstList);

    const DsndStream* second = player.getMusic().Get();
    const int secondEnds = watch.Ends(second);
    // If both names are missing, the old music still stops, no stream is made, and the playlist is
    // left empty.
    player.play(kDirectory, u"missing", u"missing", true);
    EXPECT_EQ(watch.Ends(second), secondEnds + 1);
    EXPECT_FALSE(player.getMusic());
    ASSERT_TRUE(player.getPlaylist());
    EXPECT_EQ(player.getPlaylist()->_GetFirst(), nullptr);
}

TEST_F(BgmPlayerTest, AFourthSoundCutsOffTheFirst)
{
    for (bool fourthExists : {true, false}) {
        BgmPlayer player(manager, volumes, false);
        // Sounds of type 1 at 0.25 come out at -1000. Type 2 stays at 1.0, which gives 0.
        volumes[1] = 0.25f;
        for (int i = 0; i < 3; ++i)
            player.playSound(1, kDirectory, u"loop");
        const DsndStream* slots[3];
        for (uint32_t i = 0; i < 3; ++i) {
            slots[i] = player.getSound(i).Get();
            ASSERT_TRUE(slots[i]);
            EXPECT_EQ(Volume(*slots[i]), -1000);
        }
        const int ends = watch.Ends(slots[0]);
        // A type outside the table plays and drops nothing.
        player.playSound(3, kDirectory, u"loop");
        EXPECT_EQ(watch.Ends(slots[0]), ends);

        // A fourth sound ends slot 0 and moves slots 1 and 2 down. The new sound takes slot 2, or
        // leaves it empty when its file is missing.
        player.playSound(2, kDirectory, fourthExists ? u"short" : u"missing");
        EXPECT_EQ(watch.Ends(slots[0]), ends + 1);
        EXPECT_EQ(player.getSound(0).Get(), slots[1]);
        EXPECT_EQ(player.getSound(1).Get(), slots[2]);
        EXPECT_EQ(static_cast<bool>(player.getSound(2)), fourthExists);
        if (fourthExists) {
            EXPECT_EQ(Volume(*player.getSound(2)), 0);
        }
    }
}

TEST_F(BgmPlayerTest, EndedSoundsAreReclaimedAndTheNextTakesSlotZero)
{
    BgmPlayer player(manager, volumes, false);
    player.playSound(0, kDirectory, u"short");
    player.playSound(0, kDirectory, u"short");
    const dbtl::rcptr<DsndStream> a = player.getSound(0);
    const dbtl::rcptr<DsndStream> b = player.getSound(1);
    ASSERT_TRUE(a && b);
    watch.AwaitRefills(*a, 1);
    watch.AwaitRefills(*b, 1);
    Pump(kSecond);
    watch.AwaitEnds(*a, 1);
    watch.AwaitEnds(*b, 1);

    // Once both short sounds have ended, the next sound reclaims their slots, takes slot 0, and
    // leaves slots 1 and 2 empty.
    player.playSound(0, kDirectory, u"loop");
    ASSERT_TRUE(player.getSound(0));
    EXPECT_NE(player.getSound(0), a);
    EXPECT_NE(player.getSound(0), b);
    EXPECT_EQ(player.getSound(0)->GetFlags(), DsndStream::kRunning);
    EXPECT_FALSE(player.getSound(1));
    EXPECT_FALSE(player.getSound(2));
}

TEST_F(BgmPlayerTest, FadeOutOfANegativeLengthSilencesAtOnceAndSetVolumeBringsItBack)
{
    TestClock clock(500);
    BgmPlayer player(manager, volumes, false);
    player.play(kDirectory, nullptr, u"loop", true);
    const dbtl::rcptr<DsndStream> music = player.getMusic();
    ASSERT_TRUE(music);
    watch.AwaitRefills(*music, 1);
    const size_t before = watch.Waits(*music).size();
    // The expected waits are: one before the clock moves, one carrying -10000 after it moves, and
    // one carrying -500 after setVolume(0.5), the same figure 0.5 gives at play.
    player.fadeOut(-5);
    watch.AwaitWaits(*music, before + 1);
    clock.Advance(1);
    watch.AwaitWaits(*music, before + 2);
    player.setVolume(0.5f);
    watch.AwaitWaits(*music, before + 3);
    const std::vector<StreamWatch::Wait> waits = watch.Waits(*music);
    EXPECT_EQ(std::vector<StreamWatch::Wait>(waits.begin() + before, waits.end()),
              (std::vector<StreamWatch::Wait>{{1, 1, 0}, {kInfinite, 1, -10000}, {kInfinite, 1, -500}}));
}

// Names resolve to "<directory>/<name>.ogg" within 128 wide units and 128
// bytes of code page 932; one that does not fit, or has a character the
// code page lacks, is missing even when the pack holds what it would become.
TEST_F(BgmPlayerTest, NamesThatDoNotFitTheBuffersOrTheCodePageAreMissing)
{
    const std::u16string kanji = u"\u66F2";
    struct Case {
        std::u16string name;
        std::string stored; // empty: stored under the name itself
        bool plays;
    };
    // "/music/" (7 units) + 116 + ".ogg" (4) makes 127 units and plays; 117 makes 128 and does
    // not. Each kanji takes two bytes, so 58 of them give 7 + 116 + 4 = 127 bytes, and 59 give
    // 129. é has no code-page form; a file is stored under the substituted name, but the music
    // must still be missing.
    const Case cases[] = {
        {kanji, "", true},
        {u"\u00E9", "/music/?.ogg", false},
        {std::u16string(116, u'a'), "", true},
        {std::u16string(117, u'a'), "", false},
        {[&] { std::u16string s; for (int i = 0; i < 58; ++i) s += kanji; return s; }(), "", true},
        {[&] { std::u16string s; for (int i = 0; i < 59; ++i) s += kanji; return s; }(), "", false},
    };
    for (const Case& c : cases) {
        if (c.stored.empty())
            Put(c.name, ShortOgg());
        else
            pack->files[c.stored] = ShortOgg();
        BgmPlayer player(manager, volumes, false);
        player.play(kDirectory, c.name.c_str(), nullptr, false);
        EXPECT_EQ(static_cast<bool>(player.getMusic()), c.plays) << c.name.size() << " units";
    }
}

// A music file that is not whole still plays what can be read of it, but the
// log names it in a warning, as it names a damaged wave or group.
TEST_F(BgmPlayerTest, DamagedMusicIsNamedInAWarning)
{
    const std::string whole = Ogg(1.0);
    // The bad inputs are 35 KiB of seeded random bytes, two truncations, and one byte flipped with
    // 0x10 at the middle of a whole file.
    std::string noise(35 << 10, '\0');
    std::mt19937 random(67);
    for (char& c : noise)
        c = static_cast<char>(random());
    std::string flipped = whole;
    flipped[flipped.size() / 2] ^= 0x10;
    struct Case {
        const char* what;
        std::string file;
        bool warned;
    };
    const Case cases[] = {
        {"whole", whole, false},
        {"random bytes", noise, true},
        {"cut in the middle", whole.substr(0, whole.size() / 2), true},
        {"cut by one byte", whole.substr(0, whole.size() - 1), true},
        {"a byte changed", flipped, true},
    };
    for (const Case& c : cases) {
        Put(u"damaged", c.file);
        DebugCapture capture;
        // The player is muted, so only the playlist is built; opening the file is what writes the
        // warning.
        BgmPlayer player(manager, volumes, true);
        player.play(kDirectory, nullptr, u"damaged", false);
        const std::string log = capture.Text();
        if (c.warned) {
            EXPECT_NE(log.find("[Warn] ["), std::string::npos) << c.what;
            // The warning must quote the full path, ending the line with CRLF.
            EXPECT_NE(log.find(" \"/music/damaged.ogg\"\r\n"), std::string::npos) << c.what << ": " << log;
        } else {
            EXPECT_EQ(log, "") << c.what;
        }
    }
}

TEST_F(BgmPlayerTest, StopLeavesTheSoundsAndStopAllOrDestructionEndsEverything)
{
    std::vector<const DsndStream*> streams;
    {
        BgmPlayer player(manager, volumes, false);
        player.play(kDirectory, nullptr, u"loop", true);
        player.playSound(0, kDirectory, u"loop");
        const DsndStream* music = player.getMusic().Get();
        const DsndStream* sound = player.getSound(0).Get();
        ASSERT_TRUE(music && sound);
        // stop ends only the music and the playlist. The sound in slot 0 keeps running until
        // stopAll.
        player.stop();
        EXPECT_FALSE(player.getMusic());
        EXPECT_FALSE(player.getPlaylist());
        EXPECT_EQ(watch.Ends(music), 1);
        EXPECT_EQ(player.getSound(0)->GetFlags(), DsndStream::kRunning);
        player.stopAll();
        EXPECT_FALSE(player.getSound(0));
        EXPECT_EQ(watch.Ends(sound), 1);

        player.play(kDirectory, nullptr, u"loop", true);
        player.playSound(2, kDirectory, u"loop");
        player.playSound(2, kDirectory, u"loop");
        // Raw pointers are kept because the watch counts ends by stream. After the player is
        // destroyed, each must have ended at least once.
        streams = {player.getMusic().Get(), player.getSound(0).Get(), player.getSound(1).Get()};
    }
    for (const DsndStream* s : streams)
        EXPECT_GE(watch.Ends(s), 1);
}

} // namespace
