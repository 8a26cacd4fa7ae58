#pragma once

#include "platform/sound/dsound.h"

#include <atomic>

namespace dsound {

class SoundDevice;

// The device's primary buffer: the format of the mix. The mixer always runs
// at 22050 Hz, 16-bit, stereo, so that is the one format it takes; it is
// neither locked nor played by the application.
class PrimaryBuffer final : public IDirectSoundBuffer {
public:
    // Holds a reference to the device.
    explicit PrimaryBuffer(SoundDevice* device);
    PrimaryBuffer(const PrimaryBuffer&) = delete;
    PrimaryBuffer& operator=(const PrimaryBuffer&) = delete;

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) override;
    HRESULT GetFormat(WAVEFORMATEX* format, uint32_t size, uint32_t* written) override;
    HRESULT GetVolume(int32_t* volume) override;
    HRESULT GetFrequency(uint32_t* frequency) override;
    HRESULT GetStatus(uint32_t* status) override;
    HRESULT Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                 uint32_t* secondBytes, uint32_t flags) override;
    HRESULT Play(uint32_t reserved, uint32_t priority, uint32_t flags) override;
    HRESULT SetCurrentPosition(uint32_t position) override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT SetVolume(int32_t volume) override;
    HRESULT SetFrequency(uint32_t frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) override;
    HRESULT Restore() override;

private:
    ~PrimaryBuffer();

    std::atomic<uint32_t> references_{1};
    SoundDevice* device_;
};

} // namespace dsound
