// The start-up, the engine loop and the shut-down in this process, on the
// headless platform, with first engines the tests make.
#include "game/engine/engine.h"
#include "game/run/run_globals.h"
#include "game/simple/simple_engine.h"
#include "game/startup/app_main.h"
#include "game/system/system.h"

#include "platform/msw/main_window.h"
#include "platform/msw/msw.h"

#include "base/kov/kovutf8.h"

#include "tests/app/in_process_run.h"
#include "tests/base/kov_test_support.h"
#include "tests/demo/demo_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>

namespace {

enum class Ending { Quit, CloseWindow, OutOfMemory };

Ending ending = Ending::Quit;

class EndingEngine : public Engine {
public:
    void update() override
    {
        if (++frames_ < 3)
            return;
        switch (ending) {
        case Ending::Quit:
            requestExit();
            break;
        case Ending::CloseWindow:
            if (frames_ == 3)
                PostMessageW(system()->window()->hwnd, WM_CLOSE, 0, 0);
            break;
        case Ending::OutOfMemory:
            throw std::bad_alloc();
        }
    }

private:
    int frames_ = 0;
};

Engine* makeEndingEngine(System& system)
{
    auto* engine = new EndingEngine();
    engine->init(&system, u"start");
    return engine;
}

// The screen engine on a directory of the compiled test screens.
std::string screenName;

Engine* makeScreen(System& system)
{
    auto* engine = new simple::Engine();
    engine->init(&system, kovUtf8ToUtf16(FACEOFF_APP_SCREENS "/" + screenName).c_str());
    return engine;
}

// A parameter file of integers only.
kovtest::Bytes integerParameters(std::initializer_list<int32_t> values)
{
    return demotest::parameterFile(values, {});
}

class AppMain : public apptest::InProcessRun {
protected:
    std::string log() const { return textOf(temp / "data/test_app.log"); }
};

TEST_F(AppMain, TheLastEngineEndingWithoutANextOneGivesZero)
{
    ending = Ending::Quit;
    EXPECT_EQ(appMainWith(makeEndingEngine), 0);
    EXPECT_EQ(kovtest::readFile(temp / "data/test_app.prm"), kovtest::Bytes(8, 0));
    EXPECT_NE(log().find("[Mes] Message: [Config::init] game version is \"7\""), std::string::npos) << log();
    EXPECT_EQ(gSystem, nullptr);
    EXPECT_EQ(gConfig, nullptr);
}

TEST_F(AppMain, AClosedWindowGivesOneAfterTheParametersAreSaved)
{
    ending = Ending::CloseWindow;
    EXPECT_EQ(appMainWith(makeEndingEngine), 1);
    EXPECT_EQ(kovtest::readFile(temp / "data/test_app.prm"), kovtest::Bytes(8, 0));
}

TEST_F(AppMain, RunningOutOfMemoryIsAnErrorAndGivesOne)
{
    ending = Ending::OutOfMemory;
    EXPECT_EQ(appMainWith(makeEndingEngine), 1);
    const std::u8string error = u8"[Err] Error: [AppMain] メモリが不足しています。\r\n";
    EXPECT_NE(log().find(std::string(error.begin(), error.end())), std::string::npos) << log();
    EXPECT_EQ(kovtest::readFile(temp / "data/test_app.prm"), kovtest::Bytes(8, 0));
}

TEST_F(AppMain, TheFirstScreenHasTheControllerOfPlayerZeroOnly)
{
    screenName = "controllers";
    EXPECT_EQ(appMainWith(makeScreen), 0);
    EXPECT_EQ(kovtest::readFile(temp / "data/test_app.prm"), integerParameters({1, 1, 0, 0}));
}

TEST_F(AppMain, AFatalNativeInsideWorkEndsWithOneAfterTheParametersAreSaved)
{
    screenName = "fatal";
    EXPECT_EQ(appMainWith(makeScreen), 1);
    EXPECT_EQ(kovtest::readFile(temp / "data/test_app.prm"), integerParameters({42}));
    EXPECT_NE(log().find("[Err] [] Script Error: index out of range(1)"), std::string::npos) << log();
}

} // namespace
