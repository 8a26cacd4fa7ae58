/*
 * Implements the device's primary buffer as a reference-counted object that holds a reference to
 * its device for its whole life. On destruction it tells the device through ForgetPrimary, then
 * releases it. Most methods refuse: cursor, Lock, Play and Stop need a higher priority level, and
 * the volume and frequency controls are unavailable. GetFormat reports MixFormat, and SetFormat
 * accepts only that same format after checking the cooperative level, the driver's fault flags and
 * playability.
 */
#include "platform/sound/primary_buffer.h"

#include "platform/sound/pcm_format.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_driver.h"

namespace dsound {

PrimaryBuffer::PrimaryBuffer(SoundDevice* device) : device_(device)
{
    device_->AddRef();
}

PrimaryBuffer::~PrimaryBuffer()
{
    // ForgetPrimary comes first because Release may drop the last device reference, leaving
    // device_ unusable.
    device_->ForgetPrimary(this);
    device_->Release();
}

HRESULT PrimaryBuffer::QueryInterface(const GUID& iid, void** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    *object = nullptr;
    // object was already nulled, so a failed query leaves it null.
    if (!(iid == IID_IDirectSoundBuffer))
        return E_NOINTERFACE;
    *object = static_cast<IDirectSoundBuffer*>(this);
    AddRef();
    return DS_OK;
}

uint32_t PrimaryBuffer::AddRef()
{
    return ++references_;
}

uint32_t PrimaryBuffer::Release()
{
    // At zero the object deletes itself, and the caller must not touch it afterwards.
    const uint32_t left = --references_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT PrimaryBuffer::GetCurrentPosition(uint32_t*, uint32_t*)
{
    return DSERR_PRIOLEVELNEEDED;
}

HRESULT PrimaryBuffer::GetFormat(WAVEFORMATEX* format, uint32_t size, uint32_t* written)
{
    return CopyFormat(MixFormat(), format, size, written);
}

HRESULT PrimaryBuffer::GetVolume(int32_t*)
{
    return DSERR_CONTROLUNAVAIL;
}

HRESULT PrimaryBuffer::GetFrequency(uint32_t*)
{
    return DSERR_CONTROLUNAVAIL;
}

HRESULT PrimaryBuffer::GetStatus(uint32_t* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    // The output runs as long as the device exists.
    *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
    return DS_OK;
}

HRESULT PrimaryBuffer::Lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*, uint32_t)
{
    return DSERR_PRIOLEVELNEEDED;
}

HRESULT PrimaryBuffer::Play(uint32_t, uint32_t, uint32_t)
{
    return DSERR_PRIOLEVELNEEDED;
}

HRESULT PrimaryBuffer::SetCurrentPosition(uint32_t)
{
    return DSERR_INVALIDCALL;
}

HRESULT PrimaryBuffer::SetFormat(const WAVEFORMATEX* format)
{
    if (!format)
        return DSERR_INVALIDPARAM;
    if (device_->CooperativeLevel() < DSSCL_PRIORITY)
        return DSERR_PRIOLEVELNEEDED;
    // Checks run in order: null, level, injected fault, validity. A valid format other than the
    // mix format gives DSERR_UNSUPPORTED rather than DSERR_BADFORMAT.
    if (device_->Driver().Faults() & kFaultSetFormat)
        return DSERR_GENERIC;
    if (!IsPlayablePcm(*format))
        return DSERR_BADFORMAT;
    return SameFormat(*format, MixFormat()) ? DS_OK : DSERR_UNSUPPORTED;
}

HRESULT PrimaryBuffer::SetVolume(int32_t)
{
    return DSERR_CONTROLUNAVAIL;
}

HRESULT PrimaryBuffer::SetFrequency(uint32_t)
{
    return DSERR_CONTROLUNAVAIL;
}

HRESULT PrimaryBuffer::Stop()
{
    return DSERR_PRIOLEVELNEEDED;
}

HRESULT PrimaryBuffer::Unlock(void*, uint32_t, void*, uint32_t)
{
    return DSERR_INVALIDCALL;
}

HRESULT PrimaryBuffer::Restore()
{
    // The class holds no PCM memory of its own, so Restore has nothing to bring back.
    return DS_OK;
}

} // namespace dsound
