// The main window with the framework's video device on it, over the fake
// graphics back end.
#include "msw_fixture.h"

#include "base/kov/kovreport.h"
#include "base/kov/kovutf8.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/fake/fake_system.h"
#include "platform/msw/main_window.h"
#include "platform/msw/msw.h"
#include "platform/video/video.h"
#include "platform/video/video_registry.h"
#include "platform/win/msw_dll.h"

namespace {

// A function-local static, so the capture-free sink lambda in SetUp can reach it; SetUp clears it,
// so each test sees only its own reports.
std::vector<std::string>& reported()
{
    static std::vector<std::string> texts;
    return texts;
}

class MainWindowVideo : public MswSynthetic {
protected:
    // The fake system gets its typical adapter before the Direct3D object is made over `graphics`,
    // and the video parts are set up before the window system.
    void SetUp() override
    {
        MswSynthetic::SetUp();
        reported().clear();
        kovReportSetSink([](int32_t, const char16_t* text) { reported().push_back(kovUtf16ToUtf8(text)); });
        graphics->adapters.push_back(d3d9::FakeAdapter::typical());
        kovMswD3D9 = d3d9::createFakeDirect3D(graphics);
        _kovMswVideoTextureInit();
        _kovMswVideoWipeInit();
        _kovMswVideoBufcacheInit();
        _kovMswVideoShaderInit();
        _kovMswWindowInit();
    }
    // The window goes first, then the window and video systems. After that, Release must return 0,
    // so no other reference is held. The fake must also report no live objects or devices, so
    // every test checks for leaks even after a failed create.
    void TearDown() override
    {
        kovMswWindowDestroy(window);
        _kovMswWindowTerm();
        _kovMswVideoTerm();
        EXPECT_EQ(kovMswD3D9->Release(), 0u);
        kovMswD3D9 = nullptr;
        EXPECT_EQ(graphics->liveObjects(), 0);
        EXPECT_EQ(graphics->liveDevices, 0);
        kovReportSetSink(nullptr);
        MswSynthetic::TearDown();
    }

    // Every window asks for `setting`, so a device made on it takes that setting's 800 by 600
    // window mode.
    KOVRA_MSW_WINDOW* create(uint32_t flags)
    {
        const KOVRA_MSW_WINDOW_DESC desc{flags, 0, u"faceoff", &setting, nullptr};
        return kovMswWindowCreate(&desc);
    }

    std::shared_ptr<d3d9::FakeSystem> graphics = std::make_shared<d3d9::FakeSystem>();
    // Valid flag, then window mode at 800 by 600; the first test checks that the back buffer takes
    // these sizes.
    KOVRA_MSW_VIDEO_SETTING setting{KOV_MSW_VIDEO_VALID, 0, {KOV_MSW_VIDEO_WINDOW, 800, 600, 0}};
    KOVRA_MSW_WINDOW* window = nullptr;
};

TEST_F(MainWindowVideo, TheDeviceIsMadeOnTheWindowAndGoesWithIt)
{
    window = create(0);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->video, nullptr);
    EXPECT_EQ(window->video->window, window->hwnd);
    EXPECT_EQ(window->video->present.BackBufferWidth, 800u);
    EXPECT_EQ(window->video->present.BackBufferHeight, 600u);
    EXPECT_EQ(graphics->liveDevices, 1);
    kovMswWindowDestroy(window);
    // Cleared so TearDown does not destroy the same window a second time.
    window = nullptr;
    EXPECT_EQ(graphics->liveDevices, 0);
    EXPECT_EQ(graphics->liveObjects(), 0);
}

TEST_F(MainWindowVideo, TheFlagOrNoSettingsMakeNoDevice)
{
    window = create(KOV_MSW_WINDOW_NO_VIDEO);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->video, nullptr);
    EXPECT_EQ(graphics->liveDevices, 0);
    // `window` is reassigned just below, and TearDown destroys that second window.
    kovMswWindowDestroy(window);

    // No setting pointer at all also leaves the window without a device.
    const KOVRA_MSW_WINDOW_DESC desc{0, 0, u"faceoff", nullptr, nullptr};
    window = kovMswWindowCreate(&desc);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->video, nullptr);
    EXPECT_EQ(graphics->liveDevices, 0);
}

TEST_F(MainWindowVideo, ADeviceThatCannotBeMadeFailsTheWindowAndLeavesNothing)
{
    // Queues a device creation failure in the fake, so the window's own create fails.
    graphics->createFailures.push_back({0});
    EXPECT_EQ(create(0), nullptr);
    // Two reports in this order: the video create's warning, then the window's failure text.
    EXPECT_EQ(reported(),
        (std::vector<std::string>{"Warning: [kovMswVideoCreate] " + kovUtf16ToUtf8(u"デバイスの作成に失敗しました"),
            kovUtf16ToUtf8(u"ウインドウの作成に失敗しました。")}));
    // No window of the main class is left behind after the failed create.
    EXPECT_EQ(msw::findWindow(u"KOVRA_MSW_WINDOW_CLASS", nullptr), nullptr);
    EXPECT_EQ(graphics->liveDevices, 0);
}

} // namespace
