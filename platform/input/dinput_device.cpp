/*
 * Implements a DirectInput device over an InputDriver: a keyboard when it has no Controller, a
 * game controller otherwise. A caller sets the data format and optionally the cooperative level,
 * then calls Acquire. After that, GetDeviceState and Poll run through checkAcquired, which drops
 * the acquisition when a foreground window loses focus or the controller is unplugged, so the
 * caller must Acquire again. Public calls return through logged, which appends to the driver's
 * call log when one exists. The reference count starts at 1, and Release deletes the object at
 * zero.
 */
#include "platform/input/dinput_device.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace dinput8 {

// A null controller makes this the keyboard; the driver is shared with the DirectInput object that
// made the device.
InputDevice::InputDevice(std::shared_ptr<InputDriver> driver, std::unique_ptr<Controller> controller,
    std::string label, uint32_t deviceType)
    : driver_(std::move(driver)), controller_(std::move(controller)), label_(std::move(label)), deviceType_(deviceType)
{
}

uint32_t InputDevice::AddRef()
{
    logged(DI_OK, "AddRef()");
    return ++refs_;
}

// Logs before the decrement so that driver_ is still alive. The count is returned from a local
// because the object may already be deleted; the destructor is private, so only this path destroys
// it.
uint32_t InputDevice::Release()
{
    logged(DI_OK, "Release()");
    const uint32_t left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

// The call text is built before the null check so that rejected calls are logged too, with "null"
// in place of the object id.
HRESULT InputDevice::GetProperty(DIPROPERTY property, DIPROPHEADER* header)
{
    const std::string call = "GetProperty(" + std::to_string(property) + ","
        + (header ? std::to_string(header->dwObj) : std::string("null")) + ")";
    if (!header)
        return logged(DIERR_INVALIDPARAM, call);
    if (property == DIPROP_RANGE)
        return logged(range(header), call);
    if (property == DIPROP_KEYNAME)
        return logged(keyName(header), call);
    return logged(DIERR_UNSUPPORTED, call);
}

// The checks run in a fixed order: format, then focus, then controller, then already acquired. A
// focus or unplug failure clears acquired_, so an acquired device whose window lost focus comes
// back unacquired with DIERR_OTHERAPPHASPRIO.
HRESULT InputDevice::Acquire()
{
    if (!format_)
        return logged(DIERR_INVALIDPARAM, "Acquire()");
    if (focusLost()) {
        acquired_ = false;
        return logged(DIERR_OTHERAPPHASPRIO, "Acquire()");
    }
    if (controller_ && !controller_->attached()) {
        acquired_ = false;
        return logged(DIERR_UNPLUGGED, "Acquire()");
    }
    if (acquired_)
        return logged(DI_NOEFFECT, "Acquire()");
    acquired_ = true;
    return logged(DI_OK, "Acquire()");
}

HRESULT InputDevice::Unacquire()
{
    const HRESULT hr = acquired_ ? DI_OK : DI_NOEFFECT;
    acquired_ = false;
    return logged(hr, "Unacquire()");
}

HRESULT InputDevice::GetDeviceState(uint32_t size, void* data)
{
    return logged(readState(size, data), "GetDeviceState(" + std::to_string(size) + ")");
}

// Formats are compared by address, so only the exported c_dfDIKeyboard or c_dfDIJoystick is
// accepted, and it must match the device kind.
HRESULT InputDevice::SetDataFormat(const DIDATAFORMAT* format)
{
    const char* name = format == &c_dfDIKeyboard ? "keyboard" : format == &c_dfDIJoystick ? "joystick" : "other";
    const std::string call = std::string("SetDataFormat(") + name + ")";
    if (acquired_)
        return logged(DIERR_ACQUIRED, call);
    if (format != (isKeyboard() ? &c_dfDIKeyboard : &c_dfDIJoystick))
        return logged(DIERR_INVALIDPARAM, call);
    format_ = format;
    return logged(DI_OK, call);
}

HRESULT InputDevice::SetCooperativeLevel(HWND window, uint32_t flags)
{
    const std::string call = "SetCooperativeLevel(" + std::to_string(flags) + ")";
    // Setting both bits of a pair gives a value equal to neither constant. For example,
    // EXCLUSIVE|NONEXCLUSIVE|FOREGROUND is rejected. Bits outside both pairs are rejected too.
    const uint32_t sharing = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const uint32_t ground = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    if ((sharing != DISCL_EXCLUSIVE && sharing != DISCL_NONEXCLUSIVE)
        || (ground != DISCL_FOREGROUND && ground != DISCL_BACKGROUND) || (flags & ~(sharing | ground)) != 0
        || (ground == DISCL_FOREGROUND && !window))
        return logged(DIERR_INVALIDPARAM, call);
    if (acquired_)
        return logged(DIERR_ACQUIRED, call);
    // Nobody may take the whole keyboard while in the background.
    if (isKeyboard() && sharing == DISCL_EXCLUSIVE && ground == DISCL_BACKGROUND)
        return logged(DIERR_UNSUPPORTED, call);
    window_ = window;
    cooperation_ = flags;
    return logged(DI_OK, call);
}

HRESULT InputDevice::Poll()
{
    HRESULT hr = checkAcquired();
    if (SUCCEEDED(hr)) {
        if (isKeyboard()) {
            hr = DI_NOEFFECT;
        } else if (!controller_->update()) {
            acquired_ = false;
            hr = DIERR_INPUTLOST;
        }
    }
    return logged(hr, "Poll()");
}

bool InputDevice::focusLost()
{
    // A background device never loses focus. Because cooperation_ starts as background, focus is
    // ignored until SetCooperativeLevel picks foreground.
    return (cooperation_ & DISCL_FOREGROUND) && !driver_->hasKeyboardFocus(window_);
}

HRESULT InputDevice::checkAcquired()
{
    if (!acquired_)
        return DIERR_NOTACQUIRED;
    if (focusLost() || (controller_ && !controller_->attached())) {
        acquired_ = false;
        return DIERR_INPUTLOST;
    }
    return DI_OK;
}

HRESULT InputDevice::readState(uint32_t size, void* data)
{
    // The size must equal the format's dwDataSize exactly: 256 for the keyboard,
    // sizeof(DIJOYSTATE) for controllers. This check comes before the acquisition check.
    if (!data || !format_ || size != format_->dwDataSize)
        return DIERR_INVALIDPARAM;
    const HRESULT hr = checkAcquired();
    if (FAILED(hr))
        return hr;
    if (isKeyboard()) {
        driver_->keyboardState(static_cast<uint8_t*>(data));
    } else {
        // The state is zeroed first, so anything Controller::state leaves unset reads as 0.
        DIJOYSTATE state{};
        controller_->state(state);
        std::memcpy(data, &state, sizeof state);
    }
    return DI_OK;
}

HRESULT InputDevice::range(DIPROPHEADER* header)
{
    if (header->dwSize != sizeof(DIPROPRANGE) || header->dwHeaderSize != sizeof(DIPROPHEADER)
        || header->dwHow != DIPH_BYOFFSET || !format_)
        return DIERR_INVALIDPARAM;
    int32_t min = 0;
    int32_t max = 0;
    // The keyboard test short-circuits before controller_ is used; dwObj is the DIJOYSTATE byte
    // offset.
    if (isKeyboard() || !controller_->axisRange(header->dwObj, min, max))
        return DIERR_OBJECTNOTFOUND;
    // The header is the first member of the range record it heads.
    auto* range = reinterpret_cast<DIPROPRANGE*>(header);
    range->lMin = min;
    range->lMax = max;
    return DI_OK;
}

HRESULT InputDevice::logged(HRESULT hr, const std::string& call)
{
    if (std::vector<std::string>* log = driver_->callLog()) {
        std::string entry = label_ + "." + call;
        // Success codes such as DI_NOEFFECT get no suffix. hr is returned unchanged so that
        // callers can write return logged(...).
        if (FAILED(hr)) {
            char code[16];
            std::snprintf(code, sizeof code, "!%08x", static_cast<uint32_t>(hr));
            entry += code;
        }
        log->push_back(std::move(entry));
    }
    return hr;
}

} // namespace dinput8
