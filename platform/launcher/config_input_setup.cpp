// Launcher: the setup sub-dialog of the keyboard or a pad, and the window both sub-dialogs are made and run in.

#include "platform/launcher/config_input_sub.h"

#include "base/kov/kovformat.h"
#include "platform/launcher/config_input_devices.h"
#include "platform/launcher/config_input_settings.h"
#include "platform/launcher/config_input_text.h"
#include "platform/msw/controls.h"
#include "platform/msw/modal.h"
#include "platform/msw/msw.h"

#include <array>

namespace {

// Caption and system menu only, so the window is neither resizable nor maximisable;
// AdjustWindowRect sizes the frame from the same style.
constexpr DWORD kSubDialogStyle = WS_CAPTION | WS_SYSMENU;

HWND control(KOVRA_MSW_CONFIG_SETUP& setup, DWORD exStyle, const char16_t* className, const char16_t* text,
    DWORD style, int32_t x, int32_t y, int32_t width, int32_t height)
{
    return _kovMswConfigCreateControl(exStyle, className, text, style, x, y, width, height, setup.window,
        setup.dialog->instance);
}

// Runs on WM_CREATE: lays out the sub-dialog from the client rectangle downwards, then applies the
// current type and fills the grid.
void create(KOVRA_MSW_CONFIG_SETUP& setup, HWND window)
{
    setup.window = window;
    const KOVRA_MSW_CONFIG_DESC& desc = setup.desc();
    RECT client{};
    GetClientRect(window, &client);
    const int32_t m = _kovMswConfigH(4);
    const int32_t line = _kovMswConfigH(8);
    const int32_t edit = _kovMswConfigH(14);
    const int32_t buttonHeight = _kovMswConfigH(16);
    const int32_t okWidth = _kovMswConfigH(54);
    const int32_t x = client.left + m;
    const int32_t w = client.right - client.left - 2 * m;
    int32_t y = client.top + m;

    // OK and Cancel sit side by side at the bottom right.
    const int32_t bottomRow = client.bottom - m - buttonHeight;
    // The default button: Enter confirms.
    setup.ok = control(setup, 0, WC_BUTTON, u"OK", WS_VISIBLE | BS_DEFPUSHBUTTON, client.right - 2 * m - 2 * okWidth, bottomRow, okWidth,
        buttonHeight);
    setup.cancel = control(setup, 0, WC_BUTTON, u"キャンセル", WS_VISIBLE, client.right - m - okWidth, bottomRow,
        okWidth, buttonHeight);

    // The type list exists only with two or more types; otherwise typeList stays null and the type
    // is fixed at 0.
    if (desc.inputTypeCount >= 2) {
        setup.typeLabel = control(setup, 0, WC_STATIC, u"入力方法の種類", WS_VISIBLE | SS_LEFTNOWORDWRAP, x, y, w, line);
        // A drop-down combo's height includes its open list, hence the larger height.
        setup.typeList = control(setup, 0, WC_COMBOBOX, u"", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, x, y + line, w,
            _kovMswConfigH(98));
        for (uint32_t type = 0; type < desc.inputTypeCount; ++type)
            _kovMswComboAdd(setup.typeList, _inputName(desc.inputTypes[type].name), static_cast<LPARAM>(type));
        y += line + buttonHeight + m;
    }
    if (setup.isKeyboard()) {
        setup.description = control(setup, 0, WC_STATIC, u"キーボードはコントローラ1として機能します。",
            WS_VISIBLE | SS_LEFTNOWORDWRAP, x, y, w, line);
    } else {
        const int32_t buttonWidth = _kovMswConfigH(38);
        setup.description =
            control(setup, 0, WC_STATIC, u"使用するコントローラ", WS_VISIBLE | SS_LEFTNOWORDWRAP, x, y, w, line);
        setup.deviceEdit = control(setup, WS_EX_CLIENTEDGE, WC_EDIT, u"", WS_VISIBLE | ES_READONLY, x, y + line,
            w - _kovMswConfigH(2) - buttonWidth, edit);
        setup.deviceButton = control(setup, 0, WC_BUTTON, u"設定", WS_VISIBLE, x + w - buttonWidth,
            y + line + edit - buttonHeight, buttonWidth, buttonHeight);
    }
    // The device row's height is added for the keyboard too, so the heading sits at the same place
    // in both dialogs.
    y += line + edit + m;
    setup.heading = control(setup, 0, WC_STATIC, u"使用するボタン\r\n(*印は必須ボタンです)", WS_VISIBLE, x, y, w, 2 * line);

    const int32_t gridTop = y + 2 * line;
    const int32_t cellEdit = _kovMswConfigH(64);
    const int32_t editGap = _kovMswConfigH(2);
    // Buttons fill columns of eight from top to bottom: n = 9 lands in the second column, second
    // row. They are made hidden, and _inputSetupSetType shows those of the type.
    for (uint32_t n = 0; n < KOV_MSW_INPUT_COUNT; ++n) {
        const int32_t cellX = client.left + m + static_cast<int32_t>(n / 8) * (cellEdit + okWidth + editGap + m);
        const int32_t cellY = gridTop + static_cast<int32_t>(n % 8) * (m + buttonHeight);
        setup.gridButtons[n] = control(setup, 0, WC_BUTTON, u"", 0, cellX, cellY, okWidth, buttonHeight);
        setup.gridEdits[n] = control(setup, WS_EX_CLIENTEDGE, WC_EDIT, u"", ES_READONLY, cellX + okWidth + editGap,
            cellY + (buttonHeight - edit) / 2, cellEdit, edit);
    }

    // Forcing the saved type sets requiredCount and the grid labels while keeping the loaded
    // assignments, since those are reset only when the type actually changes.
    setup.type = setup.isKeyboard() ? setup.settings.keyboardType : setup.settings.padTypes[setup.index];
    _inputSetupSetType(setup.type, setup, true);
    _inputSetupRefresh(setup);
}

// "OK": the keys or codes beyond the type's buttons go, and the working copy
// becomes the game's settings.
void confirm(KOVRA_MSW_CONFIG_SETUP& setup)
{
    KOVRA_MSW_INPUT_SETTING& settings = setup.settings;
    // With a 10-button type, slots 10 onward are cleared before the copy is kept.
    for (uint32_t n = _inputButtonCount(setup.desc(), setup.type); n < KOV_MSW_INPUT_COUNT; ++n) {
        if (setup.isKeyboard())
            settings.keyboardKeys[n] = 0;
        else
            settings.padCodes[setup.index][n] = 0;
    }
    *setup.desc().input = settings;
    PostMessageW(setup.window, WM_CLOSE, 0, 0);
}

void command(KOVRA_MSW_CONFIG_SETUP& setup, uint16_t code, HWND control)
{
    if (!control)
        return;
    // Other notifications of the type list fall through to the grid loop and match nothing.
    if (control == setup.typeList && code == CBN_SELCHANGE) {
        _inputSetupSetType(static_cast<uint32_t>(_kovMswComboGetData(setup.typeList)), setup, false);
        _inputSetupRefresh(setup);
    } else if (control == setup.deviceButton) {
        _inputAssignRun(setup, KOV_MSW_CONFIG_DEVICE);
        // The refresh shows the device and assignments as they stand after the assign sub-dialog
        // returns.
        _inputSetupRefresh(setup);
    } else if (control == setup.ok) {
        confirm(setup);
    } else if (control == setup.cancel) {
        PostMessageW(setup.window, WM_CLOSE, 0, 0);
    } else {
        for (uint32_t n = 0; n < KOV_MSW_INPUT_COUNT; ++n) {
            if (control == setup.gridButtons[n]) {
                _inputAssignRun(setup, n);
                _inputSetupRefresh(setup);
                return;
            }
        }
    }
}

} // namespace

// The frame is sized so the client area is exactly clientWidth by clientHeight, then centred on
// the screen; binding goes to KOV_MSW_CONFIG_CLASS as the creation parameter.
HWND _inputSubDialogCreate(int32_t clientWidth, int32_t clientHeight, const char16_t* title, HWND owner,
    HINSTANCE instance, KOVRA_MSW_CONFIG_PROC& binding)
{
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&frame, kSubDialogStyle, false);
    const int32_t width = frame.right - frame.left;
    const int32_t height = frame.bottom - frame.top;
    const int32_t x = (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2;
    const int32_t y = (GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2;
    return CreateWindowExW(
        0, KOV_MSW_CONFIG_CLASS, title, kSubDialogStyle, x, y, width, height, owner, nullptr, instance, &binding);
}

void _inputSubDialogRun(HWND window, HWND owner)
{
    // Focus is taken away during the modal run and given back afterwards only if that window still
    // exists, is visible and is enabled.
    const HWND focus = GetFocus();
    SetFocus(nullptr);
    msw::runModal(window, owner);
    if (IsWindow(focus) && IsWindowVisible(focus) && IsWindowEnabled(focus))
        SetFocus(focus);
}

void _inputSetupRun(uint32_t index, KOVRA_MSW_CONFIG& config)
{
    if (!config.desc->input)
        return;
    // setup lives on this stack frame and the window's procedure reaches it through binding, so it
    // has to outlive the modal run, which ends before this function returns.
    KOVRA_MSW_CONFIG_SETUP setup{};
    setup.dialog = &config;
    setup.index = index;
    // A working copy: the sub-dialog edits setup.settings, and only confirm writes it back.
    setup.settings = *config.desc->input;
    KOVRA_MSW_CONFIG_PROC binding{_inputSetupProc, &setup};

    const int32_t m = _kovMswConfigH(4);
    // Two grid columns of button, gap, edit and margin each, plus the left margin, matching the
    // column stride in create.
    const int32_t width = 2 * (_kovMswConfigH(54) + _kovMswConfigH(2) + _kovMswConfigH(64) + m) + m;
    // Ten button heights for the type row, eight grid rows and the OK row; four lines for the type
    // label, device label and two-line heading; one edit for the device.
    const int32_t height = 10 * _kovMswConfigH(16) + 4 * _kovMswConfigH(8) + 12 * m + _kovMswConfigH(14);
    std::array<char16_t, 32> title;
    if (setup.isKeyboard())
        kovStrFormat(title.data(), title.size(), u"キーボードの設定");
    else
        kovStrFormat(title.data(), title.size(), u"コントローラ%uの設定", index + 1);
    const HWND window = _inputSubDialogCreate(width, height, title.data(), config.window, config.instance, binding);
    // Without a window no dialog runs and the settings stay as they were.
    if (!window)
        return;
    _inputSubDialogRun(window, config.window);
}

LRESULT _inputSetupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void* user)
{
    KOVRA_MSW_CONFIG_SETUP& setup = *static_cast<KOVRA_MSW_CONFIG_SETUP*>(user);
    switch (message) {
    case WM_CREATE:
        // create runs inside CreateWindowExW, before _inputSubDialogCreate returns the handle.
        create(setup, window);
        return 0;
    case WM_COMMAND:
        command(setup, HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        break;
    case WM_CLOSE:
        // PostQuitMessage posts WM_QUIT to the message loop; returning 0 keeps DefWindowProcW from
        // destroying the window here.
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void _inputSetupSetType(uint32_t type, KOVRA_MSW_CONFIG_SETUP& setup, bool force)
{
    const KOVRA_MSW_CONFIG_DESC& desc = setup.desc();
    // With fewer than two types the type is always 0; otherwise it is clamped to the last one, so
    // 7 with three types becomes 2.
    if (desc.inputTypeCount < 2)
        type = 0;
    else if (type >= desc.inputTypeCount)
        type = desc.inputTypeCount - 1;
    // Without force an unchanged type does nothing; with force the labels are redone, but settings
    // are reset only when the type differs.
    if (!force && type == setup.type)
        return;
    setup.requiredCount = _inputRequiredCount(desc, type);
    if (type != setup.type) {
        if (setup.isKeyboard())
            _inputSetKeyboardType(setup.settings, type, desc);
        else
            _inputSetPadType(setup.index, setup.settings, type, desc);
        setup.type = type;
    }
    const uint32_t buttons = _inputButtonCount(desc, type);
    for (uint32_t n = 0; n < KOV_MSW_INPUT_COUNT; ++n) {
        if (n >= buttons) {
            ShowWindow(setup.gridButtons[n], SW_HIDE);
            ShowWindow(setup.gridEdits[n], SW_HIDE);
            continue;
        }
        std::array<char16_t, 32> text;
        // Required buttons get a trailing asterisk, as the heading explains.
        kovStrFormat(text.data(), text.size(), _inputIsRequired(desc, type, n) ? u"%ls*" : u"%ls",
            _inputName(desc.inputTypes[type].buttons[n].name));
        SetWindowTextW(setup.gridButtons[n], text.data());
        ShowWindow(setup.gridButtons[n], SW_SHOW);
        ShowWindow(setup.gridEdits[n], SW_SHOW);
    }
}

void _inputSetupRefresh(KOVRA_MSW_CONFIG_SETUP& setup)
{
    const KOVRA_MSW_CONFIG_DESC& desc = setup.desc();
    const KOVRA_MSW_INPUT_SETTING& settings = setup.settings;
    const uint32_t buttons = _inputButtonCount(desc, setup.type);
    // typeList is null when there is only one type, so there is nothing to select.
    if (setup.typeList)
        _kovMswComboSelectData(setup.typeList, static_cast<LPARAM>(setup.type));
    if (setup.isKeyboard()) {
        IDirectInputDevice8W* keyboard = setup.dialog->keyboard;
        for (uint32_t n = 0; n < buttons; ++n) {
            // Without a keyboard device the grid buttons are disabled and every key reads なし.
            EnableWindow(setup.gridButtons[n], keyboard != nullptr);
            SetWindowTextW(setup.gridEdits[n],
                keyboard ? _inputKeyName(keyboard, settings.keyboardKeys[n]).c_str() : u"なし");
        }
        return;
    }
    const KOVRA_MSW_CONFIG_PAD* device = _inputFindPadDevice(setup.index, settings, *setup.dialog);
    SetWindowTextW(setup.deviceEdit, device ? device->instance.tszProductName : u"なし");
    for (uint32_t n = 0; n < buttons; ++n) {
        if (!device) {
            EnableWindow(setup.gridButtons[n], false);
            SetWindowTextW(setup.gridEdits[n], u"なし");
            continue;
        }
        // An optional button can be set only when the pad has more input codes than the type
        // requires: 6 codes against 6 required leaves only the required buttons enabled.
        EnableWindow(setup.gridButtons[n], _inputIsRequired(desc, setup.type, n) || device->inputCount > setup.requiredCount);
        std::u16string label = _inputPadCodeLabel(settings.padCodes[setup.index][n], KovMswPadLabel::List);
        // Bit 0 of padAnalog marks an analog assignment, shown after the code's label.
        if (settings.padAnalog[setup.index][n] & 1)
            label += u"(アナログ)";
        SetWindowTextW(setup.gridEdits[n], label.c_str());
    }
}
