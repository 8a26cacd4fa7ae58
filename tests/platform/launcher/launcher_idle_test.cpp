#include "launcher_input_fixture.h"

#include "platform/launcher/config_input_sub.h"
#include "platform/win/msw_result.h"
#include "tests/platform/msw/forwarding_backend.h"
#include "tests/platform/msw/played_sdl_view.h"

#include <SDL.h>

#include <memory>

namespace launcher_test {
namespace {

// The SDL back end as on a display, where its dialogs are shown and
// answered (under SDL's dummy video driver, which shows nobody anything).
class ShownSdlBackend final : public msw_test::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;

    bool interactive() override { return true; }
};

// The launcher with its video and controller tabs, drawn by the view under
// SDL's dummy video driver, with SDL's events and time played by the test.
class LauncherView : public msw_test::PlayedSdlView<ControllerLauncher> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PlayedSdlView::SetUp());
        msw::selectBackend(std::make_shared<ShownSdlBackend>(sdl));
        desc.video = &video;
        useAdapters({d3d9::FakeAdapter::typical()});
    }

    struct Idle {
        uint64_t draws;
        uint32_t wakeups;
    };

    // A second in which the user does nothing, and what the view drew and
    // how often the loops woke meanwhile.
    void idleSecond()
    {
        auto start = std::make_shared<Idle>();
        events->then([this, start] { *start = Idle{view->draws(), events->wakeupsInPauses()}; })
            .pause(1000)
            .then([this, start] {
                idle.push_back(Idle{view->draws() - start->draws, events->wakeupsInPauses() - start->wakeups});
            });
    }

    std::vector<Idle> idle;
};

// Shown and left alone, the launcher, its keyboard setup and the setup's
// capture of a key each draw their picture once and then wait for input:
// over a second they draw nothing more. Only the capture, which asks the
// keyboard every 100 ms, wakes its loop meanwhile.
TEST_F(LauncherView, IdleDialogsDrawNothingMore)
{
    idleSecond();
    events->then([] { msw::userChoose(msw::findWindow(WC_TABCONTROL, nullptr), 2); })
        .then([] { msw::userClick(msw::findWindow(WC_BUTTON, u"設定")); })
        .then([] { EXPECT_EQ(GetActiveWindow(), msw::findWindow(nullptr, u"キーボードの設定")); });
    idleSecond();
    events->then([] { msw::userClick(msw::findWindow(WC_BUTTON, u"攻撃*")); })
        .then([] { EXPECT_EQ(GetActiveWindow(), msw::findWindow(nullptr, u"ボタンの設定")); });
    idleSecond();
    events->then([] { msw::userClose(GetActiveWindow()); })
        .then([] { msw::userClose(GetActiveWindow()); })
        .key(SDLK_ESCAPE);

    EXPECT_EQ(run(), KOV_MSW_CLOSED);
    EXPECT_FALSE(events->stalled());
    EXPECT_TRUE(events->finished());
    ASSERT_EQ(idle.size(), 3u);
    EXPECT_GE(view->draws(), 3u);
    for (const Idle& second : idle)
        EXPECT_LE(second.draws, 1u);
    EXPECT_LE(idle[0].wakeups, 4u);
    EXPECT_LE(idle[1].wakeups, 4u);
    EXPECT_LE(idle[2].wakeups, 1000u / KOV_MSW_CONFIG_CAPTURE_PERIOD + 4);
}

} // namespace
} // namespace launcher_test
