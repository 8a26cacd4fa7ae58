/*
 * Tests the window system's SDL back end under SDL's dummy video driver. Each test pushes SDL
 * events or calls window functions, then checks what the `recording` procedure saw or what the SDL
 * window now shows. SetUp selects a fresh back end, makes one captioned window of a class
 * registered once, and clears `seen`, so only messages a test causes are compared. Messages reach
 * `recording` through pumpPending, which dispatches until the queue is empty, or through
 * GetMessageW and the modal loop where a test waits. TearDown destroys the window before the back
 * end is dropped and SDL quits.
 */
#include "base/text/convert.h"
#include "platform/msw/main_window.h"
#include "platform/msw/modal.h"
#include "platform/msw/msw.h"
#include "platform/msw/sdl_backend.h"
#include "platform/msw/sdl_message_box.h"
#include "platform/msw/window_painter.h"
#include "platform/win/sdl_window.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> seen;

// Records only the messages the tests look at, as short texts, and returns 0 for them; every other
// message goes to DefWindowProcW.
LRESULT recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        seen.push_back("close");
        return 0;
    case WM_ACTIVATE:
        seen.push_back(LOWORD(wParam) == WA_INACTIVE ? "inactive" : "active");
        return 0;
    case WM_SIZE:
        // WM_SIZE carries the width in the low word of lParam and the height in the high word, so
        // 640 by 480 is recorded as "size 640x480".
        seen.push_back("size " + std::to_string(LOWORD(static_cast<WPARAM>(lParam))) + "x"
            + std::to_string(HIWORD(static_cast<WPARAM>(lParam))));
        return 0;
    case WM_TIMER:
        seen.push_back("timer");
        return 0;
    case WM_USER:
        seen.push_back("user");
        return 0;
    case WM_LBUTTONDOWN:
        seen.push_back("down " + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam)));
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The SDL back end under SDL's dummy video driver: SDL events pushed into
// SDL's queue become window messages.
class MswSdl : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        backend = std::make_shared<msw::SdlBackend>();
        ASSERT_TRUE(backend->ready());
        msw::selectBackend(backend);
        // SetUp runs for every test, but this static registers the class only on the first run;
        // later runs reuse the stored result.
        static const bool registered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = recording;
            windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
            windowClass.lpszClassName = u"FACEOFF_TEST_SDL";
            return RegisterClassExW(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        // The outer size includes the caption frame. From the sizes checked later, the frame adds
        // 6 across and 26 down, so 326 wide gives a 320-wide client.
        window = CreateWindowExW(0, u"FACEOFF_TEST_SDL", u"主", WS_CAPTION, 100, 50, 326, 266, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        sdlWindow = sdlWindowFromHwnd(window);
        ASSERT_NE(sdlWindow, nullptr);
        // Cleared after creation, so messages from making the window are not compared.
        seen.clear();
    }

    void TearDown() override
    {
        // The window is destroyed while its back end is still selected, and the back end is
        // released before SDL_Quit.
        DestroyWindow(window);
        msw::selectBackend(nullptr);
        backend.reset();
        SDL_Quit();
    }

    void push(SDL_Event event)
    {
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void windowEvent(SDL_WindowEventID id, int32_t data1 = 0, int32_t data2 = 0)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<uint8_t>(id);
        // The window ID routes the event to this window's SDL window.
        event.window.windowID = SDL_GetWindowID(sdlWindow);
        event.window.data1 = data1;
        event.window.data2 = data2;
        push(event);
    }

    // PeekMessageW returns at once on an empty queue, so this dispatches only what the pushed SDL
    // events have already produced and never blocks.
    static void pumpPending()
    {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }

    std::shared_ptr<msw::SdlBackend> backend;
    HWND window = nullptr;
    SDL_Window* sdlWindow = nullptr;
};

TEST_F(MswSdl, SdlWindowFollowsTheClientAreaTextAndVisibility)
{
    RECT client{};
    GetClientRect(window, &client);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    EXPECT_EQ(width, client.right);
    EXPECT_EQ(height, client.bottom);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(sdlWindow)), text::utf16ToUtf8(u"主"));
    EXPECT_FALSE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN);

    ShowWindow(window, SW_SHOW);
    SetWindowTextW(window, u"題");
    MoveWindow(window, 0, 0, 406, 326, true);
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(sdlWindow)), text::utf16ToUtf8(u"題"));
    SDL_GetWindowSize(sdlWindow, &width, &height);
    // 406 by 326 outer, less the 6 by 26 frame, gives a 400 by 300 client area.
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
}

TEST_F(MswSdl, CloseBoxAndQuitBecomeWmCloseOnlyForAnEnabledWindow)
{
    // Shown before clearing, so any messages from showing the window are not compared.
    ShowWindow(window, SW_SHOW);
    seen.clear();
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    pumpPending();
    EXPECT_EQ(seen, std::vector<std::string>{"close"});

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    pumpPending();
    // SDL_QUIT also arrives as WM_CLOSE.
    EXPECT_EQ(seen, (std::vector<std::string>{"close", "close"}));

    EnableWindow(window, false);
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SDL_GetWindowID(sdlWindow);
    click.button.button = SDL_BUTTON_LEFT;
    push(click);
    pumpPending();
    // While the window is disabled, both the close box and the click are dropped, so only the two
    // earlier closes remain.
    EXPECT_EQ(seen.size(), 2u);
    EnableWindow(window, true);
    // Once the window is enabled again, the same click at 7,9 reaches it as "down 7,9".
    click.button.x = 7;
    click.button.y = 9;
    push(click);
    pumpPending();
    EXPECT_EQ(seen.back(), "down 7,9");
}

TEST_F(MswSdl, FocusActivatesAndSizeChangesReachTheWindow)
{
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pumpPending();
    EXPECT_EQ(seen, (std::vector<std::string>{"active", "size 640x480", "inactive"}));
    RECT client{};
    GetClientRect(window, &client);
    // The size event also resizes the window's client area, not just the message.
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
}

TEST_F(MswSdl, GetMessageWaitsForTimersAndForPostsFromOtherThreads)
{
    // A 10 ms timer; GetMessageW has to wait for it, since nothing else is queued.
    SetTimer(window, 1, 10, nullptr);
    MSG message{};
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_TIMER);
    KillTimer(window, 1);

    // A post from another thread must wake the GetMessageW that is already waiting.
    std::thread poster([this] { PostMessageW(window, WM_USER, 0, 0); });
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_USER);
    poster.join();
}

// A painter that paints every window with a background and counts its
// drawings.
class CountingPainter : public msw::WindowPainter {
public:
    bool paints(HWND window) override
    {
        // Paints only windows whose class has a nonzero background brush.
        return GetClassLongPtrW(window, GCLP_HBRBACKGROUND) != 0;
    }
    int32_t fontUnit() override { return 16; }
    void attach(HWND, SDL_Window*) override {}
    void detach(HWND) override {}
    void input(HWND, const SDL_Event&) override {}
    void paint(HWND) override { ++drawings; }
    void invalidate(HWND) override {}
    bool wantsFrames(HWND) override { return false; }

    int drawings = 0;
};

TEST_F(MswSdl, ALoopThatOnlyPeeksStillGetsItsDialogsPainted)
{
    const auto painter = std::make_shared<CountingPainter>();
    // A separate back end that draws through the counting painter; the fixture's back end is
    // selected again at the end.
    auto painting = std::make_shared<msw::SdlBackend>(painter);
    msw::selectBackend(painting);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    // A nonzero brush, so the counting painter takes this window.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(intptr_t{COLOR_BTNFACE + 1});
    windowClass.lpszClassName = u"FACEOFF_TEST_PAINTED";
    RegisterClassExW(&windowClass);
    const HWND dialog = CreateWindowExW(0, u"FACEOFF_TEST_PAINTED", u"待機", WS_CAPTION, 0, 0, 200, 80, nullptr,
        nullptr, nullptr, nullptr);
    ShowWindow(dialog, SW_SHOW);
    MSG message{};
    // PM_NOREMOVE peeks never dispatch anything, yet two drawings are required. The loop is capped
    // at 200 peeks of about 1 ms each, so it ends even if painting never comes.
    for (int peeks = 0; painter->drawings < 2 && peeks < 200; ++peeks) {
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(painter->drawings, 2);
    DestroyWindow(dialog);
    UnregisterClassW(u"FACEOFF_TEST_PAINTED", nullptr);
    msw::selectBackend(backend);
}

// A native window that the window system destroyed behind our back (another
// client's request, say) can never be shown or answered again: the session
// ends once, as on SDL_QUIT, and the window's native side is left alone.
TEST_F(MswSdl, ANativeWindowDestroyedBehindOurBackEndsTheSessionOnce)
{
    int ends = 0;
    backend->setQuitHandler([&] { ++ends; });
    ShowWindow(window, SW_SHOW);
    backend->nativeLost(window);
    // A second loss of the same window must not end the session again.
    backend->nativeLost(window);
    EXPECT_EQ(ends, 1);
    SetWindowTextW(window, u"後");
    MoveWindow(window, 0, 0, 406, 326, true);
    // The native side is left alone, so the SDL title keeps "主" and the width stays the 320 from
    // creation.
    EXPECT_EQ(std::string(SDL_GetWindowTitle(sdlWindow)), text::utf16ToUtf8(u"主"));
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    EXPECT_EQ(width, 320);
}

// The launcher's case: its window is destroyed while a modal dialog of it is
// open. The session's end ends the dialog's loop and then the launcher's.
msw::SdlBackend* losingBackend = nullptr;
// The timer callback is a plain function pointer that can capture nothing, so it reaches the back
// end and window through these globals.
HWND losingWindow = nullptr;

TEST_F(MswSdl, AnOwnerDestroyedBehindOurBackWhileItsModalDialogIsOpenEndsBothLoops)
{
    backend->setQuitHandler(_kovMswWindowSessionEnd);
    ShowWindow(window, SW_SHOW);
    const HWND dialog = CreateWindowExW(0, u"FACEOFF_TEST_SDL", u"副", WS_CAPTION, 0, 0, 200, 80, window, nullptr,
        nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    losingBackend = backend.get();
    losingWindow = window;
    // A 0 ms timer on the dialog, so the owner is lost from inside the dialog's own modal loop.
    SetTimer(dialog, 1, 0, [](HWND, UINT, UINT_PTR, DWORD) { losingBackend->nativeLost(losingWindow); });
    msw::runModal(dialog, window);
    EXPECT_FALSE(IsWindow(dialog));
    // The modal run gives the owner back its enabled state even though the session ended.
    EXPECT_TRUE(IsWindowEnabled(window));
    MSG message{};
    // GetMessageW returns 0, as on WM_QUIT, with the session end code in wParam; this is what ends
    // the launcher's own loop next.
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(KOV_MSW_SESSION_END_CODE));
}

TEST_F(MswSdl, MessageBoxWithoutADisplayAnswersWithItsFirstButtonAndFreesItsOwner)
{
    // Without a display SDL shows no box; no test may open a real one.
    const char* display = std::getenv("DISPLAY");
    // The strings are copied before unsetenv, since the pointers getenv returned may not stay
    // valid afterwards.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string savedWayland = wayland ? wayland : "";
    unsetenv("WAYLAND_DISPLAY");
    // The first button answers: Yes for MB_YESNO, OK for MB_OK.
    EXPECT_EQ(msw::showSdlMessageBox(window, u"種類", u"アナログ？", MB_YESNO), IDYES);
    EXPECT_EQ(msw::showSdlMessageBox(nullptr, u"情報", u"なし", MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_TRUE(IsWindowEnabled(window));
    EnableWindow(window, false);
    msw::showSdlMessageBox(window, u"", u"", MB_OK);
    // An owner that was disabled before the box stays disabled after it.
    EXPECT_FALSE(IsWindowEnabled(window));
    // Only variables that were set before the test are restored.
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    if (wayland)
        setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

} // namespace
