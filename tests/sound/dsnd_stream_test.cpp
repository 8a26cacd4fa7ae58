/*
 * Tests DsndList and DsndStream. DsndList keeps parts of one PCM format and steps through them by
 * loop count with Rewind, _Next and _Advance. DsndStream is made by the manager from a list; once
 * played, its worker refills a device buffer and follows Play, Stop, SetVolume and FadeOut until
 * the list runs out. Flags read kRunning while a worker is alive and also kFading during a fade.
 * `watch` records each stream's refills, waits and ends, which the tests await before checking.
 */
#include "sound/dsnd_list.h"
#include "sound/dsnd_manager.h"
#include "sound/dsnd_stream.h"
#include "sound/dsnd_volume.h"

#include "tests/base/test_clock.h"
#include "debug_capture.h"
#include "stream_test_support.h"

#include <gtest/gtest.h>

// Streams on the headless device, pumped by hand; each wake-up of a worker
// is awaited through the observer seam, and fades run on a test clock.
namespace {

using dbtl::DsndList;
using dbtl::DsndStream;
using dbtl::kInfinite;
using stream_test::Concat;
using stream_test::Frames;
using stream_test::OpenBytes;
using stream_test::Playlist;
using stream_test::Samples;
using stream_test::Silence;
using stream_test::StreamFixture;
using stream_test::StreamWatch;
using stream_test::Wave;
using Wait = StreamWatch::Wait;

// A refused part is logged as a warning naming its file: the music goes on
// without it.
TEST(DsndList, AddRefusesAnotherFormatAndWhatIsNoSound)
{
    // Later parts are checked against this first part's format. The refused cases show it to be
    // 22050 Hz, stereo, 16-bit.
    const std::string first = Wave(Frames(100, 1));
    dbtl::rcptr<DsndList> list = Playlist({{first, 0}});
    struct Case {
        const char* what;
        std::string file;
        bool added;
        const char* warning;
    };
    // Only the format header matters for these parts, so 400 zero bytes are enough.
    const uint8_t pcm[400] = {};
    const Case cases[] = {
        {"the same format, another length", Wave(Frames(300, 5)), true, ""},
        {"44100 Hz", Wave(dsound::PcmFormat(2, 44100, 16), pcm, sizeof pcm), false,
            "[Warn] [DsndList] Can't follow a part of another format with \"sound.wav\"\r\n"},
        {"mono", Wave(dsound::PcmFormat(1, 22050, 16), pcm, sizeof pcm), false,
            "[Warn] [DsndList] Can't follow a part of another format with \"sound.wav\"\r\n"},
        {"8-bit", Wave(dsound::PcmFormat(2, 22050, 8), pcm, sizeof pcm), false,
            "[Warn] [DsndList] Can't follow a part of another format with \"sound.wav\"\r\n"},
        {"no sound", "RIFF....WAVEjunk", false, "[Warn] [DsndList] Can't read wave data \"sound.wav\"\r\n"},
    };
    for (const Case& c : cases) {
        DebugCapture log;
        dbtl::DData file;
        ASSERT_TRUE(OpenBytes(file, c.file));
        // Add returns whether the part joined the list. A refused part logs a warning with the
        // name OpenBytes gives, "sound.wav".
        EXPECT_EQ(list->Add(file, 0), c.added) << c.what;
        EXPECT_EQ(log.Text(), c.warning) << c.what;
    }
    // Two entries: the first and the one of the same format.
    list->Rewind();
    EXPECT_EQ(list->_GetCurrent(), list->_GetFirst());
    EXPECT_TRUE(list->_Next());
    // 300 frames × 4 bytes (stereo, 16-bit) = 1200, so the second entry is the part of the same
    // format.
    EXPECT_EQ(list->_GetCurrent()->wave.pcmLength, 1200u);
    EXPECT_FALSE(list->_Next());
    // Past the last entry, _Next gives false and there is no current entry.
    EXPECT_EQ(list->_GetCurrent(), nullptr);
}

TEST(DsndList, NextRepeatsAnEntryByItsLoopCountWhichRewindKeeps)
{
    const std::string sound = Wave(Frames(10, 1));
    // The first entry repeats once; -1 repeats the second entry without end.
    dbtl::rcptr<DsndList> list = Playlist({{sound, 1}, {sound, -1}});
    EXPECT_FALSE(list->_Next()) << "never rewound";
    list->Rewind();
    DsndList::_DATA* first = list->_GetCurrent();
    EXPECT_TRUE(list->_Next());
    EXPECT_EQ(list->_GetCurrent(), first);
    // Replaying the first entry used its one repeat, leaving 0.
    EXPECT_EQ(first->loopCount, 0);
    EXPECT_TRUE(list->_Next());
    DsndList::_DATA* second = list->_GetCurrent();
    EXPECT_NE(second, first);
    // The endlessly looping entry stays current however often _Next is called.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(list->_Next());
    EXPECT_EQ(list->_GetCurrent(), second);
    EXPECT_EQ(second->loopCount, -1);
    // _Advance gives false here, where the looping entry is the last one.
    EXPECT_FALSE(list->_Advance());

    list->Rewind();
    EXPECT_EQ(list->_GetCurrent(), first);
    EXPECT_TRUE(list->_Next());
    // The first entry's count is still 0 after Rewind, so a single _Next moves straight to the
    // second entry.
    EXPECT_EQ(list->_GetCurrent(), second) << "the count used up stays used up";
}

using DsndStreamTest = StreamFixture;

TEST_F(DsndStreamTest, StreamsAreMadeOnlyForPlayablePlaylistsOnADevice)
{
    // Refused in turn: a null list, a list with no entries, three channels, a file that is no
    // sound, a refused buffer and a manager without a device.
    EXPECT_FALSE(manager.CreateStream({}));
    dbtl::rcptr<DsndList> empty;
    empty.Create();
    EXPECT_FALSE(manager.CreateStream(empty));
    const int16_t threeChannels[30] = {};
    WAVEFORMATEX format = dsound::PcmFormat(3, 22050, 16);
    EXPECT_FALSE(manager.CreateStream(Playlist({{Wave(format, threeChannels, sizeof threeChannels), 0}})));
    dbtl::DData junk;
    ASSERT_TRUE(OpenBytes(junk, "not a sound at all"));
    EXPECT_FALSE(manager.CreateStreamFromFile(junk));

    driver->SetFaults(dsound::kFaultCreateBuffer);
    EXPECT_FALSE(manager.CreateStream(Playlist({{Wave(Frames(10, 1)), 0}})));
    driver->SetFaults(0);

    dbtl::DsndManager withoutDevice;
    EXPECT_FALSE(withoutDevice.CreateStream(Playlist({{Wave(Frames(10, 1)), 0}})));

    dbtl::rcptr<DsndStream> stream = manager.CreateStream(Playlist({{Wave(Frames(10, 1)), 0}}));
    ASSERT_TRUE(stream);
    // A second Create on a made stream fails; flags stay 0 until Play.
    EXPECT_FALSE(stream->Create(Playlist({{Wave(Frames(10, 1)), 0}}), &manager)) << "already created";
    EXPECT_EQ(stream->GetFlags(), 0u);
}

// The last sound is heard in full: the worker ends when the play cursor
// reaches the second half, one second after Play. Stop then returns at once,
// and Play starts over at the first entry.
TEST_F(DsndStreamTest, ASoundUnderASecondEndsOneSecondAfterPlayAndPlaysAgainFromTheStart)
{
    // 6615 + 4410 frames make a sound shorter than the one-second buffer half, so silence fills
    // the rest of that second.
    const Samples first = Frames(6615, 1);
    const Samples second = Frames(4410, 8000);
    dbtl::rcptr<DsndStream> stream = manager.CreateStream(Playlist({{Wave(first), 0}, {Wave(second), 0}}));
    ASSERT_TRUE(stream);
    for (int round = 1; round <= 2; ++round) {
        stream->Play(1.0f);
        watch.AwaitRefills(*stream, 1);
        EXPECT_EQ(stream->GetFlags(), DsndStream::kRunning);
        Samples heard = Pump(kSecond - 1);
        // One sample short of a second, the worker still runs.
        EXPECT_NE(stream->GetFlags(), 0u) << "the second half has not begun";
        const Samples last = Pump(1);
        heard.insert(heard.end(), last.begin(), last.end());
        watch.AwaitEnds(*stream, round);
        EXPECT_EQ(stream->GetFlags(), 0u);
        EXPECT_EQ(heard, Concat({first, second, Silence(kSecond - 6615 - 4410)})) << "round " << round;
        // After the end the buffer is stopped, so pumping gives only silence.
        EXPECT_EQ(Pump(8), Silence(8)) << "the buffer has stopped";
        // The second round checks that Play starts again from the first entry.
        stream->Stop();
    }
}

TEST_F(DsndStreamTest, AnIntroAndALoopingPartPlayWithoutAGap)
{
    const Samples intro = Frames(6615, 1);
    const Samples loop = Frames(15435, 10000);
    dbtl::rcptr<DsndStream> stream = manager.CreateStream(Playlist({{Wave(intro), 0}, {Wave(loop), -1}}));
    ASSERT_TRUE(stream);
    stream->Play(1.0f);
    watch.AwaitRefills(*stream, 1);
    Samples heard;
    for (uint32_t second = 0; second < 4; ++second) {
        // Before pumping each second, PumpSecond waits for refill number second + 2; the first
        // refill was awaited above.
        const Samples part = PumpSecond(*stream, second + 2);
        heard.insert(heard.end(), part.begin(), part.end());
    }
    Samples expected = intro;
    // Expected: the intro once, then the looping part repeated with no gap, cut to the length
    // heard.
    while (expected.size() < heard.size())
        expected.insert(expected.end(), loop.begin(), loop.end());
    expected.resize(heard.size());
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(stream->GetFlags(), DsndStream::kRunning);
    stream->Stop();
    EXPECT_EQ(stream->GetFlags(), 0u);
    // Stop ends the worker exactly once.
    EXPECT_EQ(watch.Ends(*stream), 1);
}

TEST_F(DsndStreamTest, EightBitSilenceIsTheMiddleValue)
{
    const std::vector<uint8_t> pcm(5512, 0xC0);
    dbtl::rcptr<DsndStream> stream =
        manager.CreateStream(Playlist({{Wave(dsound::PcmFormat(1, 22050, 8), pcm.data(), pcm.size()), 0}}));
    ASSERT_TRUE(stream);
    stream->Play(1.0f);
    watch.AwaitRefills(*stream, 1);
    const Samples heard = Pump(kSecond);
    watch.AwaitEnds(*stream, 1);
    // 0xC0 is a quarter of full scale above the middle; 0x00 would be full
    // scale below it.
    EXPECT_EQ(heard, Concat({Samples(2 * pcm.size(), 16384), Silence(kSecond - pcm.size())}));
}

// Steps come 50 ms apart from the fade's start; the one that leaves no
// further step before the end is followed at once by silence. The test clock
// starts just before its 32-bit wrap, which the fade crosses.
TEST_F(DsndStreamTest, FadeOutStepsEveryFiftyMillisecondsAndEndsInSilence)
{
    // The clock starts 70 ms before its 32-bit wrap, so the 120 ms fade crosses the wrap.
    TestClock clock(0xFFFFFFFFu - 70);
    dbtl::rcptr<DsndStream> stream = manager.CreateStream(Playlist({{Wave(Frames(22050, 1)), -1}}));
    ASSERT_TRUE(stream);
    stream->Play(1.0f);
    watch.AwaitRefills(*stream, 1);
    size_t before = watch.Waits(*stream).size();
    stream->FadeOut(120);
    watch.AwaitWaits(*stream, before + 1);
    clock.Advance(50);
    watch.AwaitWaits(*stream, before + 2);
    clock.Advance(50);
    // The second advance brings two more waits: the last step and the silence that follows it.
    watch.AwaitWaits(*stream, before + 4);
    std::vector<Wait> waits = watch.Waits(*stream);
    // Each Wait holds the timeout and the volume set at that wake-up. At 50 ms the volume is 1 −
    // 50/120 ≈ 0.58, and at 100 ms it is 1 − 100/120 ≈ 0.17. The next step, at 150 ms, would fall
    // after the 120 ms end, so that step's timeout is 0 and -10000 follows. Volumes during the
    // fade use the 0.005 curve.
    const std::vector<Wait> fade = {
        {50, 1, 0},
        {50, 1, DsndVolumeToDb(1.0f * 1.0f * (1.0f - 50.0f / 120.0f), 0.005f)},
        {0, 1, DsndVolumeToDb(1.0f * 1.0f * (1.0f - 100.0f / 120.0f), 0.005f)},
        {kInfinite, 1, -10000},
    };
    EXPECT_EQ(std::vector<Wait>(waits.begin() + before, waits.end()), fade);
    EXPECT_EQ(stream->GetFlags(), DsndStream::kRunning) << "it plays on, silently";

    stream->Stop();
    stream->Play(1.0f);
    watch.AwaitRefills(*stream, 1);
    before = watch.Waits(*stream).size();
    // A zero-length fade goes straight to a 0 timeout and then silence.
    stream->FadeOut(0);
    watch.AwaitWaits(*stream, before + 2);
    waits = watch.Waits(*stream);
    EXPECT_EQ(std::vector<Wait>(waits.begin() + before, waits.end()),
              (std::vector<Wait>{{0, 1, 0}, {kInfinite, 1, -10000}}));
}

TEST_F(DsndStreamTest, AFadeStartsFromTheVolumeInEffectAndSetVolumeAbandonsIt)
{
    TestClock clock(1000);
    dbtl::rcptr<DsndStream> stream = manager.CreateStream(Playlist({{Wave(Frames(22050, 1)), -1}}));
    ASSERT_TRUE(stream);
    stream->Play(0.8f);
    watch.AwaitRefills(*stream, 1);
    size_t before = watch.Waits(*stream).size();
    // Play's 0.8 and SetVolume's 0.5 combine to 0.4; the fade starts from that value.
    stream->SetVolume(0.5f);
    stream->FadeOut(120);
    // A second fade while one runs returns at once and changes nothing.
    stream->FadeOut(40);
    EXPECT_EQ(stream->GetFlags(), DsndStream::kRunning | DsndStream::kFading);
    clock.Advance(50);
    watch.AwaitWaits(*stream, before + 3);
    // SetVolume during a fade ends it: kFading clears and the set volume returns without the
    // fade's curve.
    stream->SetVolume(0.5f);
    EXPECT_EQ(stream->GetFlags(), DsndStream::kRunning);
    watch.AwaitWaits(*stream, before + 4);
    const int32_t set = DsndVolumeToDb(0.5f * 0.8f, 0);
    // The first wait follows SetVolume; the fade's first wait still reads `set`, which shows the
    // fade starts from the volume in effect.
    const std::vector<Wait> expected = {
        {kInfinite, 1, set},
        {50, 1, set},
        {50, 1, DsndVolumeToDb(0.5f * 0.8f * (1.0f - 50.0f / 120.0f), 0.005f)},
        {kInfinite, 1, set},
    };
    const std::vector<Wait> waits = watch.Waits(*stream);
    EXPECT_EQ(std::vector<Wait>(waits.begin() + before, waits.end()), expected);
}

TEST_F(DsndStreamTest, ALostBufferGetsOneRestore)
{
    const Samples sound = Frames(22050, 1);
    struct Case {
        const char* what;
        bool beforePlay;
        bool restorable;
        bool plays;
    };
    const Case cases[] = {
        {"lost before Play, restored", true, true, true},
        {"lost before Play, not restorable", true, false, false},
        {"lost while playing, not restorable", false, false, false},
    };
    for (const Case& c : cases) {
        dbtl::rcptr<DsndStream> stream = manager.CreateStream(Playlist({{Wave(sound), -1}}));
        ASSERT_TRUE(stream);
        // An earlier case's stream may have had the same address.
        const int ends = watch.Ends(*stream);
        if (c.beforePlay)
            driver->Output()->LoseBuffers(c.restorable);
        stream->Play(1.0f);
        if (!c.beforePlay) {
            watch.AwaitRefills(*stream, 1);
            driver->Output()->LoseBuffers(c.restorable);
            // Pumping lets the worker meet the lost buffer at its next refill.
            Pump(kSecond);
        }
        if (c.plays) {
            watch.AwaitRefills(*stream, 1);
            // After one restore the whole sound is heard.
            EXPECT_EQ(PumpSecond(*stream, 2), sound) << c.what;
            stream->Stop();
        } else {
            // A buffer that cannot be restored ends the worker.
            watch.AwaitEnds(*stream, ends + 1);
            EXPECT_EQ(stream->GetFlags(), 0u) << c.what;
        }
    }
}

TEST_F(DsndStreamTest, ReleasingTheManagerEndsEveryWorkerBeforeTheDeviceGoes)
{
    dbtl::rcptr<DsndStream> a = manager.CreateStream(Playlist({{Wave(Frames(22050, 1)), -1}}));
    dbtl::rcptr<DsndStream> b = manager.CreateStream(Playlist({{Wave(Frames(100, 7)), 0}}));
    ASSERT_TRUE(a && b);
    a->Play(1.0f);
    b->Play(0.5f);
    watch.AwaitRefills(*a, 1);
    watch.AwaitRefills(*b, 1);
    // Release stops both workers, each once, before the device is closed.
    ASSERT_TRUE(manager.Release());
    EXPECT_EQ(driver->Output(), nullptr);
    for (DsndStream* s : {a.Get(), b.Get()}) {
        EXPECT_EQ(watch.Ends(*s), 1);
        EXPECT_EQ(s->GetFlags(), 0u);
        EXPECT_EQ(s->GetBuffer(), nullptr);
        // An empty shell: every command does nothing.
        s->Play(1.0f);
        s->SetVolume(0.5f);
        s->FadeOut(10);
        s->Stop();
        EXPECT_EQ(s->GetFlags(), 0u);
        EXPECT_FALSE(s->Release());
    }
}

// An ended worker's last acknowledgement must not release the next Play
// before its worker runs, or a Stop right after it would find nothing to
// stop.
TEST_F(DsndStreamTest, PlayAfterANaturalEndThenStopAtOnceStopsTheNewWorker)
{
    dbtl::rcptr<DsndStream> stream = manager.CreateStream(Playlist({{Wave(Frames(100, 1)), 0}}));
    ASSERT_TRUE(stream);
    stream->Play(1.0f);
    watch.AwaitRefills(*stream, 1);
    Pump(kSecond);
    watch.AwaitEnds(*stream, 1);
    // Play right after a natural end, then Stop at once, must stop the new worker, so two ends are
    // counted.
    stream->Play(1.0f);
    stream->Stop();
    EXPECT_EQ(stream->GetFlags(), 0u);
    EXPECT_EQ(watch.Ends(*stream), 2);
}

TEST_F(DsndStreamTest, AnEmptyLoopingEntryCountsAsEnded)
{
    const Samples after = Frames(4410, 3);
    const std::string empty = Wave(dsound::PcmFormat(2, 22050, 16), nullptr, 0);
    dbtl::rcptr<DsndStream> stream = manager.CreateStream(Playlist({{empty, -1}, {Wave(after), 0}}));
    ASSERT_TRUE(stream);
    stream->Play(1.0f);
    watch.AwaitRefills(*stream, 1);
    // The looping entry has no bytes, so it is passed over and only the part after it is heard.
    EXPECT_EQ(Pump(kSecond), Concat({after, Silence(kSecond - 4410)}));
    watch.AwaitEnds(*stream, 1);

    dbtl::rcptr<DsndStream> alone = manager.CreateStream(Playlist({{empty, -1}}));
    ASSERT_TRUE(alone);
    alone->Play(1.0f);
    // A list holding only the empty looping entry still stops cleanly.
    alone->Stop();
    EXPECT_EQ(alone->GetFlags(), 0u);
}

} // namespace
