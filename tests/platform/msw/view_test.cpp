#include "sdl_key_events.h"
#include "test_dialog.h"

#include "platform/input/dinput.h"
#include "platform/input/dinput_sdl_driver.h"
#include "platform/input/input_devices.h"
#include "platform/msw/controls.h"
#include "platform/msw/msw.h"
#include "platform/msw/sdl_backend.h"
#include "platform/msw/view/imgui_view.h"
#include "platform/win/msw_dll.h"
#include "platform/win/sdl_window.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

using msw_test::TestDialog;

namespace {

// The test dialog drawn by the view off-screen, under SDL's dummy video
// driver with SDL's software renderer; input is pushed into SDL's queue.
class MswView : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        view = std::make_shared<msw::view::ImguiView>();
        backend = std::make_shared<msw::SdlBackend>(view);
        msw::selectBackend(backend);
        ASSERT_NE(dialog.create(), nullptr);
        ShowWindow(dialog.window, SW_SHOW);
        frames(2);
    }

    void TearDown() override
    {
        DestroyWindow(dialog.window);
        msw::selectBackend(nullptr);
        backend.reset();
        view.reset();
        SDL_Quit();
    }

    // What the dialog's loop does between waits: dispatch what its keyboard
    // does not take, then draw.
    void frames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (!IsDialogMessageW(dialog.window, &message))
                    DispatchMessageW(&message);
            }
            backend->paintAll();
        }
    }

    // A key pressed and released on the dialog's window, Shift held round it
    // when `shift`.
    void type(SDL_Keycode key, bool shift = false)
    {
        ASSERT_TRUE(msw_test::pushKeyStroke(windowId(), key, msw_test::shiftIf(shift)));
        frames(2);
    }

    uint32_t windowId() const { return SDL_GetWindowID(sdlWindowFromHwnd(dialog.window)); }

    // The centre of a control in the dialog's client coordinates.
    POINT centreOf(HWND control) const
    {
        RECT rect{};
        GetWindowRect(control, &rect);
        POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ScreenToClient(dialog.window, &point);
        return point;
    }

    void click(HWND control)
    {
        const POINT at = centreOf(control);
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = windowId();
        event.motion.x = at.x;
        event.motion.y = at.y;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        press(at);
    }

    // A left button press and release at a point of the client area.
    void press(POINT at)
    {
        for (const uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.windowID = windowId();
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = at.x;
            event.button.y = at.y;
            ASSERT_EQ(SDL_PushEvent(&event), 1);
        }
        frames(4);
    }

    // Pixels of a rectangle of the dialog's client area that are darker
    // than the background by far: drawn text.
    int darkPixels(const RECT& rect)
    {
        SDL_Renderer* renderer = view->renderer(dialog.window);
        const SDL_Rect area{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
        std::vector<uint32_t> pixels(static_cast<size_t>(area.w * area.h));
        if (SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), area.w * 4) != 0)
            return -1;
        int dark = 0;
        for (uint32_t pixel : pixels) {
            if (((pixel >> 16) & 0xFF) < 128 && ((pixel >> 8) & 0xFF) < 128 && (pixel & 0xFF) < 128)
                ++dark;
        }
        return dark;
    }

    RECT clientRectOf(HWND control) const
    {
        RECT rect{};
        GetWindowRect(control, &rect);
        POINT topLeft{rect.left, rect.top};
        POINT bottomRight{rect.right, rect.bottom};
        ScreenToClient(dialog.window, &topLeft);
        ScreenToClient(dialog.window, &bottomRight);
        return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }

    TestDialog dialog;
    std::shared_ptr<msw::view::ImguiView> view;
    std::shared_ptr<msw::SdlBackend> backend;
};

TEST_F(MswView, JapaneseLabelLeavesGlyphPixelsInItsRectangle)
{
    ASSERT_TRUE(view->hasJapaneseFont());
    ASSERT_NE(view->renderer(dialog.window), nullptr);
    const RECT label = clientRectOf(dialog.label);
    EXPECT_GT(darkPixels(label), 40);
    // Beside the label, between it and the tab control's frame, nothing is drawn.
    RECT empty = label;
    empty.top = label.top - 3;
    empty.bottom = label.top;
    EXPECT_EQ(darkPixels(empty), 0);
    // The glyph ranges hold every character of the windows' texts, also
    // those outside the Japanese ranges.
    EXPECT_TRUE(view->hasGlyph(u'使'));
    EXPECT_TRUE(view->hasGlyph(u'Ω'));
    // A hidden label draws nothing.
    ShowWindow(dialog.label, SW_HIDE);
    frames(1);
    EXPECT_EQ(darkPixels(label), 0);
}

TEST_F(MswView, AWindowGetsItsRendererAtItsFirstPaint)
{
    TestDialog hidden;
    ASSERT_NE(hidden.create(), nullptr);
    frames(2);
    EXPECT_EQ(view->renderer(hidden.window), nullptr);
    ShowWindow(hidden.window, SW_SHOW);
    frames(1);
    EXPECT_NE(view->renderer(hidden.window), nullptr);
    DestroyWindow(hidden.window);
}

TEST_F(MswView, MouseClicksGiveTheControlsNotifications)
{
    click(dialog.check);
    EXPECT_EQ(dialog.tabLog, std::vector<std::string>{"check clicked"});
    EXPECT_TRUE(dialog.compress);

    click(dialog.start);
    EXPECT_EQ(dialog.result, 1);
    EXPECT_EQ(dialog.dialogLog, (std::vector<std::string>{"created", "close"}));
}

// The pointer resting on a button when the dialog opened sends no motion
// before the click: the press's own position counts.
TEST_F(MswView, ClickWithNoMotionBeforeItReachesTheControl)
{
    press(centreOf(dialog.start));
    EXPECT_EQ(dialog.result, 1);
}

TEST_F(MswView, DisabledControlsTakeNoClicks)
{
    EnableWindow(dialog.check, false);
    click(dialog.check);
    EXPECT_EQ(dialog.tabLog, std::vector<std::string>{});
    EnableWindow(dialog.window, false);
    click(dialog.start);
    EXPECT_EQ(dialog.result, 0);
}

TEST_F(MswView, ClickOnATabSelectsItsPage)
{
    RECT tab = clientRectOf(dialog.tab);
    // The second tab lies right of the first along the row of tabs.
    SDL_Event event{};
    for (int x = tab.left + 80; x > tab.left + 40; x -= 10) {
        for (const uint32_t type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            event = SDL_Event{};
            event.type = type;
            event.button.windowID = SDL_GetWindowID(sdlWindowFromHwnd(dialog.window));
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = tab.top + msw::tabRowHeight() / 2;
            if (type == SDL_MOUSEMOTION) {
                event.motion.x = x;
                event.motion.y = tab.top + msw::tabRowHeight() / 2;
            }
            ASSERT_EQ(SDL_PushEvent(&event), 1);
        }
        frames(4);
        if (SendMessageW(dialog.tab, TCM_GETCURSEL, 0, 0) == 1)
            break;
    }
    EXPECT_EQ(SendMessageW(dialog.tab, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(dialog.dialogLog, (std::vector<std::string>{"created", "page 1"}));
    EXPECT_FALSE(IsWindowVisible(dialog.check));
}

// Keys typed on the dialog's window reach its keyboard: Tab moves the focus
// (past the tabs and the combo box), which the view marks, Space clicks the
// focused check box, Shift+Tab goes back round to the last button and Enter
// presses it.
TEST_F(MswView, KeysTypedOnTheWindowWorkItsControls)
{
    const RECT check = clientRectOf(dialog.check);
    const int unmarked = darkPixels(check);
    type(SDLK_TAB);
    type(SDLK_TAB);
    type(SDLK_TAB);
    EXPECT_EQ(GetFocus(), dialog.check);
    EXPECT_GT(darkPixels(check), unmarked);
    type(SDLK_SPACE);
    EXPECT_TRUE(dialog.compress);
    type(SDLK_TAB, true);
    type(SDLK_TAB, true);
    type(SDLK_TAB, true);
    EXPECT_EQ(GetFocus(), dialog.cancel);
    type(SDLK_RETURN);
    EXPECT_EQ(dialog.result, 0);
    EXPECT_EQ(dialog.dialogLog, (std::vector<std::string>{"created", "close"}));
}

// A click on a combo box's box opens its list over the controls below and
// gives it the focus; a click on an item chooses it; a press beside the
// open list closes it and reaches nothing else.
TEST_F(MswView, MouseOpensTheListChoosesAnItemAndAPressBesideItCloses)
{
    const RECT combo = clientRectOf(dialog.combo);
    const POINT box{combo.left + 20, combo.top + 8};
    const int rowHeight = TestDialog::kUnit + 4;
    const RECT under{combo.left, combo.top + 24, combo.right, combo.top + 24 + 2 * rowHeight};
    const int closedDark = darkPixels(under);
    press(box);
    EXPECT_TRUE(msw::snapshotControl(dialog.combo).dropped);
    EXPECT_EQ(GetFocus(), dialog.combo);
    // The items' text lies over what was there before.
    EXPECT_NE(darkPixels(under), closedDark);

    press(POINT{box.x, under.top + 4 + rowHeight + rowHeight / 2});
    EXPECT_FALSE(msw::snapshotControl(dialog.combo).dropped);
    EXPECT_EQ(SendMessageW(dialog.combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(dialog.tabLog, std::vector<std::string>{"combo data 20"});

    press(box);
    ASSERT_TRUE(msw::snapshotControl(dialog.combo).dropped);
    press(centreOf(dialog.start));
    EXPECT_FALSE(msw::snapshotControl(dialog.combo).dropped);
    EXPECT_EQ(dialog.result, 0);
    EXPECT_EQ(dialog.dialogLog, std::vector<std::string>{"created"});
    EXPECT_EQ(SendMessageW(dialog.combo, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(MswView, KeyPressedWhileFocusedReachesTheInputLayer)
{
    dinput8::SelectInputDriver(std::make_shared<dinput8::SdlInputDriver>());
    _kovMswDllLoad();
    ASSERT_NE(kovMswDInput8, nullptr);
    IDirectInputDevice8W* keyboard = _kovMswInputCreateKeyboardDevice(dialog.window);
    ASSERT_NE(keyboard, nullptr);

    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    event.window.windowID = windowId();
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event = SDL_Event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_Z;
    event.key.windowID = windowId();
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    frames(1);

    EXPECT_EQ(GetActiveWindow(), dialog.window);
    uint8_t keys[256]{};
    ASSERT_TRUE(_kovMswInputReadState(keyboard, keys, sizeof keys));
    EXPECT_EQ(keys[0x2C], 0x80); // Z

    keyboard->Release();
    _kovMswDllFree();
    dinput8::SelectInputDriver(nullptr);
}

} // namespace

namespace {

// SDL's dummy video shows nothing, painter or not: nobody can answer there.
TEST_F(MswView, DummyVideoHasNobodyToAnswer)
{
    EXPECT_FALSE(backend->interactive());
    EXPECT_FALSE(msw::SdlBackend().interactive());
}

} // namespace
