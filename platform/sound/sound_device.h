#pragma once

#include "platform/sound/dsound.h"
#include "platform/sound/sound_driver.h"

#include <atomic>
#include <memory>

namespace dsound {

class Mixer;
class PrimaryBuffer;

// The device: one mixer fed to the driver's output, the factory of buffers.
// Buffers keep the mixer alive, so one that outlives its device stays usable
// (it is simply no longer heard).
class SoundDevice final : public IDirectSound {
public:
    // Null when the driver has no output to open.
    static SoundDevice* Open(std::shared_ptr<SoundDriver> driver);

    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) override;
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override;
    HRESULT SetCooperativeLevel(HWND window, uint32_t level) override;

    uint32_t CooperativeLevel() const { return level_; }
    SoundDriver& Driver() { return *driver_; }
    void ForgetPrimary(PrimaryBuffer* primary);

private:
    SoundDevice(std::shared_ptr<SoundDriver> driver, std::shared_ptr<Mixer> mixer,
                std::unique_ptr<AudioOutput> output);
    ~SoundDevice();

    HRESULT CreatePrimary(const DSBUFFERDESC& desc, IDirectSoundBuffer** buffer);
    HRESULT CreateSecondary(const DSBUFFERDESC& desc, IDirectSoundBuffer** buffer);

    std::atomic<uint32_t> references_{1};
    std::shared_ptr<SoundDriver> driver_;
    std::shared_ptr<Mixer> mixer_;
    std::unique_ptr<AudioOutput> output_;
    uint32_t level_ = 0;
    PrimaryBuffer* primary_ = nullptr;
};

} // namespace dsound
