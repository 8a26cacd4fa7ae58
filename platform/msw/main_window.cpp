/*
 * Creates, runs and destroys the game's top-level window, and keeps the close button's state and
 * the caption drag by hand from non-client mouse messages. kovMswWindowCreate hands the new record
 * to windowProc through underConstruction under a spin lock, and windowProc stores it in
 * GWL_USERDATA at WM_NCCREATE, where every later message finds it. The procedure only sets flags
 * and takes the capture (moving, closePressed, closeRequest); kovMswWindowUpdate, once a frame,
 * drains the queue, moves a dragged window and shows the pressed button. mainWindow lets
 * _kovMswWindowSessionEnd reach the live window, or post a quit message when there is none.
 */
#include "platform/msw/main_window.h"

#include "platform/msw/backend.h"
#include "platform/msw/msw.h"
#include "platform/video/video.h"

#include "base/kov/kovreport.h"
#include "base/kov/kovspinlock.h"

#include <new>

namespace {

constexpr const char16_t* CLASS_NAME = u"KOVRA_MSW_WINDOW_CLASS";
constexpr DWORD WINDOWED_STYLE = 0x06C00000; // WS_CAPTION | WS_CLIPCHILDREN | WS_CLIPSIBLINGS
constexpr DWORD FULL_SCREEN_STYLE = 0x80000000; // WS_POPUP
// Keeps size, z-order and activation while the drag moves the window each frame.
constexpr UINT MOVE_FLAGS = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
// Raises a full-screen window to topmost and shows it, leaving the position and size it was
// created with.
constexpr UINT TOPMOST_FLAGS = SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW;
// The client size used when the video setting is absent or not marked valid.
constexpr int32_t DEFAULT_WIDTH = 320;
constexpr int32_t DEFAULT_HEIGHT = 240;

// Guards underConstruction, so that two creations at once cannot hand one record to the other's
// window.
KOVRA_SPINLOCK creationLock;
// Set only while CreateWindowExW runs.
KOVRA_MSW_WINDOW* underConstruction = nullptr;
// The live main window, for the session's end.
KOVRA_MSW_WINDOW* mainWindow = nullptr;

// Null until WM_NCCREATE stores the record, so earlier messages go straight to DefWindowProcW.
KOVRA_MSW_WINDOW* recordOf(HWND hwnd)
{
    return reinterpret_cast<KOVRA_MSW_WINDOW*>(GetWindowLongPtrW(hwnd, GWL_USERDATA));
}

// Places the button at the top right in outer-window coordinates, inside the dialog frame, with
// the edge trimmed off its right and bottom. For example, with width 660, SM_CXSIZE 18,
// SM_CXDLGFRAME 3 and SM_CXEDGE 2, left is 660 - 18 - 3 = 639 and right is 639 + 18 - 2 = 655.
void layoutCloseButton(KOVRA_MSW_WINDOW& window)
{
    const int32_t fx = GetSystemMetrics(SM_CXDLGFRAME);
    const int32_t fy = GetSystemMetrics(SM_CYDLGFRAME);
    const int32_t ex = GetSystemMetrics(SM_CXEDGE);
    const int32_t ey = GetSystemMetrics(SM_CYEDGE);
    const int32_t sx = GetSystemMetrics(SM_CXSIZE);
    const int32_t sy = GetSystemMetrics(SM_CYSIZE);
    RECT outer{};
    GetWindowRect(window.hwnd, &outer);
    const int32_t width = outer.right - outer.left;
    window.closeRect.top = fy + ey;
    window.closeRect.bottom = fy + sy - ey;
    window.closeRect.left = width - sx - fx;
    window.closeRect.right = window.closeRect.left + sx - ex;
}

// Records the state the button shows; the window manager paints the frame.
void showCloseButton(KOVRA_MSW_WINDOW& window, int32_t state)
{
    window.closeState = state;
    window.closeStateActive = window.active;
}

// A negative state repeats the last one (normal if none has been shown). A state already shown
// under the same activation is skipped, so mouse moves do not reshow it every time.
void drawCloseButton(KOVRA_MSW_WINDOW& window, int32_t state)
{
    if (!window.windowed)
        return;
    if (state < 0) {
        state = window.closeState < 0 ? KOV_MSW_CLOSE_NORMAL : window.closeState;
    } else if (state == window.closeState && window.closeStateActive == window.active) {
        return;
    }
    showCloseButton(window, state);
}

// Reshows the kept state without the skip check, after activation changes or after the default
// procedure has redrawn the frame.
void redrawCloseButton(KOVRA_MSW_WINDOW& window)
{
    if (window.windowed)
        showCloseButton(window, window.closeState < 0 ? KOV_MSW_CLOSE_NORMAL : window.closeState);
}

// x and y are screen coordinates, made relative to the outer window before the test against
// closeRect, whose right and bottom are exclusive. A full-screen window has no button.
bool hitCloseButton(const KOVRA_MSW_WINDOW& window, int32_t x, int32_t y)
{
    if (!window.windowed)
        return false;
    RECT outer{};
    GetWindowRect(window.hwnd, &outer);
    x -= outer.left;
    y -= outer.top;
    const RECT& button = window.closeRect;
    return button.left <= x && x < button.right && button.top <= y && y < button.bottom;
}

// Ends a drag or a close-button press, each of which took the capture. A press posts WM_CLOSE only
// on a real button-up with the cursor still over the button; WM_CANCELMODE only cancels it.
void releaseButtons(KOVRA_MSW_WINDOW& window, bool buttonUp)
{
    if (window.moving) {
        window.moving = 0;
        ReleaseCapture();
    }
    if (window.closePressed) {
        window.closePressed = 0;
        ReleaseCapture();
        POINT cursor{};
        GetCursorPos(&cursor);
        if (buttonUp && hitCloseButton(window, cursor.x, cursor.y))
            PostMessageW(window.hwnd, WM_CLOSE, 0, 0);
    }
}

LRESULT systemCommand(KOVRA_MSW_WINDOW& window, HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // The system uses the low four bits of the command, so they are masked off before matching.
    switch (wParam & 0xFFF0) {
    // The drag is done by hand: the mouse is captured and the cursor remembered, and
    // kovMswWindowUpdate moves the window by the cursor's travel until the button is released.
    case SC_MOVE: {
        window.moving = 1;
        SetCapture(hwnd);
        POINT cursor{};
        GetCursorPos(&cursor);
        window.moveCursor = KOVRA_MSW_POINT{cursor.x, cursor.y};
        return 0;
    }
    case SC_CLOSE:
    case SC_RESTORE:
        return DefWindowProcW(hwnd, WM_SYSCOMMAND, wParam, lParam);
    case SC_DEFAULT:
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    // Every other system command is dropped.
    default:
        return 0;
    }
}

LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    KOVRA_MSW_WINDOW* record = recordOf(hwnd);
    if (!record) {
        // WM_NCCREATE is the first message that carries the window. Attaching the record here
        // gives WM_CREATE and every later message the record, and sets hwnd before CreateWindowExW
        // returns.
        if (message == WM_NCCREATE && underConstruction) {
            SetWindowLongPtrW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(underConstruction));
            underConstruction->hwnd = hwnd;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    KOVRA_MSW_WINDOW& window = *record;
    switch (message) {
    case WM_CREATE:
        layoutCloseButton(window);
        return 0;
    // A resize or theme change can move the button, so its rectangle is laid out again.
    case WM_SIZE:
    case WM_THEMECHANGED:
        layoutCloseButton(window);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ACTIVATE:
        window.active = LOWORD(wParam) != 0 ? 1 : 0;
        redrawCloseButton(window);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // The default procedure can redraw the caption for these, so the button state is shown again
    // afterwards.
    case WM_SETTEXT:
    case WM_NCPAINT:
    case WM_NCACTIVATE:
    case WM_NCUAHDRAWCAPTION: {
        const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        redrawCloseButton(window);
        return result;
    }
    case WM_PAINT:
        return 0;
    case WM_CLOSE:
        window.closeRequest = 1;
        return 0;
    case WM_CANCELMODE:
    case WM_LBUTTONUP:
        releaseButtons(window, message == WM_LBUTTONUP);
        return 0;
    // Answering HTCLOSE over the button makes the following non-client mouse messages carry
    // HTCLOSE in wParam.
    case WM_NCHITTEST:
        if (hitCloseButton(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
            return HTCLOSE;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // While the button is pressed, kovMswWindowUpdate sets its state instead, so hovering here
    // cannot override it.
    case WM_NCMOUSEMOVE:
        if (!window.closePressed)
            drawCloseButton(window, static_cast<LRESULT>(wParam) == HTCLOSE ? KOV_MSW_CLOSE_HOT : KOV_MSW_CLOSE_NORMAL);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCLBUTTONDOWN:
        if (static_cast<LRESULT>(wParam) != HTCLOSE)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        // The capture makes the button-up arrive as WM_LBUTTONUP even off the window, and
        // returning here keeps the press from DefWindowProcW.
        window.closePressed = 1;
        SetCapture(hwnd);
        return 1;
    case WM_SYSCOMMAND:
        return systemCommand(window, hwnd, wParam, lParam);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The session's end reaches the game through the main window: its quit
// request, and the close it also brings.
void closeForSessionEnd(KOVRA_MSW_WINDOW& window)
{
    window.quitRequest = 1;
    PostMessageW(window.hwnd, WM_CLOSE, 0, 0);
}

// Destroy releases whatever the record holds so far, so it can undo a half-made window.
void failCreation(KOVRA_MSW_WINDOW* window)
{
    kovReportText(KOV_REPORT_INFORMATION, u"ウインドウの作成に失敗しました。");
    kovMswWindowDestroy(window);
}

} // namespace

void _kovMswWindowInit()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    // With a null background brush, the window never erases its client area.
    windowClass.hbrBackground = GetStockObject(NULL_BRUSH);
    windowClass.lpszClassName = CLASS_NAME;
    RegisterClassExW(&windowClass);
}

void _kovMswWindowTerm()
{
    UnregisterClassW(CLASS_NAME, GetModuleHandleW(nullptr));
}

KOVRA_MSW_WINDOW* kovMswWindowCreate(const KOVRA_MSW_WINDOW_DESC* desc)
{
    auto* window = kovCheckAlloc(new (std::nothrow) KOVRA_MSW_WINDOW{});
    // -1 marks the button as never drawn, so the first redraw shows it normal.
    window->closeState = -1;

    const KOVRA_MSW_VIDEO_SETTING* video = desc->videoSetting;
    int32_t width = DEFAULT_WIDTH;
    int32_t height = DEFAULT_HEIGHT;
    window->windowed = 1;
    // A missing or invalid setting keeps the 320 x 240 windowed default; otherwise the colour kind
    // decides between windowed and full screen.
    if (video && (video->flags & KOV_MSW_VIDEO_VALID) != 0) {
        width = static_cast<int32_t>(video->mode.width);
        height = static_cast<int32_t>(video->mode.height);
        window->windowed = video->mode.colorKind == KOV_MSW_VIDEO_WINDOW ? 1 : 0;
    }
    const DWORD style = window->windowed ? WINDOWED_STYLE : FULL_SCREEN_STYLE;
    // AdjustWindowRect grows the client size to the outer size this style needs, and the position
    // then centres that outer size in the SM_CXFULLSCREEN by SM_CYFULLSCREEN area.
    RECT outer{0, 0, width, height};
    AdjustWindowRect(&outer, style, false);
    const int32_t outerWidth = outer.right - outer.left;
    const int32_t outerHeight = outer.bottom - outer.top;

    {
        KovSpinLockGuard hold(creationLock);
        underConstruction = window;
        window->hwnd = CreateWindowExW(0, CLASS_NAME, desc->title, style,
            (GetSystemMetrics(SM_CXFULLSCREEN) - outerWidth) / 2, (GetSystemMetrics(SM_CYFULLSCREEN) - outerHeight) / 2,
            outerWidth, outerHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // Cleared at once, so that a later window of this class cannot take this record at its
        // WM_NCCREATE.
        underConstruction = nullptr;
    }
    if (!window->hwnd) {
        failCreation(window);
        return nullptr;
    }

    // The video device is made only with a setting and without NO_VIDEO; if it fails, the whole
    // window is undone.
    if (video && (desc->flags & KOV_MSW_WINDOW_NO_VIDEO) == 0) {
        window->video = kovMswVideoCreate(window->hwnd, video);
        if (!window->video) {
            failCreation(window);
            return nullptr;
        }
    }

    const KOVRA_MSW_INPUT_SETTING* input = desc->inputSetting;
    if (input && (desc->flags & KOV_MSW_WINDOW_NO_INPUT) == 0) {
        window->keyboard = kovMswInputCreateKeyboard(input, window->hwnd);
        for (uint32_t pad = 0; pad < KOV_MSW_PAD_COUNT; ++pad)
            window->pads[pad] = kovMswInputCreatePad(window->hwnd, input, pad);
    }

    // A full-screen window is shown by the topmost SetWindowPos instead of ShowWindow.
    if (window->windowed) {
        ShowWindow(window->hwnd, SW_SHOWDEFAULT);
        UpdateWindow(window->hwnd);
    } else {
        SetWindowPos(window->hwnd, HWND_TOPMOST, 0, 0, 0, 0, TOPMOST_FLAGS);
    }
    mainWindow = window;
    // A session that ended before the window existed (its quit message
    // taken by the launcher, say) ends with the window's first frame.
    if (msw::sessionEnded())
        closeForSessionEnd(*window);
    return window;
}

void kovMswWindowDestroy(KOVRA_MSW_WINDOW* window)
{
    if (!window)
        return;
    // Cleared first, so that a session end after this posts a quit message instead of reaching a
    // deleted record.
    if (mainWindow == window)
        mainWindow = nullptr;
    for (KOVRA_MSW_INPUT*& pad : window->pads) {
        kovMswInputRelease(pad);
        pad = nullptr;
    }
    kovMswInputRelease(window->keyboard);
    window->keyboard = nullptr;
    if (window->video) {
        kovMswVideoDestroy(window->video);
        window->video = nullptr;
    }
    if (window->hwnd) {
        ShowWindow(window->hwnd, SW_HIDE);
        DestroyWindow(window->hwnd);
    }
    delete window;
}

void kovMswWindowUpdate(KOVRA_MSW_WINDOW* window)
{
    MSG message{};
    // PM_NOREMOVE only tests for a message, so GetMessageW never blocks. When GetMessageW takes
    // the quit message it returns 0, and that message is not dispatched; if the session has ended,
    // it becomes a close request, only once.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
        else if (msw::sessionEnded() && !window->quitRequest)
            closeForSessionEnd(*window);
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    // The window moves by the cursor's travel since the last frame, so the grab point stays under
    // the cursor. For example, a cursor going from (100, 50) to (112, 47) moves the window 12
    // right and 3 up.
    if (window->moving) {
        const int32_t dx = cursor.x - window->moveCursor.x;
        const int32_t dy = cursor.y - window->moveCursor.y;
        window->moveCursor = KOVRA_MSW_POINT{cursor.x, cursor.y};
        RECT outer{};
        GetWindowRect(window->hwnd, &outer);
        SetWindowPos(window->hwnd, nullptr, outer.left + dx, outer.top + dy, 0, 0, MOVE_FLAGS);
    }
    // While the button is held, it shows pressed only when the cursor is over it.
    if (window->closePressed)
        drawCloseButton(*window,
            hitCloseButton(*window, cursor.x, cursor.y) ? KOV_MSW_CLOSE_PRESSED : KOV_MSW_CLOSE_NORMAL);
}

void _kovMswWindowSessionEnd()
{
    msw::noteSessionEnd();
    // Before the main window exists (the launcher, the network set-up) the
    // session's end is the thread's quit message, which ends the loop that
    // waits.
    if (!mainWindow) {
        PostQuitMessage(KOV_MSW_SESSION_END_CODE);
        return;
    }
    closeForSessionEnd(*mainWindow);
}
