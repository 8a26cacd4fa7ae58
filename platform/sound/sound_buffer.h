#pragma once

#include "platform/sound/dsound.h"
#include "platform/sound/mixer.h"

#include <atomic>
#include <memory>

namespace dsound {

// A secondary buffer: PCM memory (shared with its duplicates) and a voice of
// its own in the device's mixer. It is also its own notification interface.
class SoundBuffer final : public IDirectSoundBuffer, public IDirectSoundNotify {
public:
    // The description has been checked by the device.
    SoundBuffer(std::shared_ptr<Mixer> mixer, const DSBUFFERDESC& desc);
    // A duplicate: the same memory, flags, volume and frequency; its own
    // cursor at 0, stopped, without notifications.
    explicit SoundBuffer(const SoundBuffer& original);
    SoundBuffer& operator=(const SoundBuffer&) = delete;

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

    HRESULT SetNotificationPositions(uint32_t count, const DSBPOSITIONNOTIFY* positions) override;

    uint32_t Flags() const { return flags_; }

private:
    ~SoundBuffer();

    bool InsideMemory(const void* pointer, uint32_t bytes) const;
    // Under the mixer's lock.
    uint32_t WriteCursor() const;

    std::atomic<uint32_t> references_{1};
    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<SoundMemory> memory_;
    uint32_t flags_;
    Voice voice_;
};

} // namespace dsound
