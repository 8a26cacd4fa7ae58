// Launcher: kovMswConfigRun, which checks the desc and runs the dialog, shown or not, until it closes.

#include "platform/launcher/config_dialog.h"

#include "base/kov/kovreport.h"
#include "platform/launcher/config_input_devices.h"
#include "platform/msw/backend.h"
#include "platform/msw/main_window.h"
#include "platform/msw/msw.h"
#include "platform/win/msw_result.h"

namespace {

constexpr DWORD kFrameStyle = WS_CAPTION | WS_SYSMENU;

// Counts within the desc's room, and a table behind every count.
bool fitsItsRoom(const KOVRA_MSW_CONFIG_DESC* desc)
{
    if (!desc || (desc->modeCount > 0 && !desc->modes))
        return false;
    if (desc->inputTypeCount > KOV_MSW_CONFIG_INPUT_TYPES || desc->padCount > KOV_MSW_CONFIG_PADS
        || (desc->inputTypeCount > 0 && !desc->inputTypes))
        return false;
    for (uint32_t type = 0; type < desc->inputTypeCount; ++type) {
        const KOVRA_MSW_INPUT_TYPE& layout = desc->inputTypes[type];
        if (layout.buttonCount > KOV_MSW_CONFIG_BUTTONS || (layout.buttonCount > 0 && !layout.buttons))
            return false;
    }
    return true;
}

bool somebodyCanAnswer()
{
    const std::shared_ptr<msw::Backend> backend = msw::currentBackend();
    return backend && backend->interactive();
}

} // namespace

KOVRA_RESULT kovMswConfigRun(const KOVRA_MSW_CONFIG_DESC* desc, int32_t show)
{
    if (!fitsItsRoom(desc))
        return KOV_MSW_BAD_ARGUMENT;
    if (show != 0 && !somebodyCanAnswer()) {
        kovReport(KOV_REPORT_MESSAGE, u"Message: [%s] 設定画面を表示できないため、保存された設定で開始します。",
            "kovMswConfigRun");
        show = 0;
    }
    KOVRA_MSW_CONFIG config{};
    config.result = KOV_MSW_CLOSED;
    config.instance = GetModuleHandleW(nullptr);
    config.desc = desc;
    config.show = show != 0;
    config.videoTab = -1;
    config.inputTab = -1;
    KOVRA_MSW_CONFIG_PROC binding{_kovMswConfigFrameProc, &config};

    const int32_t side = 30 * _kovMswConfigFontHeight;
    RECT frame{0, 0, side, side};
    AdjustWindowRect(&frame, kFrameStyle, false);
    const int32_t width = frame.right - frame.left;
    const int32_t height = frame.bottom - frame.top;
    const HWND window = CreateWindowExW(0, KOV_MSW_CONFIG_CLASS, desc->title ? desc->title : u"",
        WS_CLIPCHILDREN | kFrameStyle, (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2,
        (GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2, width, height, nullptr, nullptr, config.instance, &binding);
    if (!window)
        return KOV_MSW_NOT_MADE;
    // A session that already ended waits for nobody: the dialog is closed as
    // it stands (one that is not shown has its start waiting already).
    if (msw::sessionEnded())
        PostQuitMessage(KOV_MSW_SESSION_END_CODE);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DestroyWindow(window);
    // A loop that ended without the dialog's close leaves the devices held.
    _inputRelease(config);
    // The dialog's own close posts its quit code over the session's end; the
    // loops after this one (the network set-up's) must still end.
    if (msw::sessionEnded())
        PostQuitMessage(KOV_MSW_SESSION_END_CODE);
    return config.result;
}
