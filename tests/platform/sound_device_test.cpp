/*
 * Drives the DirectSound-style device and buffer calls against a headless driver and checks each
 * result code. The first test selects a HeadlessSoundDriver itself, so it can watch enumeration,
 * creation and the output opening and closing. The other tests build a HeadlessDevice and reach
 * its driver through d.driver. Faults set with SetFaults make the matching driver call fail with
 * DSERR_GENERIC until SetFaults(0) clears them. A secondary buffer needs SetCooperativeLevel
 * before CreateSoundBuffer will succeed.
 */
#include "sound_test_device.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds what the enumeration callback last saw, plus a call count, so the test can tell that
// exactly one device was listed and read its fields.
struct ListedSoundDevice {
    int calls = 0;
    bool nullGuid = false;
    std::string description;
    std::string module;
};

// Enumeration callback whose context is the ListedSoundDevice passed to DirectSoundEnumerateA.
// Each call overwrites the strings, so calls is the only record of how many devices came through.
// Returning true lets the enumeration go on.
bool Record(GUID* guid, const char* description, const char* module, void* context)
{
    auto* listed = static_cast<ListedSoundDevice*>(context);
    ++listed->calls;
    listed->nullGuid = guid == nullptr;
    listed->description = description;
    listed->module = module;
    return true;
}

TEST(SoundDevice, CreationEnumerationAndCooperativeLevel)
{
    // Shared so the test keeps a handle to toggle availability and read Output() after selecting
    // it; the SelectSoundDriver(nullptr) at the end clears the selection for later tests.
    auto driver = std::make_shared<dsound::HeadlessSoundDriver>();
    dsound::SelectSoundDriver(driver);

    ListedSoundDevice listed;
    EXPECT_EQ(DirectSoundEnumerateA(&Record, &listed), DS_OK);
    EXPECT_EQ(listed.calls, 1);
    EXPECT_TRUE(listed.nullGuid);
    EXPECT_EQ(listed.description, "Headless mixer");
    EXPECT_EQ(listed.module, "headless");

    // Preset to a non-null value so the check below proves that a failed create writes nullptr
    // back instead of leaving the old pointer.
    IDirectSound* device = reinterpret_cast<IDirectSound*>(0x1);
    driver->SetUnavailable(true);
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    driver->SetUnavailable(false);
    // Once the driver is available again, the create succeeds and opens the driver's output, which
    // Output() then reports.
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    ASSERT_NE(driver->Output(), nullptr);

    WAVEFORMATEX format = dsound::PcmFormat(1, 22050, 16);
    // 64 bytes of mono 16-bit audio are 32 frames.
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), 0, 64, 0, &format, {}};
    IDirectSoundBuffer* buffer = nullptr;
    // No cooperative level has been set yet, so the secondary buffer is refused; the same call
    // succeeds further down once DSSCL_PRIORITY is in place.
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_PRIOLEVELNEEDED);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
    EXPECT_EQ(device->SetCooperativeLevel(HeadlessDevice::Window(), 0), DSERR_INVALIDPARAM);
    // The injected fault makes an otherwise valid request fail, and it stays set until
    // SetFaults(0).
    driver->SetFaults(dsound::kFaultCooperativeLevel);
    EXPECT_EQ(device->SetCooperativeLevel(HeadlessDevice::Window(), DSSCL_PRIORITY), DSERR_GENERIC);
    driver->SetFaults(0);
    EXPECT_EQ(device->SetCooperativeLevel(HeadlessDevice::Window(), DSSCL_PRIORITY), DS_OK);
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    buffer->Release();

    // The output closes with the device's last reference.
    device->Release();
    EXPECT_EQ(driver->Output(), nullptr);
    dsound::SelectSoundDriver(nullptr);
}

TEST(SoundDevice, ThePrimaryBufferTakesOnlyTheMixFormat)
{
    // The HeadlessDevice already accepts buffers, since this test creates a primary buffer without
    // calling SetCooperativeLevel.
    HeadlessDevice d;
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, {}};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(d.device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    IDirectSoundBuffer* again = nullptr;
    // Asking for the primary a second time hands back the same object with another reference,
    // which the Release below balances.
    ASSERT_EQ(d.device->CreateSoundBuffer(&desc, &again, nullptr), DS_OK);
    EXPECT_EQ(again, primary);
    again->Release();

    // Only the stereo 16-bit 22050 Hz mix format is accepted. A well-formed format at another rate
    // is unsupported rather than bad.
    WAVEFORMATEX mix = dsound::PcmFormat(2, 22050, 16);
    EXPECT_EQ(primary->SetFormat(&mix), DS_OK);
    WAVEFORMATEX other = dsound::PcmFormat(2, 44100, 16);
    EXPECT_EQ(primary->SetFormat(&other), DSERR_UNSUPPORTED);
    // An nAvgBytesPerSec of 1 instead of 22050 × 4 = 88200 makes the format inconsistent, so it is
    // reported as bad rather than as merely different.
    WAVEFORMATEX broken = mix;
    broken.nAvgBytesPerSec = 1;
    EXPECT_EQ(primary->SetFormat(&broken), DSERR_BADFORMAT);
    d.driver->SetFaults(dsound::kFaultSetFormat);
    EXPECT_EQ(primary->SetFormat(&mix), DSERR_GENERIC);
    d.driver->SetFaults(0);
    WAVEFORMATEX read{};
    uint32_t written = 0;
    // GetFormat reports through written how many bytes it filled, here a whole WAVEFORMATEX. It
    // returns the mix format set above, unchanged by the refused calls.
    ASSERT_EQ(primary->GetFormat(&read, sizeof read, &written), DS_OK);
    EXPECT_EQ(written, sizeof(WAVEFORMATEX));
    EXPECT_EQ(read.nSamplesPerSec, 22050u);
    EXPECT_EQ(read.nChannels, 2);
    EXPECT_EQ(read.wBitsPerSample, 16);

    // The size of the primary is not the caller's to choose, so even 4 bytes are refused.
    DSBUFFERDESC sized = desc;
    sized.dwBufferBytes = 4;
    IDirectSoundBuffer* refused = nullptr;
    EXPECT_EQ(d.device->CreateSoundBuffer(&sized, &refused, nullptr), DSERR_INVALIDPARAM);
    IDirectSoundBuffer* duplicate = nullptr;
    EXPECT_EQ(d.device->DuplicateSoundBuffer(primary, &duplicate), DSERR_INVALIDCALL);
    primary->Release();
}

TEST(SoundDevice, BadFormatsAndDescriptionsAreRefused)
{
    HeadlessDevice d;
    struct Case {
        const char* what;
        WAVEFORMATEX format;
        uint32_t bytes;
        uint32_t flags;
        HRESULT expected;
    };
    // good is stereo 16-bit at 22050 Hz, which means 4-byte frames and 88200 bytes a second. with
    // copies it and applies one change, so each case breaks a single field.
    const WAVEFORMATEX good = dsound::PcmFormat(2, 22050, 16);
    auto with = [&](auto change) {
        WAVEFORMATEX f = good;
        change(f);
        return f;
    };
    // Where the format is meant to fail, the size is still whole frames (60 bytes for 16-bit
    // three-channel or 24-bit stereo, both with 6-byte frames), so only the format can be at
    // fault. A block align of 2 and 22050 bytes a second are half and a quarter of what good
    // needs. The 1-byte 8-bit mono size is a whole frame yet is still refused while DSBSIZE_MIN
    // passes, so size has a floor of its own. Both locations at once are contradictory and so
    // invalid, whereas 3D and pan are well formed but not offered.
    const Case cases[] = {
        {"good", good, 64, 0, DS_OK},
        {"8-bit mono at 8000 Hz", dsound::PcmFormat(1, 8000, 8), 1, 0, DSERR_INVALIDPARAM},
        {"8-bit mono, minimum size", dsound::PcmFormat(1, 8000, 8), DSBSIZE_MIN, 0, DS_OK},
        {"not PCM", with([](WAVEFORMATEX& f) { f.wFormatTag = 2; }), 64, 0, DSERR_BADFORMAT},
        {"no channels", with([](WAVEFORMATEX& f) { f.nChannels = 0; }), 64, 0, DSERR_BADFORMAT},
        {"three channels", dsound::PcmFormat(3, 22050, 16), 60, 0, DSERR_BADFORMAT},
        {"24 bits", dsound::PcmFormat(2, 22050, 24), 60, 0, DSERR_BADFORMAT},
        {"block align", with([](WAVEFORMATEX& f) { f.nBlockAlign = 2; }), 64, 0, DSERR_BADFORMAT},
        {"average bytes", with([](WAVEFORMATEX& f) { f.nAvgBytesPerSec = 22050; }), 64, 0, DSERR_BADFORMAT},
        {"rate too low", dsound::PcmFormat(2, 50, 16), 64, 0, DSERR_BADFORMAT},
        {"rate too high", dsound::PcmFormat(2, 400000, 16), 64, 0, DSERR_BADFORMAT},
        {"empty", good, 0, 0, DSERR_INVALIDPARAM},
        {"smaller than a frame", dsound::PcmFormat(2, 22050, 16), DSBSIZE_MIN - 1, 0, DSERR_INVALIDPARAM},
        {"too large", good, DSBSIZE_MAX + 1, 0, DSERR_INVALIDPARAM},
        {"two locations", good, 64, DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE, DSERR_INVALIDPARAM},
        {"3D controls", good, 64, DSBCAPS_CTRL3D, DSERR_UNSUPPORTED},
        {"pan", good, 64, DSBCAPS_CTRLPAN, DSERR_UNSUPPORTED},
    };
    for (const Case& c : cases) {
        WAVEFORMATEX format = c.format;
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), c.flags, c.bytes, 0, &format, {}};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(d.device->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected) << c.what;
        // A failed create must leave the out pointer null, and a successful one must fill it.
        EXPECT_EQ(buffer != nullptr, c.expected == DS_OK) << c.what;
        if (buffer)
            buffer->Release();
    }

    WAVEFORMATEX format = good;
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC) - 4, 0, 64, 0, &format, {}};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(d.device->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.lpwfxFormat = nullptr;
    EXPECT_EQ(d.device->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
    desc.lpwfxFormat = &format;
    // outer only needs to be a non-null address; any outer object asks for aggregation, which is
    // refused.
    int outer = 0;
    EXPECT_EQ(d.device->CreateSoundBuffer(&desc, &buffer, &outer), DSERR_NOAGGREGATION);
    d.driver->SetFaults(dsound::kFaultCreateBuffer);
    // buffer is still null from the failed calls above, and the fault keeps it null.
    EXPECT_EQ(d.device->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_GENERIC);
    EXPECT_EQ(buffer, nullptr);
}

TEST(SoundDevice, LockGivesTwoPiecesWhenTheRangeWraps)
{
    HeadlessDevice d;
    // Each byte holds its own offset, so the first byte of a locked piece shows where in the
    // 16-byte buffer that piece starts.
    std::vector<uint8_t> bytes(16);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    IDirectSoundBuffer* buffer = d.Buffer(dsound::PcmFormat(1, 22050, 16), bytes);
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;

    // 12 + 8 runs past the end at 16, so the lock gives 4 bytes from offset 12 and the other 4
    // from offset 0.
    ASSERT_EQ(buffer->Lock(12, 8, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 4u);
    EXPECT_EQ(secondBytes, 4u);
    EXPECT_EQ(static_cast<uint8_t*>(first)[0], 12);
    EXPECT_EQ(static_cast<uint8_t*>(second)[0], 0);
    EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);

    // 2 + 4 fits before the end, so there is one piece, and the second comes back null with a size
    // of 0.
    ASSERT_EQ(buffer->Lock(2, 4, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 4u);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondBytes, 0u);
    // Unlocking 20 bytes more than were locked is refused.
    EXPECT_EQ(buffer->Unlock(first, firstBytes + 20, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(first, firstBytes, nullptr, 0), DS_OK);

    // With DSBLOCK_ENTIREBUFFER the size argument is ignored and all 16 bytes are given.
    ASSERT_EQ(buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(firstBytes, 16u);
    EXPECT_EQ(static_cast<uint8_t*>(first)[5], 5);
    EXPECT_EQ(secondBytes, 0u);
    // The whole buffer from an offset wraps.
    ASSERT_EQ(buffer->Lock(5, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER), DS_OK);
    // From offset 5, the 16 bytes split into 11 up to the end and 5 from the start.
    EXPECT_EQ(firstBytes, 11u);
    EXPECT_EQ(secondBytes, 5u);

    // Without the flag, a size of 0 is invalid, as are a start at 16 (one past the last byte) and
    // a size of 17 (larger than the buffer).
    EXPECT_EQ(buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(16, 2, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 17, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);

    // From the write cursor, which runs ahead of a playing buffer.
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    uint32_t play = 0;
    uint32_t write = 0;
    // No frames have been pumped, so the play cursor is still 0 while the write cursor sits ahead
    // of it.
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    ASSERT_EQ(buffer->Lock(0, 2, &first, &firstBytes, &second, &secondBytes, DSBLOCK_FROMWRITECURSOR), DS_OK);
    // With DSBLOCK_FROMWRITECURSOR the offset 0 is ignored. Because each byte equals its offset,
    // the first byte equals the write cursor.
    EXPECT_EQ(static_cast<uint8_t*>(first)[0], write);
    EXPECT_EQ(play, 0u);
    buffer->Release();
}

TEST(SoundDevice, LostBuffersRefuseLockUntilRestored)
{
    // Runs once with restorable buffers and once without, on a fresh device each time.
    for (bool restorable : {true, false}) {
        HeadlessDevice d;
        IDirectSoundBuffer* buffer = d.Buffer(dsound::PcmFormat(1, 22050, 16), std::vector<uint8_t>(16));
        ASSERT_TRUE(buffer);
        // Marks the buffers that already exist on the output as lost. Lock then fails until
        // Restore succeeds, and Restore succeeds only when restorable is true.
        d.driver->Output()->LoseBuffers(restorable);
        void* first = nullptr;
        uint32_t firstBytes = 0;
        EXPECT_EQ(buffer->Lock(0, 4, &first, &firstBytes, nullptr, nullptr, 0), DSERR_BUFFERLOST);
        EXPECT_EQ(buffer->Restore(), restorable ? DS_OK : DSERR_BUFFERLOST);
        EXPECT_EQ(buffer->Lock(0, 4, &first, &firstBytes, nullptr, nullptr, 0), restorable ? DS_OK : DSERR_BUFFERLOST);
        // A buffer made afterwards is whole.
        IDirectSoundBuffer* later = d.Buffer(dsound::PcmFormat(1, 22050, 16), std::vector<uint8_t>(16));
        EXPECT_EQ(later->Lock(0, 4, &first, &firstBytes, nullptr, nullptr, 0), DS_OK);
        later->Release();
        buffer->Release();
    }
}

TEST(SoundDevice, ControlsMustBeAskedFor)
{
    HeadlessDevice d;
    WAVEFORMATEX format = dsound::PcmFormat(1, 22050, 16);
    // DSBCAPS_GETCURRENTPOSITION2 asks for no control, so volume, frequency and notification are
    // all unavailable.
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_GETCURRENTPOSITION2, 64, 0, &format, {}};
    IDirectSoundBuffer* plain = nullptr;
    ASSERT_EQ(d.device->CreateSoundBuffer(&desc, &plain, nullptr), DS_OK);
    EXPECT_EQ(plain->SetVolume(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(0), DSERR_CONTROLUNAVAIL);
    // Preset to a non-null value so the check below shows that a refused QueryInterface clears the
    // out pointer.
    void* notify = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(plain->QueryInterface(IID_IDirectSoundNotify, &notify), E_NOINTERFACE);
    EXPECT_EQ(notify, nullptr);
    // A secondary buffer refuses SetFormat as a call.
    EXPECT_EQ(plain->SetFormat(&format), DSERR_INVALIDCALL);
    // 64 equals the buffer size, one past the last valid position.
    EXPECT_EQ(plain->SetCurrentPosition(64), DSERR_INVALIDPARAM);

    d.driver->SetFaults(dsound::kFaultDuplicate);
    IDirectSoundBuffer* duplicate = nullptr;
    EXPECT_EQ(d.device->DuplicateSoundBuffer(plain, &duplicate), DSERR_GENERIC);
    EXPECT_EQ(duplicate, nullptr);
    plain->Release();
}

TEST(SoundDevice, NotificationPositionsAreChecked)
{
    HeadlessDevice d;
    // Unlike the plain buffer of the previous test, a buffer from d.Buffer offers the notify
    // interface.
    IDirectSoundBuffer* buffer = d.Buffer(dsound::PcmFormat(1, 22050, 16), std::vector<uint8_t>(16));
    IDirectSoundNotify* notify = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), DS_OK);
    dbtl::DEvent event;
    ASSERT_TRUE(event.Create(false, false));
    // 16 is past the last byte of the 16-byte buffer, so it is refused; 15, the last byte, is
    // accepted below.
    const DSBPOSITIONNOTIFY outside{16, &event};
    EXPECT_EQ(notify->SetNotificationPositions(1, &outside), DSERR_INVALIDPARAM);
    // A position without an event, and a count of 1 with no array, are both invalid.
    const DSBPOSITIONNOTIFY noEvent{0, nullptr};
    EXPECT_EQ(notify->SetNotificationPositions(1, &noEvent), DSERR_INVALIDPARAM);
    EXPECT_EQ(notify->SetNotificationPositions(1, nullptr), DSERR_INVALIDPARAM);
    const DSBPOSITIONNOTIFY last{15, &event};
    EXPECT_EQ(notify->SetNotificationPositions(1, &last), DS_OK);
    notify->Release();
    buffer->Release();
}

} // namespace
