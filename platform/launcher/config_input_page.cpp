// Launcher: the controller tab's page (the keyboard and pad rows), shown, hidden and opening a row's setup.

#include "platform/launcher/config_input_page.h"

#include "base/kov/kovformat.h"
#include "platform/launcher/config_input_devices.h"
#include "platform/launcher/config_input_setup.h"
#include "platform/msw/controls.h"
#include "platform/msw/msw.h"
#include "platform/win/msw_dll.h"

#include <array>

void _inputCreate(KOVRA_MSW_CONFIG& config, int32_t pageLeft, int32_t pageTop, int32_t pageWidth)
{
    // Without an input record no controls are made, and the other page functions return on the
    // same test, so their null handles are never touched.
    if (!config.desc->input)
        return;
    config.keyboard = _kovMswInputCreateKeyboardDevice(config.window);
    // With no DirectInput the pad list stays empty, and every pad row later shows なし.
    if (kovMswDInput8)
        kovMswDInput8->EnumDevices(DI8DEVCLASS_GAMECTRL, _inputEnumDevice, &config, DIEDFL_ATTACHEDONLY);

    const int32_t m = _kovMswConfigH(4);
    const int32_t line = _kovMswConfigH(8);
    const int32_t edit = _kovMswConfigH(14);
    const int32_t buttonWidth = _kovMswConfigH(38);
    const int32_t buttonHeight = _kovMswConfigH(16);
    const int32_t x = pageLeft + m;
    const int32_t w = pageWidth - 2 * m;
    // The text column stops a small gap short of the button at the right edge.
    const int32_t textWidth = w - _kovMswConfigH(2) - buttonWidth;
    const int32_t y0 = pageTop + m;
    auto control = [&](DWORD exStyle, const char16_t* className, const char16_t* text, DWORD style, int32_t cx,
                       int32_t cy, int32_t width, int32_t height) {
        return _kovMswConfigCreateControl(exStyle, className, text, style, cx, cy, width, height, config.tab,
            config.instance);
    };
    KOVRA_MSW_CONFIG_INPUT_PAGE& page = config.input;
    // No style here has WS_VISIBLE, which is how the page starts hidden until _inputShow.
    page.keyboardLabel = control(0, WC_STATIC, u"キーボード", SS_LEFTNOWORDWRAP, x, y0, textWidth, line);
    page.keyboardButton = control(0, WC_BUTTON, u"設定", 0, x + w - buttonWidth, y0, buttonWidth, buttonHeight);
    page.keyboardDescription =
        control(0, WC_STATIC, u"（コントローラ1として機能します）", SS_LEFTNOWORDWRAP, x, y0 + line, textWidth, line);
    // The first pad row starts one blank line below the keyboard description.
    int32_t y = y0 + line + m + line;
    // Rows are made for all KOV_MSW_CONFIG_PADS slots, whatever the desc's padCount; _inputShow
    // shows only the first padCount.
    for (uint32_t pad = 0; pad < KOV_MSW_CONFIG_PADS; ++pad) {
        std::array<char16_t, 10> label;
        kovStrFormat(label.data(), label.size(), u"コントローラ%u", pad + 1);
        KOVRA_MSW_CONFIG_INPUT_PAGE::PadRow& row = page.pads[pad];
        row.label = control(0, WC_STATIC, label.data(), SS_LEFTNOWORDWRAP, x, y, w, line);
        row.device = control(WS_EX_CLIENTEDGE, WC_EDIT, u"", ES_READONLY, x, y + line, textWidth, edit);
        // The button's bottom lines up with the bottom of the device edit.
        row.button = control(0, WC_BUTTON, u"設定", 0, x + w - buttonWidth, y + line + edit - buttonHeight, buttonWidth,
            buttonHeight);
        // Each row takes a label line, the edit and a margin.
        y += line + m + edit;
    }
}

void _inputShow(KOVRA_MSW_CONFIG& config)
{
    const KOVRA_MSW_INPUT_SETTING* settings = config.desc->input;
    if (!settings)
        return;
    const KOVRA_MSW_CONFIG_INPUT_PAGE& page = config.input;
    for (HWND control : {page.keyboardLabel, page.keyboardButton, page.keyboardDescription})
        ShowWindow(control, SW_SHOW);
    for (uint32_t pad = 0; pad < config.desc->padCount; ++pad) {
        const KOVRA_MSW_CONFIG_INPUT_PAGE::PadRow& row = page.pads[pad];
        for (HWND control : {row.label, row.device, row.button})
            ShowWindow(control, SW_SHOW);
        const KOVRA_MSW_CONFIG_PAD* device = _inputFindPadDevice(pad, *settings, config);
        // The product name of the pad in use, or なし when the pad is out of use or its device is
        // not in the list.
        SetWindowTextW(row.device, device ? device->instance.tszProductName : u"なし");
    }
}

void _inputHide(KOVRA_MSW_CONFIG& config)
{
    if (!config.desc->input)
        return;
    const KOVRA_MSW_CONFIG_INPUT_PAGE& page = config.input;
    for (HWND control : {page.keyboardLabel, page.keyboardButton, page.keyboardDescription})
        ShowWindow(control, SW_HIDE);
    // All rows are hidden, including those beyond padCount that were never shown.
    for (const KOVRA_MSW_CONFIG_INPUT_PAGE::PadRow& row : page.pads) {
        for (HWND control : {row.label, row.device, row.button})
            ShowWindow(control, SW_HIDE);
    }
}

bool _inputCommand(KOVRA_MSW_CONFIG& config, HWND control)
{
    if (!config.desc->input || !control)
        return false;
    // Indices below padCount are pad rows and KOV_MSW_CONFIG_KEYBOARD is the keyboard row; pad
    // indices from padCount up to the keyboard are skipped, since their rows stay hidden.
    for (uint32_t index = 0; index <= KOV_MSW_CONFIG_KEYBOARD; ++index) {
        const bool keyboard = index == KOV_MSW_CONFIG_KEYBOARD;
        if (!keyboard && index >= config.desc->padCount)
            continue;
        if (control == (keyboard ? config.input.keyboardButton : config.input.pads[index].button)) {
            // The sub-dialog runs modally and returns after it closes; showing the page again puts
            // the new device names in the rows.
            _inputSetupRun(index, config);
            _inputShow(config);
            break;
        }
    }
    return false;
}
