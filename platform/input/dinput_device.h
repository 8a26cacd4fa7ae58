#pragma once

#include "platform/input/dinput.h"
#include "platform/input/dinput_driver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dinput8 {

// A keyboard (without a controller) or a game controller of the layer. A
// device reads only while acquired, and acquiring takes its data format; a
// foreground device is acquired only while its window has the keyboard focus
// and loses the acquisition with the focus.
class InputDevice final : public IDirectInputDevice8W {
public:
    InputDevice(std::shared_ptr<InputDriver> driver, std::unique_ptr<Controller> controller, std::string label,
        uint32_t deviceType);

    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT GetCapabilities(DIDEVCAPS* caps) override;
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, void* context, uint32_t flags) override;
    HRESULT GetProperty(DIPROPERTY property, DIPROPHEADER* header) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT GetDeviceState(uint32_t size, void* data) override;
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
    HRESULT SetCooperativeLevel(HWND window, uint32_t flags) override;
    HRESULT Poll() override;

private:
    ~InputDevice() = default;

    bool isKeyboard() const { return !controller_; }
    bool focusLost();
    // DI_OK while acquired; a device that lost its focus or its controller is
    // unacquired here.
    HRESULT checkAcquired();
    HRESULT readState(uint32_t size, void* data);
    HRESULT range(DIPROPHEADER* header);
    HRESULT keyName(DIPROPHEADER* header);
    // The device's objects in offset order.
    std::vector<DIDEVICEOBJECTINSTANCEW> objects();
    HRESULT logged(HRESULT hr, const std::string& call);

    std::shared_ptr<InputDriver> driver_;
    std::unique_ptr<Controller> controller_;
    std::string label_;
    uint32_t deviceType_;
    uint32_t refs_ = 1;
    const DIDATAFORMAT* format_ = nullptr;
    HWND window_ = nullptr;
    uint32_t cooperation_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    bool acquired_ = false;
};

// Copies a name into a record's fixed name field, cut to fit with its
// terminator.
void copyName(char16_t (&out)[260], std::u16string_view name);

} // namespace dinput8
