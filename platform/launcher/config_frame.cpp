// Launcher: the dialog's frame (its tabs, the start and cancel buttons), switching pages and saving on start.

#include "platform/launcher/config_dialog.h"

#include "base/kov/kovreport.h"
#include "platform/launcher/config_ini.h"
#include "platform/launcher/config_input_devices.h"
#include "platform/launcher/config_input_page.h"
#include "platform/launcher/config_input_settings.h"
#include "platform/launcher/config_video.h"
#include "platform/msw/controls.h"
#include "platform/msw/msw.h"

#include <array>

namespace {

// The text goes through a writable copy because the tab item's text field is not const. The result
// is the new tab's index, or -1 on failure.
int32_t insertTab(HWND tab, int32_t index, const char16_t* text)
{
    std::u16string label = text;
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = label.data();
    return static_cast<int32_t>(SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

void create(KOVRA_MSW_CONFIG& config, HWND window)
{
    config.window = window;
    const KOVRA_MSW_CONFIG_DESC& desc = *config.desc;
    RECT client{};
    GetClientRect(window, &client);
    // Example: with a font unit of 16, the margin is 8, buttons are 108 by 32.
    const int32_t m = _kovMswConfigH(4);
    const int32_t buttonWidth = _kovMswConfigH(54);
    const int32_t buttonHeight = _kovMswConfigH(16);

    config.tab = _kovMswConfigCreateControl(0, WC_TABCONTROL, u"", WS_VISIBLE, m, m, client.right - 2 * m,
        client.bottom - 3 * m - buttonHeight, window, config.instance);
    // Tab indices follow which pages exist. Without a video page the info tab is 0 and the
    // controller tab is 1, and videoTab stays -1.
    int32_t tabs = 0;
    config.infoTab = insertTab(config.tab, tabs++, u"情報");
    config.videoTab = desc.video ? insertTab(config.tab, tabs++, u"ビデオ") : -1;
    config.inputTab = desc.input ? insertTab(config.tab, tabs++, u"コントローラ") : -1;
    // The config pointer is stored before the tab is subclassed, because _kovMswConfigTabProc
    // reads it on every message it receives.
    SetWindowLongPtrW(config.tab, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&config));
    config.tabPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(config.tab, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&_kovMswConfigTabProc)));

    // The buttons share the bottom row, with start to the left of cancel.
    const int32_t buttonTop = client.bottom - buttonHeight - m;
    // The default button: Enter starts the game.
    config.start = _kovMswConfigCreateControl(0, WC_BUTTON, u"ゲーム開始", WS_VISIBLE | BS_DEFPUSHBUTTON,
        client.right - 2 * (buttonWidth + m), buttonTop, buttonWidth, buttonHeight, window, config.instance);
    config.cancel = _kovMswConfigCreateControl(0, WC_BUTTON, u"キャンセル", WS_VISIBLE, client.right - buttonWidth - m,
        buttonTop, buttonWidth, buttonHeight, window, config.instance);

    // The tab's client rectangle is shrunk to its display area, where every page's controls are
    // placed.
    RECT page{};
    GetClientRect(config.tab, &page);
    SendMessageW(config.tab, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&page));
    // A child of the tab control, so its notifications go to _kovMswConfigTabProc.
    config.infoEdit = _kovMswConfigCreateControl(WS_EX_CLIENTEDGE, WC_EDIT, u"",
        WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY, page.left + m, page.top + m,
        page.right - page.left - 2 * m, page.bottom - page.top - 2 * m, config.tab, config.instance);
    _videoCreate(config, page.left, page.top, page.right - page.left);
    _inputCreate(config, page.left, page.top, page.right - page.left);

    const std::u16string ini = _kovMswConfigIniPath();
    // The saved settings are used only when the ini's "default" key is non-zero, which start
    // writes as "1".
    if (_kovMswConfigGetInt(u"default", 0, ini) != 0) {
        _videoLoadSetting(ini, config);
        _inputLoadSetting(ini, config);
    } else {
        _videoDefaultSetting(config);
        _inputDefaultSetting(config);
    }

    // Without showing, a start click is posted. It runs after WM_CREATE returns, saving the
    // settings and closing without the window appearing.
    if (!config.show)
        PostMessageW(window, WM_COMMAND, 0, reinterpret_cast<LPARAM>(config.start));
    // A made-up tab change shows the first page through the same path as a user's click.
    NMHDR change{config.tab, KOV_MSW_CONFIG_CONTROL_ID, TCN_SELCHANGE};
    SendMessageW(window, WM_NOTIFY, KOV_MSW_CONFIG_CONTROL_ID, reinterpret_cast<LPARAM>(&change));
    if (config.show) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
}

void showSelectedPage(KOVRA_MSW_CONFIG& config)
{
    // Every page is hidden first, then only the selected one is shown. _inputHide is called even
    // when there is no controller page.
    ShowWindow(config.infoEdit, SW_HIDE);
    if (config.desc->video) {
        for (HWND control : config.video.all())
            ShowWindow(control, SW_HIDE);
    }
    _inputHide(config);
    const auto selected = static_cast<int32_t>(SendMessageW(config.tab, TCM_GETCURSEL, 0, 0));
    if (selected == config.infoTab) {
        ShowWindow(config.infoEdit, SW_SHOW);
        // The information text is rebuilt on each visit to the tab.
        SetWindowTextW(config.infoEdit, _kovMswConfigMakeInfo(config, nullptr).c_str());
    } else if (selected == config.videoTab) {
        _videoShow(config);
    } else if (selected == config.inputTab) {
        _inputShow(config);
    }
}

// "ゲーム開始": every key in one replacement of the ini file, so that a
// crash never leaves half a save behind.
void start(KOVRA_MSW_CONFIG& config)
{
    // Collects every key so that one write replaces the whole file.
    KovMswConfigBatch batch;
    batch.set(u"default", u"1");
    _videoSaveSetting(config, batch);
    _inputSaveSetting(config, batch);
    const std::u16string ini = _kovMswConfigIniPath();
    // A save the ini layer refused was reported there, naming the file and
    // why: one event, one message. One the disk refused says why here,
    // where the disk tells it, as every save's report does.
    KOVRA_RESULT failure = KOV_OK;
    // Only a disk failure is reported here; a save refused by the ini layer was reported there.
    if (batch.write(ini, &failure) == KovIniSave::Failed) {
        const std::u16string why = kovResultReason(failure);
        // The reason is added after ": " only when there is one.
        kovReport(KOV_REPORT_WARNING, u"Warning: [%s] 設定を保存できませんでした。 \"%ls\"%ls", "kovMswConfigRun", ini,
            why.empty() ? why : u": " + why);
    }
    kovReportText(KOV_REPORT_INFORMATION, _kovMswConfigMakeInfo(config, u"Configuration Lists.\r\n").c_str());
    // Only a start sets the result; cancel and close leave it as it was.
    config.result = KOV_OK;
    PostMessageW(config.window, WM_CLOSE, 0, 0);
}

} // namespace

LRESULT _kovMswConfigFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void* user)
{
    KOVRA_MSW_CONFIG& config = *static_cast<KOVRA_MSW_CONFIG*>(user);
    switch (message) {
    case WM_CREATE:
        create(config, window);
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Other notifications fall through to the default handling.
        if (header->hwndFrom == config.tab && header->code == TCN_SELCHANGE) {
            showSelectedPage(config);
            return 0;
        }
        break;
    }
    case WM_COMMAND: {
        const auto control = reinterpret_cast<HWND>(lParam);
        // A null control comes from a menu or accelerator and is ignored.
        if (control && control == config.start)
            start(config);
        else if (control && control == config.cancel)
            PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    // The window is hidden and the message loop ends. Returning 0 keeps the default handling from
    // destroying the window.
    case WM_CLOSE:
        ShowWindow(window, SW_HIDE);
        PostQuitMessage(0);
        _inputRelease(config);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT _kovMswConfigTabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& config = *reinterpret_cast<KOVRA_MSW_CONFIG*>(GetWindowLongPtrW(window, GWL_USERDATA));
    if (message == WM_COMMAND) {
        const auto control = reinterpret_cast<HWND>(lParam);
        // The video handler gets the notification code and the input handler only the control. The
        // input handler is asked only when the video handler did not take the command.
        if (_videoCommand(config, HIWORD(wParam), control) || _inputCommand(config, control))
            return 0;
    }
    // Everything not handled goes to the tab control's own procedure, saved when it was
    // subclassed.
    return CallWindowProcW(config.tabPrevious, window, message, wParam, lParam);
}
