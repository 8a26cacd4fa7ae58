#pragma once

#include "platform/input/dinput_driver.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace dinput8 {

// The POV value of an SDL hat position: hundredths of a degree clockwise
// from up, DIJOYSTATE_POV_CENTRED when centred.
uint32_t povFromHat(uint8_t hat);

// The instance GUID of the `ordinal`-th attached device (in SDL's device
// order) with this SDL GUID: the SDL GUID itself for the first, which stays
// the same for the same device across runs.
GUID instanceGuid(const SDL_JoystickGUID& guid, uint32_t ordinal);

// Input from SDL2. Key events and the keyboard focus arrive through an event
// watch, so the window pump that runs SDL's event loop feeds the keyboard
// state; game controllers are SDL joysticks: axes 0-5 become X, Y, Z, Rx,
// Ry, Rz and axes 6-7 the sliders (range 0-65535), hats the POV values, the
// first 32 buttons the buttons. Window handles are SDL windows (platform/win/sdl_window.h).
class SdlInputDriver final : public InputDriver {
public:
    SdlInputDriver();
    ~SdlInputDriver() override;
    SdlInputDriver(const SdlInputDriver&) = delete;
    SdlInputDriver& operator=(const SdlInputDriver&) = delete;

    std::vector<ControllerInfo> controllers() override;
    std::unique_ptr<Controller> openController(const GUID& instance) override;
    bool hasKeyboardFocus(HWND window) override;
    void keyboardState(uint8_t keys[256]) override;

private:
    static int SDLCALL watchEvent(void* driver, SDL_Event* event);
    void handle(const SDL_Event& event);

    bool joysticks_;
    // Events can be pushed from any thread.
    std::mutex mutex_;
    std::array<uint8_t, 256> keys_{};
    uint32_t focusWindow_ = 0;
};

} // namespace dinput8
