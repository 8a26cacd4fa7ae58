/*
 * Builds and tears down the config dialog's list of attached game pads through DirectInput. Device
 * enumeration opens each pad, and its object enumeration marks which axis directions, hat codes
 * and buttons it has, in the same slots capture reads; each axis then gets low and high thresholds
 * from its range. Pads are owned entries in config.pads, each keeping its device open until
 * _inputRelease, and are found again by instance GUID.
 */
#include "platform/launcher/config_input_devices.h"

#include "platform/win/msw_dll.h"

#include <iterator>

namespace {

// The axis objects by type GUID, in pad-code order: X, Y, Z, Rx, Ry, Rz.
const GUID* const axisTypes[6] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};

// A quarter of the range in from each end. The width of a range can exceed
// 32 bits.
void readThresholds(KOVRA_MSW_CONFIG_PAD& pad)
{
    // Every axis code gets a threshold pair, zero when the range cannot be read, so absent axes
    // still hold defined values.
    for (uint32_t code = 0; code < 12; ++code) {
        pad.lowThresholds[code] = 0;
        pad.highThresholds[code] = 0;
        // code/2*4 is the byte offset of the axis's LONG in DIJOYSTATE, so codes 2 and 3 both ask
        // about Y at offset 4.
        DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), code / 2 * 4, DIPH_BYOFFSET}, 0, 0};
        if (FAILED(pad.device->GetProperty(DIPROP_RANGE, &range.diph)))
            continue;
        // Example: a range of 0 to 65535 gives quarter 16383, so the thresholds are 16383 and
        // 49152.
        const int64_t quarter = (int64_t{range.lMax} - range.lMin) / 4;
        pad.lowThresholds[code] = static_cast<int32_t>(range.lMin + quarter);
        pad.highThresholds[code] = static_cast<int32_t>(range.lMax - quarter);
    }
}

} // namespace

int32_t _inputEnumDevice(const DIDEVICEINSTANCEW* instance, void* context)
{
    auto& config = *static_cast<KOVRA_MSW_CONFIG*>(context);
    IDirectInputDevice8W* device = _kovMswInputCreatePadDevice(instance->guidInstance, config.window);
    if (!device)
        return DIENUM_CONTINUE;
    DIDEVCAPS caps{};
    caps.dwSize = sizeof caps;
    auto pad = std::make_unique<KOVRA_MSW_CONFIG_PAD>();
    pad->instance = *instance;
    pad->device = device;
    // Either failure drops the pad, releasing the device created above, and the unique_ptr frees
    // the entry.
    if (FAILED(device->GetCapabilities(&caps)) || FAILED(device->EnumObjects(_inputEnumObject, pad.get(), DIDFT_ALL))) {
        device->Release();
        return DIENUM_CONTINUE;
    }
    // axisCount counts two codes per axis and hatCount four per hat, so inputCount is in codes,
    // which setup compares with the type's required count.
    pad->inputCount = pad->axisCount + pad->hatCount + pad->buttonCount;
    device->Unacquire();
    readThresholds(*pad);
    config.pads.push_back(std::move(pad));
    return DIENUM_CONTINUE;
}

int32_t _inputEnumObject(const DIDEVICEOBJECTINSTANCEW* object, void* context)
{
    auto& pad = *static_cast<KOVRA_MSW_CONFIG_PAD*>(context);
    for (uint32_t axis = 0; axis < std::size(axisTypes); ++axis) {
        if (object->guidType != *axisTypes[axis])
            continue;
        // Both direction codes of the axis; a second object of the same axis type is counted only
        // once.
        for (uint32_t code = axis * 2; code < axis * 2 + 2; ++code) {
            if (!pad.axisPresent[code]) {
                pad.axisPresent[code] = true;
                ++pad.axisCount;
            }
        }
        return DIENUM_CONTINUE;
    }
    if (object->guidType == GUID_POV) {
        // Four codes a hat; a fifth hat has none.
        const uint32_t hat = pad.hatCount / 4;
        if (hat < 4) {
            for (uint32_t code = hat * 4; code < hat * 4 + 4; ++code)
                pad.hatPresent[code] = true;
            pad.hatCount += 4;
        }
    } else if (object->guidType == GUID_Button && pad.buttonCount < std::size(pad.buttonPresent)) {
        // Buttons fill slots in enumeration order up to the array's size, and any further ones are
        // dropped.
        pad.buttonPresent[pad.buttonCount++] = true;
    }
    return DIENUM_CONTINUE;
}

KOVRA_MSW_CONFIG_PAD* _inputFindDevice(const KOVRA_MSW_CONFIG& config, const GUID& instance)
{
    for (const auto& pad : config.pads) {
        if (pad->instance.guidInstance == instance)
            return pad.get();
    }
    return nullptr;
}

KOVRA_MSW_CONFIG_PAD* _inputFindPadDevice(uint32_t pad, const KOVRA_MSW_INPUT_SETTING& settings,
    const KOVRA_MSW_CONFIG& config)
{
    // Bit 0 of padFlags marks a pad in use.
    if (pad >= KOV_MSW_PAD_COUNT || !(settings.padFlags[pad] & 1))
        return nullptr;
    return _inputFindDevice(config, settings.padInstances[pad]);
}

void _inputRelease(KOVRA_MSW_CONFIG& config)
{
    for (const auto& pad : config.pads)
        pad->device->Release();
    // The list is cleared after releasing and the keyboard set to null, so a second call has
    // nothing to release again.
    config.pads.clear();
    if (config.keyboard)
        config.keyboard->Release();
    config.keyboard = nullptr;
}
