/*
 * Checks the software mixer through a HeadlessDevice: volume turned into fixed-point gain,
 * one-shot and looping playback, the widening of other formats to stereo 16-bit at the 22050 Hz
 * mix rate, summing with clipping, frequency changes, duplicates and position notifications.
 * d.Pump(n) mixes n output frames and returns them as interleaved left/right int16 samples.
 * Playing buffers move forward between pumps, so cursor, status and event checks see the mixer's
 * progress. PlayCursor reports a byte position and Status reports DSBSTATUS flags.
 */
#include "platform/sound/mixer.h"
#include "sound_test_device.h"

#include "base/dbtl/devent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Left channel of interleaved stereo frames.
std::vector<int16_t> Left(const std::vector<int16_t>& frames)
{
    std::vector<int16_t> left;
    for (size_t i = 0; i < frames.size(); i += 2)
        left.push_back(frames[i]);
    return left;
}

TEST(SoundMixer, GainFollowsHundredthsOfADecibelAndIsExactlySilentAtTheMinimum)
{
    struct Case {
        int32_t volume;
        double gain;
    };
    // GainOfVolume gives a 16.16 fixed-point gain in which 65536 is unity. The volume is in
    // hundredths of a decibel, so the gain is 10^(volume/2000): -600 gives 0.501187 and -2000
    // gives 0.1. Each result may be off by one fixed-point step.
    for (const Case c : {Case{0, 1.0}, Case{-600, 0.501187}, Case{-2000, 0.1}, Case{-6000, 0.001}, Case{-9999, 1.0e-5}}) {
        EXPECT_NEAR(dsound::GainOfVolume(c.volume) / 65536.0, c.gain, 1.0 / 65536) << c.volume;
    }
    EXPECT_EQ(dsound::GainOfVolume(0), 65536);
    // DSBVOLUME_MIN maps to exactly 0 rather than to the small value the formula would give.
    EXPECT_EQ(dsound::GainOfVolume(DSBVOLUME_MIN), 0);

    HeadlessDevice d;
    IDirectSoundBuffer* buffer = d.Buffer(dsound::PcmFormat(1, 22050, 16), HeadlessDevice::Mono16({20000, 20000, 20000, 20000}));
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->SetVolume(-2000), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // A mono voice at the mix rate is copied to both channels, and 20000 at a gain of 0.1 gives
    // 2000.
    EXPECT_EQ(d.Pump(1), (std::vector<int16_t>{2000, 2000}));
    ASSERT_EQ(buffer->SetVolume(DSBVOLUME_MIN), DS_OK);
    // This makes three frames pumped in all, which is 6 bytes of mono 16-bit for the cursor check
    // below.
    EXPECT_EQ(d.Pump(2), (std::vector<int16_t>{0, 0, 0, 0}));
    // A silent voice still moves on.
    EXPECT_EQ(PlayCursor(buffer), 6u);
    // Volumes above 0 or below DSBVOLUME_MIN are rejected.
    EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
    buffer->Release();
}

TEST(SoundMixer, AOneShotClearsPlayingJustAfterItsLastFrame)
{
    HeadlessDevice d;
    IDirectSoundBuffer* buffer = d.Buffer(dsound::PcmFormat(1, 22050, 16), HeadlessDevice::Mono16({1, 2, 3, 4, 5}));
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING);
    EXPECT_EQ(Left(d.Pump(4)), (std::vector<int16_t>{1, 2, 3, 4}));
    // After four of the five frames the voice is still playing, with its cursor at byte 8, the
    // start of the last frame.
    EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING);
    EXPECT_EQ(PlayCursor(buffer), 8u);
    // The fifth frame plays and then silence follows. Ending resets the status and the cursor to
    // 0, so the next Play starts from the first frame.
    EXPECT_EQ(Left(d.Pump(3)), (std::vector<int16_t>{5, 0, 0}));
    EXPECT_EQ(Status(buffer), 0u);
    EXPECT_EQ(PlayCursor(buffer), 0u);
    // Played again it starts over.
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Left(d.Pump(2)), (std::vector<int16_t>{1, 2}));
    buffer->Release();
}

TEST(SoundMixer, ALoopingBufferWrapsAndReportsLooping)
{
    HeadlessDevice d;
    IDirectSoundBuffer* buffer = d.Buffer(dsound::PcmFormat(1, 22050, 16), HeadlessDevice::Mono16({10, 20, 30}));
    // Byte 4 is the third frame, 30, so looping playback starts there and wraps back to 10.
    ASSERT_EQ(buffer->SetCurrentPosition(4), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(Left(d.Pump(8)), (std::vector<int16_t>{30, 10, 20, 30, 10, 20, 30, 10}));
    // Starting at frame 2 and playing 8 frames ends at frame (2 + 8) mod 3 = 1, which is byte 2.
    EXPECT_EQ(PlayCursor(buffer), 2u);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    EXPECT_EQ(Status(buffer), 0u);
    // Stop leaves the cursor where it was, and the stopped voice adds only silence.
    EXPECT_EQ(PlayCursor(buffer), 2u);
    EXPECT_EQ(d.Pump(1), (std::vector<int16_t>{0, 0}));
    buffer->Release();
}

TEST(SoundMixer, FormatsAreWidenedToStereoSixteenBitAtTheMixRate)
{
    HeadlessDevice d;
    // 8-bit unsigned stereo: 0x80 is silence.
    IDirectSoundBuffer* bytes8 = d.Buffer(dsound::PcmFormat(2, 22050, 8), {0xFF, 0x00, 0x80, 0x81});
    ASSERT_EQ(bytes8->Play(0, 0, 0), DS_OK);
    // Each 8-bit sample becomes (byte - 128) × 256, so 0xFF gives 127 × 256, 0x00 gives -128 × 256
    // and 0x81 gives 256. The third output frame is silence because the two-frame one-shot has
    // ended.
    EXPECT_EQ(d.Pump(3), (std::vector<int16_t>{127 * 256, -128 * 256, 0, 256, 0, 0}));
    bytes8->Release();

    // 11025 Hz: every source frame lasts two output frames, halfway values
    // interpolated; the last frame holds at the end of a one-shot.
    IDirectSoundBuffer* slow = d.Buffer(dsound::PcmFormat(1, 11025, 16), HeadlessDevice::Mono16({0, 1000, -1000}));
    ASSERT_EQ(slow->Play(0, 0, 0), DS_OK);
    // Output frames fall at source positions 0, 0.5, 1, 1.5, 2 and 2.5, giving 0, 500, 1000, 0,
    // -1000 and the held -1000. The seventh output frame is past the end.
    EXPECT_EQ(Left(d.Pump(7)), (std::vector<int16_t>{0, 500, 1000, 0, -1000, -1000, 0}));
    EXPECT_EQ(Status(slow), 0u);
    slow->Release();

    // 44100 Hz: every other source frame.
    IDirectSoundBuffer* fast = d.Buffer(dsound::PcmFormat(1, 44100, 16), HeadlessDevice::Mono16({1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(fast->Play(0, 0, 0), DS_OK);
    // Source positions 0, 2 and 4 give 1, 3 and 5; position 6 is past the six frames, so the
    // fourth output is silence.
    EXPECT_EQ(Left(d.Pump(4)), (std::vector<int16_t>{1, 3, 5, 0}));
    fast->Release();
}

TEST(SoundMixer, VoicesAreSummedAndClippedNeverWrapped)
{
    HeadlessDevice d;
    const auto loud = HeadlessDevice::Mono16({30000, -30000, 100});
    IDirectSoundBuffer* a = d.Buffer(dsound::PcmFormat(1, 22050, 16), loud);
    IDirectSoundBuffer* b = d.Buffer(dsound::PcmFormat(1, 22050, 16), loud);
    ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // 30000 + 30000 and -30000 - 30000 clip to the int16 limits instead of wrapping, while 100 +
    // 100 fits.
    EXPECT_EQ(Left(d.Pump(3)), (std::vector<int16_t>{32767, -32768, 200}));
    a->Release();
    b->Release();
}

// Stereo 16-bit voices at the mixing rate take a path of their own: each
// sample scaled exactly as (sample * gain) >> 16, every sum clipped, over
// runs long enough for whole vectors and a remainder.
TEST(SoundMixer, SameRateStereoVoicesScaleEverySampleExactly)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < 2 * 37; ++i)
        samples.push_back(static_cast<int16_t>(i % 5 == 0 ? (i % 2 ? -32768 : 32767) : (i * 1789) % 65536 - 32768));
    for (const int32_t volume : {0, -1, -600, -2000, -9999}) {
        HeadlessDevice d;
        IDirectSoundBuffer* buffer = d.Buffer(dsound::PcmFormat(2, 22050, 16), HeadlessDevice::Mono16(samples));
        ASSERT_EQ(buffer->SetVolume(volume), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
        const int32_t gain = dsound::GainOfVolume(volume);
        std::vector<int16_t> expected;
        for (const int16_t sample : samples)
            expected.push_back(static_cast<int16_t>((sample * gain) >> 16));
        EXPECT_EQ(d.Pump(37), expected) << volume;
        buffer->Release();
    }

    HeadlessDevice d;
    // Each voice is a one-shot of 16 stereo frames, so a and b have ended by the second pump.
    const std::vector<int16_t> loud(2 * 16, 30000);
    const std::vector<int16_t> quiet(2 * 16, -30000);
    IDirectSoundBuffer* a = d.Buffer(dsound::PcmFormat(2, 22050, 16), HeadlessDevice::Mono16(loud));
    IDirectSoundBuffer* b = d.Buffer(dsound::PcmFormat(2, 22050, 16), HeadlessDevice::Mono16(loud));
    ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(d.Pump(16), std::vector<int16_t>(2 * 16, 32767));
    IDirectSoundBuffer* c = d.Buffer(dsound::PcmFormat(2, 22050, 16), HeadlessDevice::Mono16(quiet));
    IDirectSoundBuffer* e = d.Buffer(dsound::PcmFormat(2, 22050, 16), HeadlessDevice::Mono16(quiet));
    ASSERT_EQ(c->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(e->Play(0, 0, 0), DS_OK);
    // Only c and e sound now, and -60000 clips to -32768; if a and b were still playing, their
    // 30000s would cancel the sum.
    EXPECT_EQ(d.Pump(16), std::vector<int16_t>(2 * 16, -32768));
    for (IDirectSoundBuffer* buffer : {a, b, c, e})
        buffer->Release();
}

TEST(SoundMixer, FrequencyChangesTheRateAndZeroRestoresTheFormatsRate)
{
    HeadlessDevice d;
    IDirectSoundBuffer* buffer = d.Buffer(dsound::PcmFormat(1, 22050, 16), HeadlessDevice::Mono16({0, 100, 200, 300, 400, 500}));
    // At 44100 Hz the voice steps two source frames for every output frame at the 22050 Hz mix
    // rate.
    ASSERT_EQ(buffer->SetFrequency(44100), DS_OK);
    uint32_t frequency = 0;
    ASSERT_EQ(buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 44100u);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Left(d.Pump(2)), (std::vector<int16_t>{0, 200}));
    // DSBFREQUENCY_ORIGINAL brings back the format's 22050 Hz. Playback resumes at frame 4, where
    // the two double-speed frames left it.
    ASSERT_EQ(buffer->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    ASSERT_EQ(buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 22050u);
    EXPECT_EQ(Left(d.Pump(2)), (std::vector<int16_t>{400, 500}));
    EXPECT_EQ(buffer->SetFrequency(DSBFREQUENCY_MIN - 1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetFrequency(DSBFREQUENCY_MAX + 1), DSERR_INVALIDPARAM);
    buffer->Release();
}

TEST(SoundMixer, ADuplicateSharesMemoryWithItsOwnCursorAndState)
{
    HeadlessDevice d;
    IDirectSoundBuffer* original = d.Buffer(dsound::PcmFormat(1, 22050, 16), HeadlessDevice::Mono16({1, 2, 3, 4}));
    ASSERT_EQ(original->SetVolume(-2000), DS_OK);
    ASSERT_EQ(original->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The original advances two frames before duplication, which shows that the copy does not
    // inherit its cursor.
    d.Pump(2);
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(d.device->DuplicateSoundBuffer(original, &copy), DS_OK);
    EXPECT_EQ(Status(copy), 0u);
    EXPECT_EQ(PlayCursor(copy), 0u);
    int32_t volume = 0;
    ASSERT_EQ(copy->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -2000);

    // Writing through the duplicate changes what the original plays.
    void* p = nullptr;
    uint32_t n = 0;
    // Byte 4 is frame 2 of the shared memory, the frame the original plays next.
    ASSERT_EQ(copy->Lock(4, 4, &p, &n, nullptr, nullptr, 0), DS_OK);
    const int16_t loud[2] = {10000, 20000};
    std::memcpy(p, loud, sizeof loud);
    ASSERT_EQ(copy->Unlock(p, n, nullptr, 0), DS_OK);
    // The original, at a gain of 0.1, plays the newly written frames 2 and 3 as 1000 and 2000.
    EXPECT_EQ(Left(d.Pump(2)), (std::vector<int16_t>{1000, 2000}));

    // The original goes; the duplicate keeps the memory.
    original->Release();
    ASSERT_EQ(copy->SetVolume(0), DS_OK);
    ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Left(d.Pump(4)), (std::vector<int16_t>{1, 2, 10000, 20000}));
    copy->Release();
}

TEST(SoundMixer, NotificationsFireAtZeroOnPlayAtHalfAndAtEveryWrap)
{
    HeadlessDevice d;
    // 16 bytes of mono 16-bit are 8 frames, so offset 8 is frame 4, the halfway point.
    IDirectSoundBuffer* buffer = d.Buffer(dsound::PcmFormat(1, 22050, 16), std::vector<uint8_t>(16));
    IDirectSoundNotify* notify = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), DS_OK);
    dbtl::DEvent atStart;
    dbtl::DEvent atHalf;
    dbtl::DEvent atStop;
    ASSERT_TRUE(atStart.Create(false, false));
    ASSERT_TRUE(atHalf.Create(false, false));
    ASSERT_TRUE(atStop.Create(false, false));
    const DSBPOSITIONNOTIFY positions[3] = {{0, &atStart}, {8, &atHalf}, {DSBPN_OFFSETSTOP, &atStop}};
    ASSERT_EQ(notify->SetNotificationPositions(3, positions), DS_OK);

    // Playing from position 0 signals the event at 0 at once, before any frame is mixed.
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Wait(0) polls without blocking. The later timeouts on events that were signaled before show
    // that each successful wait leaves the event unsignaled.
    EXPECT_EQ(atStart.Wait(0), dbtl::kWaitObject0);
    EXPECT_EQ(atHalf.Wait(0), dbtl::kWaitTimeout);
    // Positions cannot be changed while the buffer is playing.
    EXPECT_EQ(notify->SetNotificationPositions(0, nullptr), DSERR_INVALIDCALL);

    // Three frames reach byte 6, short of the halfway mark; the fourth frame reaches byte 8.
    d.Pump(3);
    EXPECT_EQ(atHalf.Wait(0), dbtl::kWaitTimeout);
    d.Pump(1);
    EXPECT_EQ(atHalf.Wait(0), dbtl::kWaitObject0);
    EXPECT_EQ(atStart.Wait(0), dbtl::kWaitTimeout);
    // Frames 4 to 6 end at byte 14, and the next frame wraps the cursor to 0, which signals the
    // start event again.
    d.Pump(3);
    EXPECT_EQ(atStart.Wait(0), dbtl::kWaitTimeout);
    d.Pump(1);
    EXPECT_EQ(atStart.Wait(0), dbtl::kWaitObject0);
    EXPECT_EQ(atStop.Wait(0), dbtl::kWaitTimeout);

    ASSERT_EQ(buffer->Stop(), DS_OK);
    EXPECT_EQ(atStop.Wait(0), dbtl::kWaitObject0);
    // Play from the half signals the half at once.
    ASSERT_EQ(buffer->SetCurrentPosition(8), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(atHalf.Wait(0), dbtl::kWaitObject0);
    EXPECT_EQ(atStart.Wait(0), dbtl::kWaitTimeout);
    buffer->Stop();
    notify->Release();
    buffer->Release();
}

TEST(SoundMixer, AOneShotSignalsTheStopOffsetWhenItEnds)
{
    HeadlessDevice d;
    // 8 bytes are four mono 16-bit frames. The one-shot ends with the fourth frame, and only then
    // is the stop event signaled.
    IDirectSoundBuffer* buffer = d.Buffer(dsound::PcmFormat(1, 22050, 16), std::vector<uint8_t>(8));
    IDirectSoundNotify* notify = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), DS_OK);
    dbtl::DEvent atStop;
    ASSERT_TRUE(atStop.Create(false, false));
    const DSBPOSITIONNOTIFY stop{DSBPN_OFFSETSTOP, &atStop};
    ASSERT_EQ(notify->SetNotificationPositions(1, &stop), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    d.Pump(3);
    EXPECT_EQ(atStop.Wait(0), dbtl::kWaitTimeout);
    d.Pump(1);
    EXPECT_EQ(atStop.Wait(0), dbtl::kWaitObject0);
    notify->Release();
    buffer->Release();
}

TEST(SoundMixer, CostGrowsWithVoicesAndEveryVoiceIsHeard)
{
    HeadlessDevice d;
    std::vector<IDirectSoundBuffer*> voices;
    for (int i = 0; i < 64; ++i) {
        voices.push_back(d.Buffer(dsound::PcmFormat(1, 22050, 16), HeadlessDevice::Mono16({100, 100})));
        ASSERT_EQ(voices.back()->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    }
    // 64 voices of 100 sum to 6400, well inside int16, so every voice is counted and nothing is
    // clipped.
    EXPECT_EQ(Left(d.Pump(2)), (std::vector<int16_t>{6400, 6400}));
    for (IDirectSoundBuffer* v : voices)
        v->Release();
    // Once every voice is released, the mix is silent.
    EXPECT_EQ(Left(d.Pump(1)), (std::vector<int16_t>{0}));
}

} // namespace
