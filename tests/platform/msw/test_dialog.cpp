/*
 * Implements the test dialog: two window classes are registered, the top-level window lays out a
 * tab control with child controls during its WM_CREATE, and the tab control's procedure is
 * replaced so the children's WM_COMMAND notifications are recorded there. The TestDialog pointer
 * travels through lpCreateParams into GWL_USERDATA of the dialog and the modal window, and is set
 * on the tab control by build, so each static procedure fetches it from its window. run pumps
 * messages until WM_CLOSE posts WM_QUIT and only then destroys the window. The setup button opens
 * an owned window through msw::runModal, whose OK click logs the owner's enabled state.
 */
#include "test_dialog.h"

#include "platform/msw/controls.h"
#include "platform/msw/modal.h"
#include "platform/msw/msw.h"

#include <array>

namespace msw_test {

namespace {

constexpr char16_t kClass[] = u"FACEOFF_TEST_DIALOG";
constexpr char16_t kModalClass[] = u"FACEOFF_TEST_MODAL";
constexpr DWORD kFrameStyle = WS_CAPTION | WS_SYSMENU;

int32_t h(int32_t n)
{
    // Scales eighths of kUnit to pixels with truncating division: with kUnit 16, h(4) is 8 and
    // h(16) is 32.
    return n * TestDialog::kUnit / 8;
}

HWND child(const char16_t* className, const char16_t* text, DWORD style, int32_t x, int32_t y, int32_t width,
    int32_t height, HWND parent, DWORD exStyle = 0)
{
    // Every child gets control id 1000, so the procedures tell controls apart by the HWND in
    // lParam, never by id.
    return CreateWindowExW(exStyle, className, text, WS_CHILD | style, x, y, width, height, parent,
        reinterpret_cast<HMENU>(intptr_t{1000}), nullptr, nullptr);
}

TestDialog* dialogOf(HWND window)
{
    // Null until the window's WM_CREATE stores the pointer, so any earlier message must be handled
    // without it.
    return reinterpret_cast<TestDialog*>(GetWindowLongPtrW(window, GWL_USERDATA));
}

} // namespace

void TestDialog::registerClass()
{
    // The static initialiser runs the registration once per process; the second class reuses the
    // same struct with only procedure and name changed, so both share style and background.
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = dialogProcedure;
        // A system colour index plus one is the Win32 convention for a class background brush.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(intptr_t{COLOR_BTNFACE + 1});
        windowClass.lpszClassName = kClass;
        const bool dialog = RegisterClassExW(&windowClass) != 0;
        windowClass.lpfnWndProc = modalProcedure;
        windowClass.lpszClassName = kModalClass;
        return dialog && RegisterClassExW(&windowClass) != 0;
    }();
    static_cast<void>(registered);
}

HWND TestDialog::create()
{
    registerClass();
    // The client area is 30 units square (480 pixels); AdjustWindowRect grows it to the outer size
    // the caption and frame need, and left/top go negative, so right - left is the full outer
    // width.
    RECT rect{0, 0, 30 * kUnit, 30 * kUnit};
    AdjustWindowRect(&rect, kFrameStyle, false);
    // Passing this as the creation parameter is what dialogProcedure reads at WM_CREATE; the
    // member window is therefore set before CreateWindowExW returns.
    return CreateWindowExW(0, kClass, u"テスト", kFrameStyle | WS_CLIPCHILDREN, 40, 40, rect.right - rect.left,
        rect.bottom - rect.top, nullptr, nullptr, nullptr, this);
}

int32_t TestDialog::run()
{
    // -1 marks a failed creation, apart from the 0 and 1 results of a finished run.
    if (!create())
        return -1;
    ShowWindow(window, SW_SHOW);
    MSG message{};
    // The loop stops on WM_QUIT (0) and also on an error (-1).
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // WM_CLOSE only hides the window, so destruction and the "destroy" log entry happen here,
    // after the loop.
    DestroyWindow(window);
    return result;
}

void TestDialog::build()
{
    RECT client{};
    GetClientRect(window, &client);
    const int32_t m = h(4);
    // The tab control spans the client width minus margins and leaves room for the button row:
    // with a 480-pixel client its height is 480 - 24 - 32 = 424.
    tab = child(WC_TABCONTROL, u"", WS_VISIBLE, m, m, client.right - 2 * m, client.bottom - 3 * m - h(16), window);
    // The labels are copied into writable arrays because TCITEMW::pszText is a non-const pointer.
    std::array<char16_t, 8> general{u"一般"};
    std::array<char16_t, 8> detail{u"詳細"};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = general.data();
    SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.pszText = detail.data();
    SendMessageW(tab, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&item));
    // The pointer is stored before the procedure is replaced, since tabProcedure reads it on the
    // first message it gets.
    SetWindowLongPtrW(tab, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
    previousTabProcedure_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(tab, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&TestDialog::tabProcedure)));

    RECT page{};
    GetClientRect(tab, &page);
    // With wParam 0, TCM_ADJUSTRECT turns the tab control's rectangle into its page area below the
    // tabs; the page controls are placed in the tab control's coordinates.
    SendMessageW(tab, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&page));
    const int32_t x = page.left + m;
    const int32_t w = page.right - page.left - 2 * m;
    combo = child(WC_COMBOBOX, u"", CBS_DROPDOWNLIST | WS_VSCROLL, x, page.top + m, w, h(98), tab);
    check = child(WC_BUTTON, u"圧縮", BS_CHECKBOX, x, page.top + m + h(20), w, h(8), tab);
    edit = child(WC_EDIT, u"", ES_MULTILINE | ES_READONLY | WS_VSCROLL, x, page.top + m + h(32), w, h(40), tab,
        WS_EX_CLIENTEDGE);
    // The setup button occupies the combo box's place; showPage keeps only one page's controls
    // visible.
    setup = child(WC_BUTTON, u"設定", 0, x, page.top + m, h(38), h(16), tab);

    // Start sits two button widths plus a margin from the right edge: 480 - 2 * (108 + 8) = 248,
    // ending at 356, eight pixels before cancel at 364.
    start = child(WC_BUTTON, u"開始", WS_VISIBLE, client.right - 2 * (h(54) + m), client.bottom - h(16) - m, h(54),
        h(16), window);
    cancel = child(WC_BUTTON, u"取消", WS_VISIBLE, client.right - h(54) - m, client.bottom - h(16) - m, h(54), h(16),
        window);

    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"低"));
    // Item data 10 and 20 are what tabLog reports as "combo data N".
    SendMessageW(combo, CB_SETITEMDATA, 0, 10);
    // The second item goes through the narrow SendMessageA path, and its returned index is used to
    // attach the data instead of assuming index 1.
    const LRESULT high = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("高い"));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(high), 20);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SetWindowTextW(edit, u"一行目\r\n二行目");
    // The page controls were created without WS_VISIBLE; this shows the first page's and keeps
    // setup hidden.
    showPage(0);
}

void TestDialog::showPage(int32_t page)
{
    // Any page other than 0 or 1, such as -1 from TCM_GETCURSEL with no selection, hides every
    // page control.
    for (HWND control : {combo, check, edit})
        ShowWindow(control, page == 0 ? SW_SHOW : SW_HIDE);
    ShowWindow(setup, page == 1 ? SW_SHOW : SW_HIDE);
}

void TestDialog::runModal()
{
    RECT rect{0, 0, 10 * kUnit, 6 * kUnit};
    AdjustWindowRect(&rect, kFrameStyle, false);
    // Without WS_CHILD, the dialog window given as parent becomes the owner of this window.
    const HWND modal = CreateWindowExW(0, kModalClass, u"サブ", kFrameStyle, 80, 80, rect.right - rect.left,
        rect.bottom - rect.top, window, nullptr, nullptr, this);
    if (!modal)
        return;
    // modalOpen is true only while msw::runModal is on the stack.
    modalOpen = true;
    msw::runModal(modal, window);
    modalOpen = false;
}

LRESULT TestDialog::dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_CREATE stores the pointer and window before the lookup below, so onDialog's build already
    // sees a valid window.
    if (message == WM_CREATE) {
        auto* dialog = static_cast<TestDialog*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(dialog));
        dialog->window = window;
    }
    TestDialog* dialog = dialogOf(window);
    return dialog ? dialog->onDialog(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TestDialog::onDialog(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        dialogLog.push_back("created");
        build();
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == tab && header->code == TCN_SELCHANGE) {
            const auto page = static_cast<int32_t>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
            dialogLog.push_back("page " + std::to_string(page));
            showPage(page);
        }
        return 0;
    }
    case WM_COMMAND:
        // Start sets result before closing; cancel leaves it as it was. Posting WM_CLOSE lets the
        // current command finish before the close is handled.
        if (reinterpret_cast<HWND>(lParam) == start) {
            result = 1;
            PostMessageW(window, WM_CLOSE, 0, 0);
        } else if (reinterpret_cast<HWND>(lParam) == cancel) {
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
        return 0;
    case WM_CLOSE:
        dialogLog.push_back("close");
        // Hiding and quitting instead of destroying keeps the handles alive until run destroys the
        // window after its loop.
        ShowWindow(window, SW_HIDE);
        PostQuitMessage(0);
        return 0;
    case WM_DESTROY:
        dialogLog.push_back("destroy");
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT TestDialog::tabProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TestDialog* dialog = dialogOf(window);
    if (message == WM_COMMAND) {
        const auto control = reinterpret_cast<HWND>(lParam);
        // A BS_CHECKBOX does not toggle itself, so the state is flipped here and pushed back with
        // BM_SETCHECK.
        if (control == dialog->check && HIWORD(wParam) == BN_CLICKED) {
            dialog->compress = !dialog->compress;
            SendMessageW(control, BM_SETCHECK, dialog->compress ? BST_CHECKED : BST_UNCHECKED, 0);
            dialog->tabLog.push_back("check clicked");
            return 0;
        }
        if (control == dialog->combo && HIWORD(wParam) == CBN_SELCHANGE) {
            const LRESULT selected = SendMessageW(control, CB_GETCURSEL, 0, 0);
            dialog->tabLog.push_back("combo data " + std::to_string(SendMessageW(control, CB_GETITEMDATA, selected, 0)));
            return 0;
        }
        if (control == dialog->setup && HIWORD(wParam) == BN_CLICKED) {
            dialog->tabLog.push_back("setup clicked");
            // The modal loop runs nested inside the dispatch of the setup click.
            dialog->runModal();
            return 0;
        }
    }
    // Everything not handled above reaches the tab control's own procedure, including unmatched
    // WM_COMMAND codes.
    return CallWindowProcW(dialog->previousTabProcedure_, window, message, wParam, lParam);
}

LRESULT TestDialog::modalProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        auto* dialog = static_cast<TestDialog*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(dialog));
        // The window's only child is an OK button of 108 by 32 pixels at (8, 8).
        child(WC_BUTTON, u"OK", WS_VISIBLE, h(4), h(4), h(54), h(16), window);
        return 0;
    }
    TestDialog* dialog = dialogOf(window);
    switch (message) {
    case WM_COMMAND:
        // Any WM_COMMAND, the OK click here, records whether the owner was enabled while the modal
        // loop ran.
        dialog->ownerEnabledInModal.push_back(IsWindowEnabled(dialog->window));
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        // The quit ends the loop msw::runModal runs; this procedure does not destroy the window.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace msw_test
