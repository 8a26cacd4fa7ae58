#pragma once

#include "platform/input/dinput_driver.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dinput8 {

// A game controller the test scripts: what it reports on each update, which
// axes have a range, whether it is plugged in and whether it opens.
struct FakePad {
    ControllerInfo info;
    DIJOYSTATE state{};
    struct Range {
        bool present;
        int32_t min;
        int32_t max;
    };
    std::array<Range, 8> ranges{}; // X, Y, Z, Rx, Ry, Rz, the two sliders
    uint32_t hats = 1;
    uint32_t buttons = 12;
    bool attached = true;
    bool opens = true;
    int updates = 0;
};

// The input driver of exact tests: the keyboard's key bytes, the focused
// window and the pads are the test's to set; the layer writes its calls into
// `log`.
class FakeInputDriver final : public InputDriver {
public:
    // A pad named "pad<n>" (n = its place in `pads`) with instance GUID
    // {n + 1, 0, 0, "fakepad"}, all six axes ranging 0-65535 and no
    // sliders, one hat and 12 buttons; its hats centred.
    FakePad& addPad();

    std::vector<ControllerInfo> controllers() override;
    std::unique_ptr<Controller> openController(const GUID& instance) override;
    bool hasKeyboardFocus(HWND window) override { return window && window == (focusSource ? focusSource() : focus); }
    void keyboardState(uint8_t out[256]) override;
    std::vector<std::string>* callLog() override { return &log; }

    std::array<uint8_t, 256> keys{};
    HWND focus = nullptr;
    // When set, the focused window is what it gives (a test can let the
    // focus follow the active window).
    std::function<HWND()> focusSource;
    std::vector<std::shared_ptr<FakePad>> pads;
    std::vector<std::string> log;
};

} // namespace dinput8
