#pragma once

#include "platform/input/dinput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dinput8 {

// One attached game controller as the driver lists it.
struct ControllerInfo {
    GUID instance; // stable for the same device across runs
    GUID product;
    uint32_t deviceType; // DI8DEVTYPE_JOYSTICK or DI8DEVTYPE_GAMEPAD
    std::u16string name;
};

// An opened game controller.
class Controller {
public:
    virtual ~Controller() = default;
    // Fetches the device's newest state; false once it is unplugged.
    virtual bool update() = 0;
    // Whether the device is still plugged in.
    virtual bool attached() = 0;
    // The state as of the last update; absent axes read 0, absent hats
    // DIJOYSTATE_POV_CENTRED, absent buttons 0.
    virtual void state(DIJOYSTATE& out) = 0;
    // The range of the axis at a DIJOYSTATE byte offset (0, 4, ... 20 the
    // axes X to Rz, 24 and 28 the sliders); false when the device has no
    // such axis.
    virtual bool axisRange(uint32_t offset, int32_t& min, int32_t& max) = 0;
    // The hats (at most 4) and buttons (at most 32) the device has, the
    // first ones of the state.
    virtual uint32_t hatCount() = 0;
    virtual uint32_t buttonCount() = 0;
};

// What the DirectInput layer stands on: the SDL2 driver by default, or a
// fake that tests script.
class InputDriver {
public:
    virtual ~InputDriver() = default;
    // The attached game controllers, in a stable order.
    virtual std::vector<ControllerInfo> controllers() = 0;
    // Null when no attached controller has that instance GUID.
    virtual std::unique_ptr<Controller> openController(const GUID& instance) = 0;
    // Whether `window` has the keyboard focus (foreground devices read only
    // then).
    virtual bool hasKeyboardFocus(HWND window) = 0;
    // The 256 key bytes by DirectInput key code, bit 7 set while down.
    virtual void keyboardState(uint8_t keys[256]) = 0;
    // Where the layer writes its calls ("<device>.<Method>(<arguments>)",
    // "!<hex code>" after a failure), or null for none.
    virtual std::vector<std::string>* callLog() { return nullptr; }
};

// The driver of the DirectInput objects made from now on; null selects the
// default (SDL2) again. Main thread.
void SelectInputDriver(std::shared_ptr<InputDriver> driver);
std::shared_ptr<InputDriver> SelectedInputDriver();

} // namespace dinput8
