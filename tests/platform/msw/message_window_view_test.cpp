#include "played_sdl_view.h"

#include "platform/msw/controls.h"
#include "platform/msw/message_window.h"
#include "platform/msw/msw.h"
#include "platform/msw/synthetic_script.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

namespace message_box_view_test {

// The window system's own message box drawn by the view under SDL's dummy
// video driver, with SDL's events and time played by the test.
class MswMessageBoxView : public msw_test::PlayedSdlView<::testing::Test> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PlayedSdlView::SetUp());
        msw::selectBackend(sdl);
    }

    void TearDown() override
    {
        msw::selectBackend(nullptr);
        PlayedSdlView::TearDown();
    }
};

struct Stroke {
    SDL_Keycode key;
    bool shift;
};

constexpr Stroke kTab{SDLK_TAB, false};
constexpr Stroke kBackTab{SDLK_TAB, true};
constexpr Stroke kReturn{SDLK_RETURN, false};
constexpr Stroke kEnter{SDLK_KP_ENTER, false};
constexpr Stroke kSpace{SDLK_SPACE, false};
constexpr Stroke kEscape{SDLK_ESCAPE, false};
constexpr Stroke kLetter{SDLK_a, false};

// Keys typed on the box's window: Return (or the keypad's Enter) and Space
// press the default button, which starts with the focus; Escape answers as
// the close box; Tab and Shift+Tab move the focus between Yes and No, and
// then Return and Space press the focused one.
TEST_F(MswMessageBoxView, KeysTypedOnTheBoxAnswerIt)
{
    struct Case {
        const char* name;
        UINT style;
        std::vector<Stroke> keys;
        int32_t answer;
    };
    const Case cases[] = {
        {"OK: Return", MB_OK, {kReturn}, IDOK},
        {"OK: Space", MB_OK, {kSpace}, IDOK},
        {"OK: Escape", MB_OK, {kEscape}, IDOK},
        {"OK: Tab stays on OK, Return", MB_OK, {kTab, kReturn}, IDOK},
        {"Yes/No: Return", MB_YESNO, {kReturn}, IDYES},
        {"Yes/No: keypad Enter", MB_YESNO, {kEnter}, IDYES},
        {"Yes/No: Space", MB_YESNO, {kSpace}, IDYES},
        {"Yes/No: Escape", MB_YESNO, {kEscape}, IDNO},
        {"Yes/No: a letter does nothing, Return", MB_YESNO, {kLetter, kReturn}, IDYES},
        {"Yes/No: Tab to No, Return", MB_YESNO, {kTab, kReturn}, IDNO},
        {"Yes/No: Tab to No, Space", MB_YESNO, {kTab, kSpace}, IDNO},
        {"Yes/No: Tab round to Yes, Return", MB_YESNO, {kTab, kTab, kReturn}, IDYES},
        {"Yes/No: Shift+Tab to No, Return", MB_YESNO, {kBackTab, kReturn}, IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Stroke& stroke : c.keys)
            events->key(stroke.key, stroke.shift);
        EXPECT_EQ(msw::runMessageWindow(nullptr, u"種類", u"アナログ？", c.style), c.answer);
        EXPECT_FALSE(events->stalled());
        EXPECT_TRUE(events->finished());
        EXPECT_EQ(msw::findWindow(nullptr, nullptr), nullptr);
    }
}

// An open box that nobody touches draws its picture once and then waits:
// over a second without input it neither draws nor wakes more than a few
// times.
TEST_F(MswMessageBoxView, AnIdleBoxDrawsNothingMore)
{
    uint64_t drawsBefore = 0;
    uint64_t drawsAfter = 0;
    events->then([&] { drawsBefore = view->draws(); }).pause(1000).then([&] { drawsAfter = view->draws(); });
    events->key(SDLK_RETURN);
    EXPECT_EQ(msw::runMessageWindow(nullptr, u"[Err] ", u"res.dat が見つかりません。", MB_OK), IDOK);
    EXPECT_FALSE(events->stalled());
    EXPECT_GE(drawsBefore, 1u);
    EXPECT_LE(drawsAfter - drawsBefore, 1u);
    EXPECT_LE(events->wakeupsInPauses(), 4u);
}

} // namespace message_box_view_test
