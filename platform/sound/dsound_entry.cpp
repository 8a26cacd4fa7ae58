// Sound device: DirectSoundCreate and DirectSoundEnumerateA, over the selected sound driver.

#include "platform/sound/dsound.h"

#include "platform/sound/sound_device.h"
#include "platform/sound/sound_driver.h"

#include <string>

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** sound, void* outer)
{
    // The out-pointer is checked first because every later failure writes null through it.
    if (!sound)
        return DSERR_INVALIDPARAM;
    *sound = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    // Only the default device, a null GUID, can be opened.
    if (device)
        return DSERR_NODRIVER;
    dsound::SoundDevice* made = dsound::SoundDevice::Open(dsound::SelectedSoundDriver());
    if (!made)
        return DSERR_NODRIVER;
    *sound = made;
    return DS_OK;
}

HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context)
{
    if (!callback)
        return DSERR_INVALIDPARAM;
    std::shared_ptr<dsound::SoundDriver> driver = dsound::SelectedSoundDriver();
    const std::string description = driver->Description();
    const std::string module = driver->Module();
    // One call with a null GUID lists the single default device; its result is not needed, and the
    // strings stay alive in locals while it runs.
    callback(nullptr, description.c_str(), module.c_str(), context);
    return DS_OK;
}
