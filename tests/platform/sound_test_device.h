/*
 * Sets up a DirectSound device on the headless driver for tests, builds controllable buffers
 * filled with given bytes, and reads back buffer status, play cursor and pumped output.
 * HeadlessDevice selects its driver in the constructor and clears the selection in the destructor,
 * so one instance should live for the whole test.
 */
#pragma once

#include "base/dbtl/devent.h"
#include "platform/sound/dsound.h"
#include "platform/sound/headless_output.h"
#include "platform/sound/pcm_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// A device on the headless driver, selected for the test's lifetime.
class HeadlessDevice {
public:
    HeadlessDevice()
    {
        // The driver member is built by its default initializer before this body runs, so a live
        // driver is selected before DirectSoundCreate asks for a device.
        dsound::SelectSoundDriver(driver);
        EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
        EXPECT_EQ(device->SetCooperativeLevel(Window(), DSSCL_PRIORITY), DS_OK);
    }
    ~HeadlessDevice()
    {
        // The device is released while the headless driver is still selected, and only then is the
        // selection cleared, so later tests start with no driver.
        if (device)
            device->Release();
        dsound::SelectSoundDriver(nullptr);
    }
    // Copies are deleted because two owners would each release the same device and clear the
    // driver selection.
    HeadlessDevice(const HeadlessDevice&) = delete;
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;

    // Returns the same non-null handle on every call, so every cooperative-level call and
    // comparison sees one window.
    static HWND Window() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)); }

    // A buffer with volume, frequency and notification controls, filled with
    // the given bytes.
    IDirectSoundBuffer* Buffer(WAVEFORMATEX format, const std::vector<uint8_t>& bytes)
    {
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        // Asks for volume, frequency and position-notification control, and for global focus.
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GLOBALFOCUS;
        desc.dwBufferBytes = static_cast<uint32_t>(bytes.size());
        // The format is a by-value parameter, so this pointer is only valid for the
        // CreateSoundBuffer call below.
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        // If creation failed, the EXPECT above has already recorded the failure, and returning
        // null avoids locking a missing buffer.
        if (!buffer)
            return nullptr;
        void* p = nullptr;
        uint32_t n = 0;
        // DSBLOCK_ENTIREBUFFER ignores the offset and size arguments, so n comes back as the whole
        // buffer, which was sized to bytes.size().
        EXPECT_EQ(buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        std::memcpy(p, bytes.data(), n);
        EXPECT_EQ(buffer->Unlock(p, n, nullptr, 0), DS_OK);
        return buffer;
    }

    // 16-bit mono samples as bytes.
    static std::vector<uint8_t> Mono16(const std::vector<int16_t>& samples)
    {
        // Two bytes per sample, copied in the machine's byte order; for example, {1, -1} gives
        // four bytes.
        std::vector<uint8_t> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        return bytes;
    }

    std::vector<int16_t> Pump(uint32_t frames) { return driver->Output()->Pump(frames); }

    std::shared_ptr<dsound::HeadlessSoundDriver> driver = std::make_shared<dsound::HeadlessSoundDriver>();
    IDirectSound* device = nullptr;
};

inline uint32_t Status(IDirectSoundBuffer* buffer)
{
    // Preset so the returned value is defined even when GetStatus fails; the EXPECT reports that
    // failure.
    uint32_t status = 0xDEAD;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    return status;
}

inline uint32_t PlayCursor(IDirectSoundBuffer* buffer)
{
    uint32_t play = 0xDEAD;
    uint32_t write = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    return play;
}
