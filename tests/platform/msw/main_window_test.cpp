/*
 * Tests the main window that kovMswWindowCreate makes, on the synthetic back end of the
 * MswSynthetic fixture, which supplies the cursor position and a 1280 by 1004 usable area. The
 * window API is set up after the fixture and torn down before it. Each test drives the window by
 * sending it messages directly. Some effects show at once, while close requests from a default
 * command or a released button show only after the next kovMswWindowUpdate. So the order of sends
 * and updates in each test is part of what it checks.
 */
#include "msw_fixture.h"

#include "platform/msw/main_window.h"
#include "platform/msw/msw.h"

namespace {

// The Windows system command values for WM_SYSCOMMAND that the tests send, defined here.
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_SCREENSAVE = 0xF140;

class MainWindow : public MswSynthetic {
protected:
    void SetUp() override
    {
        MswSynthetic::SetUp();
        _kovMswWindowInit();
    }
    void TearDown() override
    {
        kovMswWindowDestroy(window);
        _kovMswWindowTerm();
        MswSynthetic::TearDown();
    }

    // A failed ASSERT_NE here returns only from this helper, not from the calling test.
    // KOV_MSW_VIDEO_VALID in flags makes the window follow the kind and size.
    void create(uint32_t flags, int32_t kind, uint32_t width, uint32_t height)
    {
        video = KOVRA_MSW_VIDEO_SETTING{flags, 0, kind, width, height, 0};
        const KOVRA_MSW_WINDOW_DESC desc{KOV_MSW_WINDOW_NO_VIDEO, 105, u"faceoff", &video, nullptr};
        window = kovMswWindowCreate(&desc);
        ASSERT_NE(window, nullptr);
    }
    void createWindowed() { create(KOV_MSW_VIDEO_VALID, KOV_MSW_VIDEO_WINDOW, 800, 600); }

    RECT outer()
    {
        RECT rect{};
        GetWindowRect(window->hwnd, &rect);
        return rect;
    }
    RECT client()
    {
        RECT rect{};
        GetClientRect(window->hwnd, &rect);
        return rect;
    }
    // A screen point inside the close button.
    POINT onCloseButton()
    {
        // closeRect is relative to the outer rectangle's top-left corner, and +1 steps one pixel
        // inside it. For an 800 by 600 window at (237, 189) with closeRect.left 785 and top 5,
        // this gives (1023, 195).
        const RECT rect = outer();
        return POINT{rect.left + window->closeRect.left + 1, rect.top + window->closeRect.top + 1};
    }
    LRESULT hitTest(POINT point)
    {
        // Each coordinate is packed into 16 bits as MAKELPARAM expects, so negative screen
        // coordinates go in as their two's complement.
        return SendMessageW(window->hwnd, WM_NCHITTEST, 0, MAKELPARAM(static_cast<uint16_t>(point.x),
                                                              static_cast<uint16_t>(point.y)));
    }
    LRESULT command(WPARAM which) { return SendMessageW(window->hwnd, WM_SYSCOMMAND, which, 0); }
    void pressCloseButton()
    {
        // The cursor is set first because later updates check whether the back end's cursor is
        // still over the button.
        backend->setCursorPos(onCloseButton());
        ASSERT_EQ(hitTest(onCloseButton()), HTCLOSE);
        EXPECT_EQ(SendMessageW(window->hwnd, WM_NCLBUTTONDOWN, HTCLOSE, 0), 1);
    }

    KOVRA_MSW_VIDEO_SETTING video{};
    KOVRA_MSW_WINDOW* window = nullptr;
};

TEST_F(MainWindow, WithoutValidSettingsItIsAWindowOf320By240Centred)
{
    for (const bool withSettings : {false, true}) {
        video = KOVRA_MSW_VIDEO_SETTING{0, 0, KOV_MSW_VIDEO_FULLSCREEN_32, 1024, 768, 0};
        const KOVRA_MSW_WINDOW_DESC desc{KOV_MSW_WINDOW_NO_VIDEO, 0, u"t", withSettings ? &video : nullptr, nullptr};
        KOVRA_MSW_WINDOW* made = kovMswWindowCreate(&desc);
        ASSERT_NE(made, nullptr);
        RECT rect{};
        GetClientRect(made->hwnd, &rect);
        EXPECT_EQ(rect.right, 320);
        EXPECT_EQ(rect.bottom, 240);
        GetWindowRect(made->hwnd, &rect);
        // Settings that are absent or lack KOV_MSW_VIDEO_VALID give a 320 by 240 client area. Its
        // 326 by 266 outer size is centred in the 1280 by 1004 area: left 477, top 369.
        EXPECT_EQ(rect.left, (1280 - 326) / 2);
        EXPECT_EQ(rect.top, (1004 - 266) / 2);
        EXPECT_EQ(made->windowed, 1);
        EXPECT_EQ(made->closeState, KOV_MSW_CLOSE_NORMAL);
        kovMswWindowDestroy(made);
    }
}

TEST_F(MainWindow, ColourKindTwoIsACaptionedWindowOfTheClientSize)
{
    createWindowed();
    EXPECT_EQ(client().right, 800);
    EXPECT_EQ(client().bottom, 600);
    // The frame adds 6 by 26, so the outer size is 806 by 626, centred: (1280 - 806) / 2 = 237 and
    // (1004 - 626) / 2 = 189.
    EXPECT_EQ(outer().left, 237);
    EXPECT_EQ(outer().top, 189);
    EXPECT_TRUE(IsWindowVisible(window->hwnd));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(window->hwnd, GWL_STYLE)) & WS_CAPTION, WS_CAPTION);
    // The close button spans 16 by 14 pixels in outer-rectangle coordinates.
    EXPECT_EQ(window->closeRect.left, 785);
    EXPECT_EQ(window->closeRect.top, 5);
    EXPECT_EQ(window->closeRect.right, 801);
    EXPECT_EQ(window->closeRect.bottom, 19);
}

TEST_F(MainWindow, FullScreenKindsAreTopmostPopupsWithoutACloseButton)
{
    for (const uint32_t kind : {KOV_MSW_VIDEO_FULLSCREEN_32, KOV_MSW_VIDEO_FULLSCREEN_16}) {
        create(KOV_MSW_VIDEO_VALID, kind, 800, 600);
        EXPECT_EQ(window->windowed, 0);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(window->hwnd, GWL_STYLE)) & WS_POPUP, WS_POPUP);
        EXPECT_NE(static_cast<DWORD>(GetWindowLongPtrW(window->hwnd, GWL_EXSTYLE)) & WS_EX_TOPMOST, 0u);
        EXPECT_TRUE(IsWindowVisible(window->hwnd));
        // A popup has no frame, so 800 by 600 centres at (1280 - 800) / 2 = 240 and (1004 - 600) /
        // 2 = 202.
        EXPECT_EQ(outer().left, 240);
        EXPECT_EQ(outer().top, 202);
        // Without a close button, its spot tests as client area, and a non-client move leaves
        // closeState at -1.
        EXPECT_EQ(hitTest(onCloseButton()), HTCLIENT);
        SendMessageW(window->hwnd, WM_NCMOUSEMOVE, HTCLOSE, 0);
        EXPECT_EQ(window->closeState, -1);
        kovMswWindowDestroy(window);
        window = nullptr;
    }
}

TEST_F(MainWindow, AnOuterSizeBeyondTheScreenGivesANegativePosition)
{
    create(KOV_MSW_VIDEO_VALID, KOV_MSW_VIDEO_WINDOW, 1280, 1024);
    // The 1286 by 1050 outer size exceeds the area, and the centring is not clamped: (1280 - 1286)
    // / 2 = -3 and (1004 - 1050) / 2 = -23.
    EXPECT_EQ(outer().left, -3);
    EXPECT_EQ(outer().top, -23);
}

TEST_F(MainWindow, CloseRequestsRaiseTheFlagAndTheWindowStays)
{
    createWindowed();
    // SC_CLOSE raises the flag at once. SC_DEFAULT only does so at the next update.
    command(SC_CLOSE);
    EXPECT_EQ(window->closeRequest, 1);
    EXPECT_TRUE(IsWindow(window->hwnd));

    window->closeRequest = 0;
    EXPECT_EQ(command(SC_DEFAULT), 0);
    EXPECT_EQ(window->closeRequest, 0);
    kovMswWindowUpdate(window);
    EXPECT_EQ(window->closeRequest, 1);

    window->closeRequest = 0;
    pressCloseButton();
    kovMswWindowUpdate(window);
    EXPECT_EQ(window->closeState, KOV_MSW_CLOSE_PRESSED);
    // The release clears closePressed at once, but the request appears only at the following
    // update.
    SendMessageW(window->hwnd, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(window->closePressed, 0);
    kovMswWindowUpdate(window);
    EXPECT_EQ(window->closeRequest, 1);
    EXPECT_TRUE(IsWindow(window->hwnd));
}

TEST_F(MainWindow, ReleasingAwayFromTheCloseButtonPostsNothing)
{
    createWindowed();
    pressCloseButton();
    // Moving off the button before the update returns the state to normal, so the release requests
    // nothing. WM_CANCELMODE likewise drops a press.
    backend->setCursorPos(POINT{outer().left + 10, outer().top + 10});
    kovMswWindowUpdate(window);
    EXPECT_EQ(window->closeState, KOV_MSW_CLOSE_NORMAL);
    SendMessageW(window->hwnd, WM_LBUTTONUP, 0, 0);
    kovMswWindowUpdate(window);
    EXPECT_EQ(window->closeRequest, 0);

    pressCloseButton();
    SendMessageW(window->hwnd, WM_CANCELMODE, 0, 0);
    kovMswWindowUpdate(window);
    EXPECT_EQ(window->closeRequest, 0);
    EXPECT_EQ(window->closePressed, 0);
}

TEST_F(MainWindow, TheCloseButtonTurnsHotUnderTheCursorAndFollowsActivation)
{
    createWindowed();
    SendMessageW(window->hwnd, WM_NCMOUSEMOVE, HTCLOSE, 0);
    EXPECT_EQ(window->closeState, KOV_MSW_CLOSE_HOT);
    SendMessageW(window->hwnd, WM_NCMOUSEMOVE, HTCAPTION, 0);
    EXPECT_EQ(window->closeState, KOV_MSW_CLOSE_NORMAL);
    SendMessageW(window->hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(window->active, 1);
    EXPECT_EQ(window->closeStateActive, 1);
    SendMessageW(window->hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(window->active, 0);
    EXPECT_EQ(window->closeStateActive, 0);
}

TEST_F(MainWindow, SizingMinimisingMaximisingAndTheScreenSaverDoNothing)
{
    createWindowed();
    const RECT before = outer();
    // Windows uses the low four bits of a system command value, so the SC_SIZE | 0x8 case checks
    // that they do not change the handling.
    for (const WPARAM which : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_SCREENSAVE, SC_SIZE | 0x8}) {
        EXPECT_EQ(command(which), 0);
        kovMswWindowUpdate(window);
        EXPECT_EQ(outer().left, before.left);
        EXPECT_EQ(outer().right, before.right);
        EXPECT_TRUE(IsWindowVisible(window->hwnd));
        EXPECT_EQ(window->closeRequest, 0);
    }
}

TEST_F(MainWindow, CaptionDragMovesTheWindowWithTheCursorUntilRelease)
{
    createWindowed();
    const RECT start = outer();
    backend->setCursorPos(POINT{400, 200});
    // The drag captures the mouse, and each update moves the window by the cursor's change from
    // (400, 200). Here that is (+30, -10). After the release, the capture is gone and further
    // cursor moves are ignored.
    EXPECT_EQ(command(SC_MOVE | 2), 0);
    EXPECT_EQ(GetCapture(), window->hwnd);
    backend->setCursorPos(POINT{430, 190});
    kovMswWindowUpdate(window);
    EXPECT_EQ(outer().left, start.left + 30);
    EXPECT_EQ(outer().top, start.top - 10);
    SendMessageW(window->hwnd, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    backend->setCursorPos(POINT{500, 300});
    kovMswWindowUpdate(window);
    EXPECT_EQ(outer().left, start.left + 30);
}

TEST_F(MainWindow, TheSessionsEndClosesAndRequestsQuit)
{
    createWindowed();
    // The session's end sets quitRequest at once and closeRequest at the next update. A WM_QUIT
    // posted afterwards still leaves the window in place.
    _kovMswWindowSessionEnd();
    EXPECT_EQ(window->quitRequest, 1);
    kovMswWindowUpdate(window);
    EXPECT_EQ(window->closeRequest, 1);
    PostQuitMessage(0);
    kovMswWindowUpdate(window);
    EXPECT_TRUE(IsWindow(window->hwnd));
}

TEST_F(MainWindow, BeforeTheMainWindowTheSessionsEndIsTheQuitMessage)
{
    _kovMswWindowSessionEnd();
    MSG message{};
    // GetMessageW returns 0 for WM_QUIT, whose wParam carries the exit code 1.
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.wParam, 1u);
}

// The session ended before the main window was made: whether a loop took
// its quit message already or the window's first update takes it, the
// window closes with a quit request, as it would for an end that came later.
TEST_F(MainWindow, AMainWindowMadeAfterTheSessionsEndClosesAtItsFirstUpdate)
{
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "quit message taken before" : "quit message waiting");
        _kovMswWindowSessionEnd();
        MSG message{};
        if (taken) {
            ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 0);
        }
        createWindowed();
        kovMswWindowUpdate(window);
        EXPECT_EQ(window->quitRequest, 1);
        EXPECT_EQ(window->closeRequest, 1);
        kovMswWindowDestroy(window);
        window = nullptr;
    }
}

} // namespace
