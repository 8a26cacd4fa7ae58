// Launcher: its window class and procedure, and helpers for its controls, font, combo boxes and colour depths.

#include "platform/launcher/config_dialog.h"

#include "platform/msw/backend.h"
#include "platform/msw/controls.h"
#include "platform/msw/msw.h"

// Stays 0 until _kovMswConfigInit runs, and every size from _kovMswConfigH is 0 until then.
int32_t _kovMswConfigFontHeight = 0;

void _kovMswConfigInit()
{
    _kovMswConfigFontHeight = msw::fontUnit();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = _kovMswConfigWndProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    // A system colour index plus one is accepted as a class background brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(intptr_t{COLOR_BTNFACE + 1});
    windowClass.lpszClassName = KOV_MSW_CONFIG_CLASS;
    RegisterClassExW(&windowClass);
}

void _kovMswConfigTerm()
{
    UnregisterClassW(KOV_MSW_CONFIG_CLASS, GetModuleHandleW(nullptr));
}

LRESULT _kovMswConfigWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Each window's binding lives in its user data, stored below at WM_CREATE.
    auto* binding = reinterpret_cast<const KOVRA_MSW_CONFIG_PROC*>(GetWindowLongPtrW(window, GWL_USERDATA));
    // The binding arrives as the creation parameter and is kept for every later message.
    if (message == WM_CREATE) {
        binding = static_cast<const KOVRA_MSW_CONFIG_PROC*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(binding));
    }
    // Messages that arrive before WM_CREATE find no binding and take the default handling.
    if (!binding)
        return DefWindowProcW(window, message, wParam, lParam);
    return binding->handler(window, message, wParam, lParam, binding->user);
}

HWND _kovMswConfigCreateControl(DWORD exStyle, const char16_t* className, const char16_t* text, DWORD style,
    int32_t x, int32_t y, int32_t width, int32_t height, HWND parent, HINSTANCE instance)
{
    // WS_CHILD is always added. Every control gets the same id, so handlers tell them apart by
    // handle.
    const HWND control = CreateWindowExW(exStyle, className, text, WS_CHILD | style, x, y, width, height, parent,
        reinterpret_cast<HMENU>(intptr_t{KOV_MSW_CONFIG_CONTROL_ID}), instance, nullptr);
    _kovMswConfigSetFont(control);
    return control;
}

void _kovMswConfigSetFont(HWND control)
{
    // The last argument asks the control to redraw with the new font.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 1);
}

LRESULT _kovMswComboAdd(HWND combo, const char16_t* text, LPARAM data)
{
    const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // Uses the index CB_ADDSTRING returned, which is the item's real position even in a sorted
    // list.
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
    return index;
}

LPARAM _kovMswComboGetData(HWND combo)
{
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // Without a selection the index is CB_ERR, and the item-data query with it gives CB_ERR as
    // well.
    return SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
}

void _kovMswComboSelectData(HWND combo, LPARAM data)
{
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    // A linear search over every item, stopping at the first match.
    for (LRESULT i = 0; i < count; ++i) {
        if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

int32_t _videoColorBits(int32_t colorKind)
{
    switch (colorKind) {
    case KOV_MSW_VIDEO_FULLSCREEN_32:
        return 32;
    case KOV_MSW_VIDEO_FULLSCREEN_16:
        return 16;
    default:
        return 0;
    }
}
