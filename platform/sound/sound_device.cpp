/*
 * Implements the IDirectSound device. Open makes a mixer, asks the driver to start an output on
 * it, and wraps driver, mixer and output in a device whose reference count starts at one. Buffer
 * requests are checked against the description and need a cooperative level set first. Primary
 * requests share one PrimaryBuffer, and other requests get a new SoundBuffer on the shared mixer.
 * The driver's Faults bits make chosen calls return DSERR_GENERIC, but only after their arguments
 * have passed.
 */
#include "platform/sound/sound_device.h"

#include "platform/sound/mixer.h"
#include "platform/sound/pcm_format.h"
#include "platform/sound/primary_buffer.h"
#include "platform/sound/sound_buffer.h"

#include <new>

namespace dsound {

namespace {
constexpr uint32_t kLocationFlags = DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE;
} // namespace

SoundDevice* SoundDevice::Open(std::shared_ptr<SoundDriver> driver)
{
    // The mixer exists before the output so the driver can start pulling frames from it; the
    // device and every secondary buffer hold shared references to it.
    auto mixer = std::make_shared<Mixer>();
    std::unique_ptr<AudioOutput> output = driver->Open(mixer);
    // Without an output nothing is allocated and the caller gets null.
    if (!output)
        return nullptr;
    return new SoundDevice(std::move(driver), std::move(mixer), std::move(output));
}

SoundDevice::SoundDevice(std::shared_ptr<SoundDriver> driver, std::shared_ptr<Mixer> mixer,
                         std::unique_ptr<AudioOutput> output)
    : driver_(std::move(driver)), mixer_(std::move(mixer)), output_(std::move(output))
{
}

SoundDevice::~SoundDevice() = default;

HRESULT SoundDevice::QueryInterface(const GUID& iid, void** object)
{
    // The out pointer is cleared before the interface check, so a failed query leaves null; a
    // successful one carries its own reference.
    if (!object)
        return DSERR_INVALIDPARAM;
    *object = nullptr;
    if (!(iid == IID_IDirectSound))
        return E_NOINTERFACE;
    *object = static_cast<IDirectSound*>(this);
    AddRef();
    return DS_OK;
}

uint32_t SoundDevice::AddRef()
{
    return ++references_;
}

uint32_t SoundDevice::Release()
{
    // The decremented value is read once, so only the release that reaches 0 deletes; the device
    // must not be touched after that.
    const uint32_t left = --references_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT SoundDevice::SetCooperativeLevel(HWND window, uint32_t level)
{
    // A null window and levels outside DSSCL_NORMAL..DSSCL_WRITEPRIMARY are rejected before the
    // fault check, so an injected fault only hits otherwise valid calls.
    if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return DSERR_INVALIDPARAM;
    if (driver_->Faults() & kFaultCooperativeLevel)
        return DSERR_GENERIC;
    level_ = level;
    return DS_OK;
}

HRESULT SoundDevice::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer)
{
    if (outer)
        return DSERR_NOAGGREGATION;
    if (!desc || !buffer || desc->dwSize != sizeof(DSBUFFERDESC))
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    // level_ starts at 0, so every buffer request before a successful SetCooperativeLevel fails
    // here.
    if (level_ == 0)
        return DSERR_PRIOLEVELNEEDED;
    // Both location flags at once are rejected; either one alone passes.
    if ((desc->dwFlags & kLocationFlags) == kLocationFlags)
        return DSERR_INVALIDPARAM;
    // Sounds are not positioned in this system: no 3D controls and no pan.
    if (desc->dwFlags & (DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN))
        return DSERR_UNSUPPORTED;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER)
        return CreatePrimary(*desc, buffer);
    return CreateSecondary(*desc, buffer);
}

HRESULT SoundDevice::CreatePrimary(const DSBUFFERDESC& desc, IDirectSoundBuffer** buffer)
{
    if (desc.dwBufferBytes != 0 || desc.lpwfxFormat)
        return DSERR_INVALIDPARAM;
    if (driver_->Faults() & kFaultCreatePrimary)
        return DSERR_GENERIC;
    // A second primary request adds a reference to the existing buffer instead of making another,
    // so each caller releases its own.
    if (primary_) {
        primary_->AddRef();
    } else {
        primary_ = new PrimaryBuffer(this);
    }
    *buffer = primary_;
    return DS_OK;
}

HRESULT SoundDevice::CreateSecondary(const DSBUFFERDESC& desc, IDirectSoundBuffer** buffer)
{
    if (!desc.lpwfxFormat)
        return DSERR_INVALIDPARAM;
    if (!IsPlayablePcm(*desc.lpwfxFormat))
        return DSERR_BADFORMAT;
    // The size must lie in DSBSIZE_MIN..DSBSIZE_MAX and hold at least one block; with nBlockAlign
    // 4, a 2-byte buffer fails.
    if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX ||
        desc.dwBufferBytes < desc.lpwfxFormat->nBlockAlign)
        return DSERR_INVALIDPARAM;
    if (driver_->Faults() & kFaultCreateBuffer)
        return DSERR_GENERIC;
    try {
        *buffer = new SoundBuffer(mixer_, desc);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}

HRESULT SoundDevice::DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate)
{
    if (!original || !duplicate)
        return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    // The primary is recognised by pointer and cannot be duplicated.
    if (original == primary_)
        return DSERR_INVALIDCALL;
    if (driver_->Faults() & kFaultDuplicate)
        return DSERR_GENERIC;
    try {
        *duplicate = new SoundBuffer(*static_cast<SoundBuffer*>(original));
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}

void SoundDevice::ForgetPrimary(PrimaryBuffer* primary)
{
    // Only the current primary is forgotten; a notice naming another pointer leaves primary_
    // unchanged, and after clearing, the next primary request builds a new one.
    if (primary_ == primary)
        primary_ = nullptr;
}

} // namespace dsound
