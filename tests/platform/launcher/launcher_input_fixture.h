#pragma once

#include "launcher_fixture.h"

#include "platform/input/dinput.h"
#include "platform/input/fake/fake_input_driver.h"
#include "platform/launcher/config_guid.h"
#include "platform/msw/controls.h"

#include <string>
#include <vector>

namespace launcher_test {

// The launcher with its controller tab only, over the fake input driver as
// kovMswDInput8; the keyboard focus follows the active window, as a window
// system gives it to the window it brings forward.
class ControllerLauncher : public Launcher {
protected:
    void SetUp() override
    {
        Launcher::SetUp();
        dinput8::SelectInputDriver(driver);
        driver->focusSource = [] { return GetActiveWindow(); };
        useInput(true);
        desc.video = nullptr;
        desc.inputTypes = layouts;
        desc.inputTypeCount = 2;
        desc.padCount = 2;
    }

    void TearDown() override
    {
        useInput(false);
        dinput8::SelectInputDriver(nullptr);
        Launcher::TearDown();
    }

    // Installs DirectInput over the fake driver as kovMswDInput8, or none.
    void useInput(bool on)
    {
        if (kovMswDInput8)
            kovMswDInput8->Release();
        kovMswDInput8 = nullptr;
        void* made = nullptr;
        if (on && SUCCEEDED(DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W,
                      &made, nullptr)))
            kovMswDInput8 = static_cast<IDirectInput8W*>(made);
    }

    // A pad with the first `axes` of X, Y, Z, Rx, Ry, Rz (range 0-65535).
    dinput8::FakePad& addPad(uint32_t axes = 6, uint32_t hats = 1, uint32_t buttons = 12)
    {
        dinput8::FakePad& pad = driver->addPad();
        for (uint32_t axis = 0; axis < 6; ++axis)
            pad.ranges[axis].present = axis < axes;
        pad.hats = hats;
        pad.buttons = buttons;
        for (uint32_t axis = 0; axis < 6; ++axis)
            setAxis(pad, axis, 32767);
        return pad;
    }
    static void setAxis(dinput8::FakePad& pad, uint32_t axis, int32_t value)
    {
        int32_t* axes[6] = {&pad.state.lX, &pad.state.lY, &pad.state.lZ, &pad.state.lRx, &pad.state.lRy, &pad.state.lRz};
        *axes[axis] = value;
    }

    std::string guidOf(const dinput8::FakePad& pad) const
    {
        const std::u16string text = _kovMswConfigGuidText(pad.info.instance);
        return std::string(text.begin(), text.end());
    }

    std::vector<uint32_t> keys() const { return {input.keyboardKeys, input.keyboardKeys + KOV_MSW_INPUT_COUNT}; }
    std::vector<uint32_t> codes(uint32_t pad) const
    {
        return {input.padCodes[pad], input.padCodes[pad] + KOV_MSW_INPUT_COUNT};
    }
    std::vector<uint32_t> analog(uint32_t pad) const
    {
        return {input.padAnalog[pad], input.padAnalog[pad] + KOV_MSW_INPUT_COUNT};
    }
    // 16 entries: the given ones, then zeros.
    static std::vector<uint32_t> sixteen(std::vector<uint32_t> values)
    {
        values.resize(KOV_MSW_INPUT_COUNT);
        return values;
    }

    // Steps of the scripted user.
    static std::u16string editText(int32_t nth = 0)
    {
        const HWND edit = msw::findWindow(WC_EDIT, nullptr, nth);
        return edit ? msw::snapshotControl(edit).text : u"(no edit)";
    }
    void seeEdit(std::u16string text, int32_t nth = 0)
    {
        user().then([text, nth] { return editText(nth) == text; },
            "see \"" + std::string(text.begin(), text.end()) + "\" in edit " + std::to_string(nth));
    }
    void step(std::function<void()> action)
    {
        user().then(
            [action] {
                action();
                return true;
            },
            "act");
    }
    // Opens the setup of the keyboard (row 0) or a pad (row 1 + pad) from
    // the controller tab.
    void openSetup(int32_t row)
    {
        user().choose(WC_TABCONTROL, nullptr, 0, 1).click(WC_BUTTON, u"設定", row);
    }
    // One capture tick of the assignment sub-dialog.
    void tick() { user().advance(100); }

    std::shared_ptr<dinput8::FakeInputDriver> driver = std::make_shared<dinput8::FakeInputDriver>();
    KOVRA_MSW_INPUT_BUTTON fullButtons[8] = {
        {u"左右", 6, 0xCB},
        {u"上下", 2, 0xC8},
        {u"攻撃", 0, 0x2C},
        {u"防御", 0, 0x2D},
        {u"跳躍", 0, 0x2E},
        {u"特殊", 0, 0x2F},
        {u"一時停止", 1, 0x01},
        {u"視点", 3, 0x39},
    };
    KOVRA_MSW_INPUT_BUTTON shortButtons[3] = {{u"決定", 0, 0x1C}, {u"取消", 0, 0x0E}, {u"メニュー", 1, 0x19}};
    KOVRA_MSW_INPUT_TYPE layouts[2] = {{u"標準", fullButtons, 8}, {u"簡易", shortButtons, 3}};
    // Type 0's default keys.
    const std::vector<uint32_t> fullKeys = sixteen({0xCB, 0xC8, 0x2C, 0x2D, 0x2E, 0x2F, 0x01, 0x39});
};

} // namespace launcher_test
