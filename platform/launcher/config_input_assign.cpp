// Launcher: the assignment sub-dialog, which captures a button's key or pad input, or a pad's device.

#include "platform/launcher/config_input_sub.h"

#include "base/kov/kovformat.h"
#include "platform/launcher/config_input_auto_assign.h"
#include "platform/launcher/config_input_capture.h"
#include "platform/launcher/config_input_devices.h"
#include "platform/launcher/config_input_settings.h"
#include "platform/launcher/config_input_text.h"
#include "platform/msw/controls.h"
#include "platform/msw/msw.h"

#include <array>
#include <cstring>

namespace {

// The keyboard is shared with other applications, while pads are held exclusively. Both levels
// only work while the window is in the foreground.
constexpr uint32_t kKeyboardLevel = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
constexpr uint32_t kPadLevel = DISCL_EXCLUSIVE | DISCL_FOREGROUND;

// The index is not checked here. _inputAssignRun returns before creating the dialog when a button
// index is past the layout.
const KOVRA_MSW_INPUT_BUTTON& buttonOf(const KOVRA_MSW_CONFIG_ASSIGN& assign)
{
    const KOVRA_MSW_CONFIG_SETUP& setup = *assign.setup;
    return setup.desc().inputTypes[setup.type].buttons[assign.index];
}

bool isOptional(const KOVRA_MSW_CONFIG_ASSIGN& assign)
{
    // Flag bit 1 marks an optional button, the same bit the auto-assign code skips for
    // required-only passes.
    return (buttonOf(assign).flags & 1) != 0;
}

KOVRA_MSW_CONFIG_PAD* padDevice(const KOVRA_MSW_CONFIG_ASSIGN& assign)
{
    const KOVRA_MSW_CONFIG_SETUP& setup = *assign.setup;
    return _inputFindPadDevice(setup.index, setup.settings, *setup.dialog);
}

// A level binds a device to a window and is settled before the device is
// acquired, so the device lets go first.
void bind(IDirectInputDevice8W* device, HWND window, uint32_t level)
{
    device->Unacquire();
    device->SetCooperativeLevel(window, level);
}

std::u16string prompt(const KOVRA_MSW_CONFIG_ASSIGN& assign)
{
    std::array<char16_t, 128> text;
    if (assign.isDeviceChoice()) {
        // Pads are shown numbered from 1, so the pad at index 0 is offered as controller 1.
        const uint32_t number = assign.setup->index + 1;
        kovStrFormat(text.data(), text.size(),
            u"コントローラ%uとして使用するコントローラのボタンを押してください。\r\n"
            u"コントローラ%uを使用しない場合、「コントローラを使わない」を押してください。\r\n"
            u"(ボタン数が足りないコントローラなどは使用できません)\r\n",
            number, number);
    } else {
        const char16_t* name = _inputName(buttonOf(assign).name);
        if (assign.isKeyboard())
            kovStrFormat(text.data(), text.size(), u"「%ls」として使用するキーボードのキーを押してください。\r\n", name);
        else if (isOptional(assign))
            kovStrFormat(text.data(), text.size(),
                u"「%ls」として使用するコントローラのボタンを押してください。\r\n"
                u"「%ls」を使用しない場合、「このボタンを使わない」を押してください。\r\n",
                name, name);
        else
            kovStrFormat(text.data(), text.size(), u"「%ls」として使用するコントローラのボタンを押してください。\r\n", name);
    }
    return text.data();
}

void startCapture(KOVRA_MSW_CONFIG_ASSIGN& assign)
{
    KOVRA_MSW_CONFIG& dialog = *assign.setup->dialog;
    if (assign.isDeviceChoice()) {
        // Every pad gets a baseline, because the user may press on any of them to pick the device.
        for (const auto& pad : dialog.pads) {
            bind(pad->device, assign.window, kPadLevel);
            pad->snapshot = DIJOYSTATE{};
            pad->snapshotTaken = _kovMswInputReadState(pad->device, &pad->snapshot, sizeof pad->snapshot);
        }
    } else if (assign.isKeyboard()) {
        // The snapshot is cleared even without a keyboard, so no stale key state is compared
        // later.
        std::memset(assign.keyboardSnapshot, 0, sizeof assign.keyboardSnapshot);
        if (dialog.keyboard) {
            bind(dialog.keyboard, assign.window, kKeyboardLevel);
            assign.keyboardSnapshotTaken =
                _kovMswInputReadState(dialog.keyboard, assign.keyboardSnapshot, sizeof assign.keyboardSnapshot);
        }
    } else {
        assign.padSnapshot = DIJOYSTATE{};
        if (KOVRA_MSW_CONFIG_PAD* pad = padDevice(assign)) {
            bind(pad->device, assign.window, kPadLevel);
            assign.padSnapshotTaken = _kovMswInputReadState(pad->device, &assign.padSnapshot, sizeof assign.padSnapshot);
        }
    }
    // The timer drives polling: each WM_TIMER tick compares a fresh read with the last snapshot.
    SetTimer(assign.window, KOV_MSW_CONFIG_CAPTURE_TIMER, KOV_MSW_CONFIG_CAPTURE_PERIOD, nullptr);
}

// The devices go back to the launcher dialog.
void endCapture(KOVRA_MSW_CONFIG_ASSIGN& assign)
{
    KOVRA_MSW_CONFIG& dialog = *assign.setup->dialog;
    if (assign.isDeviceChoice()) {
        for (const auto& pad : dialog.pads)
            bind(pad->device, dialog.window, kPadLevel);
    } else if (assign.isKeyboard()) {
        if (dialog.keyboard)
            bind(dialog.keyboard, dialog.window, kKeyboardLevel);
    } else if (KOVRA_MSW_CONFIG_PAD* pad = padDevice(assign)) {
        bind(pad->device, dialog.window, kPadLevel);
    }
    // Killing the timer stops polling before the window's loop ends.
    KillTimer(assign.window, KOV_MSW_CONFIG_CAPTURE_TIMER);
}

void captureKey(KOVRA_MSW_CONFIG_ASSIGN& assign)
{
    IDirectInputDevice8W* keyboard = assign.setup->dialog->keyboard;
    uint8_t keys[256];
    // On a failed read the snapshot is kept, and the next tick tries again.
    if (!keyboard || !_kovMswInputReadState(keyboard, keys, sizeof keys))
        return;
    bool found = false;
    if (assign.keyboardSnapshotTaken) {
        // A key counts when its high bit is set now and was clear in the snapshot. With several
        // new keys, the highest code wins, because the loop keeps going.
        for (uint32_t code = 0; code < sizeof keys; ++code) {
            if ((keys[code] & 0x80) && !(assign.keyboardSnapshot[code] & 0x80)) {
                assign.candidateKey = code;
                found = true;
            }
        }
    }
    // Updating the snapshot on every tick means a held key is not found again on the next tick.
    std::memcpy(assign.keyboardSnapshot, keys, sizeof keys);
    assign.keyboardSnapshotTaken = true;
    if (found)
        _inputAssignRefresh(assign);
}

void capturePadButton(KOVRA_MSW_CONFIG_ASSIGN& assign)
{
    KOVRA_MSW_CONFIG_PAD* pad = padDevice(assign);
    DIJOYSTATE state;
    if (!pad || !_kovMswInputReadState(pad->device, &state, sizeof state))
        return;
    // The first successful read only sets the baseline. Of several inputs found at once, the last
    // one is taken.
    const std::vector<KOVRA_PAD_CODE> finds =
        assign.padSnapshotTaken ? _inputCaptureFinds(*pad, assign.padSnapshot, state) : std::vector<KOVRA_PAD_CODE>{};
    assign.padSnapshot = state;
    assign.padSnapshotTaken = true;
    if (finds.empty())
        return;
    assign.candidateCode = finds.back();
    assign.candidateAnalog = 0;
    _inputAssignRefresh(assign);
}

void captureDevice(KOVRA_MSW_CONFIG_ASSIGN& assign)
{
    KOVRA_MSW_CONFIG_PAD* found = nullptr;
    for (const auto& pad : assign.setup->dialog->pads) {
        DIJOYSTATE state;
        if (!_kovMswInputReadState(pad->device, &state, sizeof state))
            continue;
        // When several pads change in one tick, the last one in the list is chosen.
        if (pad->snapshotTaken && !_inputCaptureFinds(*pad, pad->snapshot, state).empty())
            found = pad.get();
        pad->snapshot = state;
        pad->snapshotTaken = true;
    }
    if (!found)
        return;
    assign.candidateDevice = found;
    _inputAssignRefresh(assign);
}

void create(KOVRA_MSW_CONFIG_ASSIGN& assign, HWND window)
{
    assign.window = window;
    const HINSTANCE instance = assign.setup->dialog->instance;
    RECT client{};
    GetClientRect(window, &client);
    // Sizes go through _kovMswConfigH so the layout follows the dialog's unit scaling.
    const int32_t m = _kovMswConfigH(4);
    const int32_t line = _kovMswConfigH(8);
    const int32_t edit = _kovMswConfigH(14);
    const int32_t buttonHeight = _kovMswConfigH(16);
    const int32_t okWidth = _kovMswConfigH(54);
    const int32_t x = client.left + m;
    const int32_t w = client.right - client.left - 2 * m;
    int32_t y = client.top + m;
    auto control = [&](DWORD exStyle, const char16_t* className, const char16_t* text, DWORD style, int32_t cx,
                       int32_t cy, int32_t width, int32_t height) {
        return _kovMswConfigCreateControl(exStyle, className, text, WS_VISIBLE | style, cx, cy, width, height, window,
            instance);
    };

    // The OK and Cancel buttons sit on one row at the bottom, with Cancel rightmost.
    const int32_t bottomRow = client.bottom - m - buttonHeight;
    // The default button: Enter confirms, where the keys are not what the
    // dialog captures.
    assign.ok = control(0, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON, client.right - 2 * m - 2 * okWidth, bottomRow, okWidth, buttonHeight);
    assign.cancel = control(0, WC_BUTTON, u"キャンセル", 0, client.right - m - okWidth, bottomRow, okWidth, buttonHeight);
    assign.prompt = control(0, WC_STATIC, prompt(assign).c_str(), 0, x, y, w, 5 * line);
    y += 5 * line;
    const char16_t* current = assign.isDeviceChoice() ? u"現在設定されているコントローラ"
        : assign.isKeyboard()                        ? u"現在設定されているキー"
                                                     : u"現在設定されているボタン";
    assign.currentLabel = control(0, WC_STATIC, current, SS_LEFTNOWORDWRAP, x + m, y, w - m, line);
    assign.currentEdit = control(WS_EX_CLIENTEDGE, WC_EDIT, u"", ES_READONLY, x + m, y + line, w - m, edit);
    // Only the device choice and optional pad buttons can be left unused; a keyboard key always
    // needs a value.
    const char16_t* notUsed = assign.isDeviceChoice() ? u"コントローラを使わない"
        : (!assign.isKeyboard() && isOptional(assign)) ? u"このボタンを使わない"
                                                         : nullptr;
    if (notUsed) {
        const int32_t width = _kovMswConfigH(86);
        assign.notUsed = control(0, WC_BUTTON, notUsed, 0, x + w - width, y + line + edit + m, width, buttonHeight);
    }
    // Refreshing before capture starts shows the current assignment until something new is
    // pressed.
    _inputAssignRefresh(assign);
    startCapture(assign);
}

void confirmKey(KOVRA_MSW_CONFIG_ASSIGN& assign)
{
    KOVRA_MSW_CONFIG_SETUP& setup = *assign.setup;
    uint32_t* keys = setup.settings.keyboardKeys;
    // Keys are swapped, not duplicated. If A holds 30 and B holds 31, assigning 31 to A gives B
    // the 30.
    const uint32_t old = keys[assign.index];
    for (uint32_t n = 0; n < _inputButtonCount(setup.desc(), setup.type); ++n) {
        if (n != assign.index && keys[n] == assign.candidateKey)
            keys[n] = old;
    }
    keys[assign.index] = assign.candidateKey;
}

void confirmPadButton(KOVRA_MSW_CONFIG_ASSIGN& assign)
{
    KOVRA_MSW_CONFIG_SETUP& setup = *assign.setup;
    const KOVRA_MSW_INPUT_TYPE& layout = setup.desc().inputTypes[setup.type];
    KOVRA_PAD_CODE* codes = setup.settings.padCodes[setup.index];
    const KOVRA_PAD_CODE code = assign.candidateCode;
    // Code 0 means unassigned, so clearing a button never disturbs the others.
    if (code != 0) {
        assign.candidateAnalog = 0;
        // The analog question is asked only for buttons with flag 4 and codes 1 to 12, the range
        // auto-assign gives to axes. Any other answer or case leaves the mark at 0.
        if ((buttonOf(assign).flags & 4) && code >= 1 && code <= 12
            && MessageBoxW(assign.window,
                   u"選んだボタンはアナログ対応ですか？\r\n\r\n"
                   u"(アナログ非対応のコントローラで「アナログ対応」を選択した場合、\r\n"
                   u" 移動が常にダッシュになってしまうなどの不具合が発生するので注意してください)",
                   u"ボタンの種類選択", MB_YESNO)
                == IDYES)
            assign.candidateAnalog = 1;
        // As with keys, another button holding this code takes this button's old code.
        const KOVRA_PAD_CODE old = codes[assign.index];
        for (uint32_t n = 0; n < layout.buttonCount; ++n) {
            if (n != assign.index && codes[n] == code)
                codes[n] = old;
        }
    }
    codes[assign.index] = code;
    setup.settings.padAnalog[setup.index][assign.index] = assign.candidateAnalog;
    // The index just set is passed so that an optional button assigned here is not moved into an
    // empty required one.
    _inputFillRequired(setup.settings, setup.index, layout, assign.index);
}

void confirmDevice(KOVRA_MSW_CONFIG_ASSIGN& assign)
{
    KOVRA_MSW_CONFIG_SETUP& setup = *assign.setup;
    KOVRA_MSW_INPUT_SETTING& settings = setup.settings;
    const uint32_t pad = setup.index;
    const KOVRA_MSW_CONFIG_PAD* device = assign.candidateDevice;
    // No device, or one with fewer inputs than the type needs, turns the pad off instead.
    if (!device || device->inputCount < setup.requiredCount) {
        settings.padFlags[pad] = 0;
        return;
    }
    const GUID& instance = device->instance.guidInstance;
    // Another pad using the same device is turned off, so one device serves at most one pad.
    for (uint32_t other = 0; other < setup.desc().padCount; ++other) {
        if (other != pad && (settings.padFlags[other] & 1) && settings.padInstances[other] == instance)
            settings.padFlags[other] = 0;
    }
    settings.padFlags[pad] = 1;
    settings.padInstances[pad] = instance;
    settings.padTypes[pad] = setup.type;
    // All old assignments are cleared, so auto-assign starts from an empty pad.
    for (uint32_t n = 0; n < KOV_MSW_INPUT_COUNT; ++n) {
        settings.padCodes[pad][n] = 0;
        settings.padAnalog[pad][n] = 0;
    }
    // An unknown type leaves the pad in use with no assignments.
    if (setup.type < setup.desc().inputTypeCount) {
        const KOVRA_MSW_INPUT_TYPE& layout = setup.desc().inputTypes[setup.type];
        _inputAutoAssign(settings, pad, layout, *device);
        _inputFillRequired(settings, pad, layout, KOV_MSW_CONFIG_DEVICE);
    }
}

void command(KOVRA_MSW_CONFIG_ASSIGN& assign, HWND control)
{
    if (!control)
        return;
    // "Not used" only clears the choice shown. Nothing is saved until OK confirms it.
    if (control == assign.notUsed) {
        assign.candidateDevice = nullptr;
        assign.candidateCode = 0;
        assign.candidateAnalog = 0;
        _inputAssignRefresh(assign);
    } else if (control == assign.ok) {
        if (assign.isDeviceChoice())
            confirmDevice(assign);
        else if (assign.isKeyboard())
            confirmKey(assign);
        else
            confirmPadButton(assign);
        // Closing goes through WM_CLOSE, so endCapture returns the devices to the launcher dialog.
        PostMessageW(assign.window, WM_CLOSE, 0, 0);
    } else if (control == assign.cancel) {
        PostMessageW(assign.window, WM_CLOSE, 0, 0);
    }
}

} // namespace

void _inputAssignRun(KOVRA_MSW_CONFIG_SETUP& setup, uint32_t index)
{
    KOVRA_MSW_CONFIG_ASSIGN assign{};
    assign.setup = &setup;
    assign.index = index;
    if (assign.isDeviceChoice()) {
        // The device choice starts from the pad's current device, so OK without a press keeps it.
        assign.candidateDevice = _inputFindPadDevice(setup.index, setup.settings, *setup.dialog);
    } else if (index >= _inputButtonCount(setup.desc(), setup.type)) {
        return;
    } else if (assign.isKeyboard()) {
        assign.candidateKey = setup.settings.keyboardKeys[index];
    } else {
        assign.candidateCode = setup.settings.padCodes[setup.index][index];
        assign.candidateAnalog = setup.settings.padAnalog[setup.index][index];
    }
    // The proc reaches assign through this pointer, which is valid only until this function
    // returns.
    KOVRA_MSW_CONFIG_PROC binding{_inputAssignProc, &assign};
    const int32_t m = _kovMswConfigH(4);
    // The client area is 240 by 120 scaled units plus a margin on each side.
    const HWND window = _inputSubDialogCreate(_kovMswConfigH(240) + 2 * m, _kovMswConfigH(120) + 2 * m, u"",
        setup.window, setup.dialog->instance, binding);
    if (!window)
        return;
    SetWindowTextW(window, assign.isDeviceChoice() ? u"コントローラの設定" : u"ボタンの設定");
    _inputSubDialogRun(window, setup.window);
}

LRESULT _inputAssignProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void* user)
{
    KOVRA_MSW_CONFIG_ASSIGN& assign = *static_cast<KOVRA_MSW_CONFIG_ASSIGN*>(user);
    switch (message) {
    case WM_CREATE:
        create(assign, window);
        return 0;
    case WM_TIMER:
        // Other timers fall through to default processing.
        if (wParam != KOV_MSW_CONFIG_CAPTURE_TIMER)
            break;
        if (assign.isDeviceChoice())
            captureDevice(assign);
        else if (assign.isKeyboard())
            captureKey(assign);
        else
            capturePadButton(assign);
        return 0;
    case WM_COMMAND:
        command(assign, reinterpret_cast<HWND>(lParam));
        break;
    case WM_GETDLGCODE:
        // While it waits for a key, every key (Tab, Enter, Escape too) is the
        // key to assign, not a key of the dialog.
        if (assign.isKeyboard())
            return DLGC_WANTALLKEYS;
        break;
    // Returning 0 keeps DefWindowProcW from destroying the window. PostQuitMessage ends the
    // sub-dialog's message loop.
    case WM_CLOSE:
        endCapture(assign);
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void _inputAssignRefresh(KOVRA_MSW_CONFIG_ASSIGN& assign)
{
    if (assign.isDeviceChoice()) {
        const KOVRA_MSW_CONFIG_PAD* device = assign.candidateDevice;
        // A device that is too small disables OK and says so in the label, while its name is still
        // shown.
        const bool tooSmall = device && device->inputCount < assign.setup->requiredCount;
        SetWindowTextW(assign.currentEdit, device ? device->instance.tszProductName : u"なし");
        EnableWindow(assign.ok, !tooSmall);
        SetWindowTextW(assign.currentLabel,
            tooSmall ? u"現在設定されているコントローラ(ボタンが足りません)" : u"現在設定されているコントローラ");
    } else if (assign.isKeyboard()) {
        SetWindowTextW(assign.currentEdit, _inputKeyName(assign.setup->dialog->keyboard, assign.candidateKey).c_str());
    } else {
        SetWindowTextW(assign.currentEdit, _inputPadCodeLabel(assign.candidateCode, KovMswPadLabel::Capture).c_str());
    }
}
