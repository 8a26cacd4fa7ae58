#include "platform/msw/platform_startup.h"
#include "platform/msw/sdl_message_box.h"

#include "base/kov/kovmsw.h"

#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The boxes of the start, before anything of it can fail: SDL's box where
// the environment names a display (X11 or Wayland), unless SDL is told to
// use its dummy video; lines on standard error otherwise. Nothing is shown
// here, so no display is needed.
TEST(EarlyMessageBox, IsTheDisplaysWhereOneIsNamedAndALineOtherwise)
{
    struct Case {
        const char* what;
        const char* display;
        const char* wayland;
        const char* driver;
        KOVRA_MESSAGE_BOX box;
    };
    const Case cases[] = {
        {"an X display", ":99", nullptr, nullptr, msw::showSdlMessageBox},
        {"a Wayland display", nullptr, "wayland-9", nullptr, msw::showSdlMessageBox},
        {"no display", nullptr, nullptr, nullptr, kovMswTextMessageBox},
        {"an empty display", "", "", nullptr, kovMswTextMessageBox},
        {"SDL's dummy video", ":99", nullptr, "dummy", kovMswTextMessageBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kovtest::ScopedEnv env;
        for (const auto& [name, value] :
            {std::pair{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.wayland}, {"SDL_VIDEODRIVER", c.driver}}) {
            if (value)
                env.set(name, value);
            else
                env.unset(name);
        }
        kovMswUseDisplayMessageBoxes();
        EXPECT_EQ(kovMswGetMessageBox(), c.box);
        kovMswSetMessageBox(nullptr);
    }
}

} // namespace
