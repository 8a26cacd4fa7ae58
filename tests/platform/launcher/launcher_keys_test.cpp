#include "launcher_fixture.h"
#include "launcher_input_fixture.h"
#include "launcher_keys.h"

#include "platform/msw/controls.h"
#include "platform/win/msw_result.h"

#include <filesystem>

namespace launcher_test {
namespace {

using Strings = std::vector<std::string>;

// On the first tab the keyboard reaches the tabs and the two buttons below
// them: Enter presses the default one ("ゲーム開始") unless a push button has
// the focus, Escape is the close box, Tab and Shift+Tab go round.
TEST_F(Launcher, KeysStartOrCancelTheDialog)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    struct Case {
        const char* name;
        std::vector<Stroke> keys;
        KOVRA_RESULT result;
    };
    const Case cases[] = {
        {"Enter", {kEnter}, KOV_OK},
        {"Escape", {kEscape}, KOV_MSW_CLOSED},
        {"Tab past the tabs to the start button, Enter", {kTab, kTab, kEnter}, KOV_OK},
        {"Tab on to the cancel button, Enter", {kTab, kTab, kTab, kEnter}, KOV_MSW_CLOSED},
        {"Tab round to the start button, Space", {kTab, kTab, kTab, kTab, kTab, kSpace}, KOV_OK},
        {"Shift+Tab to the cancel button, Space", {kBackTab, kSpace}, KOV_MSW_CLOSED},
        {"Shift+Tab round to the start button, Enter", {kBackTab, kBackTab, kEnter}, KOV_OK},
        {"Space without a focus does nothing, Escape", {kSpace, kEscape}, KOV_MSW_CLOSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(std::string(iniPath.begin(), iniPath.end()));
        user().then([&] { return watching->everShown; }, "see the dialog shown");
        typeAll(user(), c.keys);
        EXPECT_EQ(run(), c.result);
        EXPECT_EQ(failures, Strings{});
        EXPECT_TRUE(user().finished());
        EXPECT_EQ(std::filesystem::exists(std::string(iniPath.begin(), iniPath.end())), c.result == KOV_OK);
    }
}

// On the video tab the check boxes follow the tabs and the two lists: Space
// toggles the focused one, and Enter on a check box still starts.
TEST_F(Launcher, KeysToggleTheFocusedCheckBox)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    auto focusIs = [](const char16_t* text) {
        return [text] { return GetFocus() == msw::findWindow(WC_BUTTON, text); };
    };
    user()
        .choose(WC_TABCONTROL, nullptr, 0, 1)
        .key(VK_TAB)
        .key(VK_TAB)
        .key(VK_TAB)
        .key(VK_TAB)
        .then(focusIs(u"テクスチャの圧縮を行う"), "see the compression box focused")
        .key(VK_SPACE)
        .key(VK_TAB)
        .then(focusIs(u"フリップを行わない"), "see the no-flip box focused")
        .key(VK_SPACE)
        .key(VK_TAB, true)
        .key(VK_SPACE)
        .then([] { return msw::snapshotControl(msw::findWindow(WC_BUTTON, u"フリップを行わない")).checked; },
            "see the no-flip box checked")
        .key(VK_RETURN);
    EXPECT_EQ(run(), KOV_OK);
    EXPECT_EQ(failures, Strings{});
    EXPECT_EQ(video.flags, KOV_MSW_VIDEO_VALID | KOV_MSW_VIDEO_NO_FLIP);
    EXPECT_NE(iniText().find("videoCompress=0\r\nvideoNoFlip=1\r\nvideoCompatible=0\r\n"), std::string::npos);
}

// The pages and the mode list from the keyboard, typed through the message
// layer.
TEST_F(Launcher, KeysReachThePagesAndTheLists)
{
    useAdapters({d3d9::FakeAdapter::typical()});
    for (const PageKeyCase& c : pageKeyCases()) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(std::string(iniPath.begin(), iniPath.end()));
        video = {};
        KeyState seen;
        user().then([&] { return watching->everShown; }, "see the dialog shown");
        typeAll(user(), c.keys);
        look(user(), seen, 1);
        typeAll(user(), c.end);
        const KOVRA_RESULT result = run();
        expectPageRow(c, result, failures, user().finished(), seen, video);
    }
}

// The keyboard's setup sub-dialog from the keyboard, typed through the
// message layer; a capture is left by mouse once a key went down.
TEST_F(ControllerLauncher, KeysWorkTheKeyboardSetup)
{
    const std::string setup = "キーボードの設定";
    for (const SetupKeyCase& c : setupKeyCases()) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(std::string(iniPath.begin(), iniPath.end()));
        input = {};
        KeyState seen;
        typeAll(user(), {kNextPage, kTab, kSpace});
        user().then([&] { return focusName() == "none" && keyState(0).window == setup; }, "see the setup open");
        typeAll(user(), c.keys);
        look(user(), seen, 0);
        if (c.capture) {
            tick();
            step([&] { driver->keys[0x10] = 0x80; });
            tick();
            user().click(WC_BUTTON, u"OK");
        }
        typeAll(user(), c.end);
        const KOVRA_RESULT result = run();
        expectSetupRow(c, result, failures, user().finished(), seen, input);
        driver->keys[0x10] = 0;
    }
}

} // namespace
} // namespace launcher_test
