// The start-up, the engine loop and the shut-down in this process, on the
// headless platform, with first engines the tests make.
#include "game/engine/engine.h"
#include "game/report/game_report.h"
#include "game/resource/load_texture.h"
#include "game/run/run_globals.h"
#include "game/simple/simple_engine.h"
#include "game/startup/app_main.h"
#include "game/system/system.h"

#include "platform/msw/backend.h"
#include "platform/msw/lost_display.h"
#include "platform/msw/main_window.h"
#include "platform/msw/msw.h"
#include "platform/msw/sdl_backend.h"

#include "base/kov/kovreport.h"
#include "base/kov/kovmsw.h"
#include "base/kov/kovrunending.h"
#include "base/kov/kovthread.h"
#include "base/kov/kovutf8.h"
#include "base/lerr/lerr.h"
#include "render/device/l3dtexture.h"

#include "tests/app/in_process_run.h"
#include "tests/app/start_watch.h"
#include "tests/base/error_capture.h"
#include "tests/base/kov_test_support.h"
#include "tests/demo/demo_test_support.h"
#include "tests/image/bmp_bytes.h"
#include "tests/image/jpeg_fixture.h"
#include "tests/image/png_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>

namespace {

enum class Ending { Quit, CloseWindow, OutOfMemory };

Ending ending = Ending::Quit;
// The engine log's threshold while the game runs.
std::uint32_t logThresholdInRun = 0xFFFFFFFF;

class EndingEngine : public Engine {
public:
    void update() override
    {
        logThresholdInRun = lLogGetThreshold();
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

// How the run of an EndOfRunEngine ends, done on its third frame.
using EndOfRun = void (*)(Engine& engine);
EndOfRun endOfRun = nullptr;

// An engine that keeps a result in the parameters, as a battle does, then
// ends the run.
class EndOfRunEngine : public Engine {
public:
    void update() override
    {
        if (++frames_ != 3)
            return;
        system()->resizeIntegerParameters(1);
        system()->integerParameters()[0] = 42;
        endOfRun(*this);
    }

private:
    int frames_ = 0;
};

Engine* makeEndOfRunEngine(System& system)
{
    auto* engine = new EndOfRunEngine();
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
    // What the engine's tests expect of the game's log.
    EXPECT_EQ(logThresholdInRun, kGameLogThreshold);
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

// Every way a run ends says so in the log, with one line of its own, before
// the parameters it kept are saved. A lost display ends the process at once
// (so it runs in a child of its own), yet it saves the parameters first.
TEST_F(AppMain, EveryWayARunEndsHasItsOwnLineAndSavesTheParameters)
{
    struct Case {
        const char* what;
        EndOfRun end;
        int exitCode;
        std::u16string line;
        bool endsTheProcess = false;
    };
    const Case cases[] = {
        {"a lost display", [](Engine&) { msw::endForLostDisplay(); }, 1,
            u"[Err] Error: [msw::endForLostDisplay] ディスプレイとの接続が切れたため終了します。\r\n", true},
        {"a normal end", [](Engine& engine) { engine.requestExit(); }, 0,
            u"[Info] Information: [AppMain] The last screen ended without a next one.\r\n"},
        {"a close request", [](Engine& engine) { PostMessageW(engine.system()->window()->hwnd, WM_CLOSE, 0, 0); }, 1,
            u"[Info] Information: [System::pollFrame] The main window was asked to close.\r\n"},
        // SIGINT and SIGTERM end the same way, with their own names (the
        // demo's battle program test runs all three).
        {"SIGHUP", [](Engine&) { std::raise(SIGHUP); }, 1,
            u"[Info] Information: [msw::SdlBackend] The signal SIGHUP asked the program to end.\r\n"},
        {"the window system's quit",
            [](Engine&) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            },
            1, u"[Info] Information: [msw::SdlBackend] The window system asked the program to end.\r\n"},
        {"a destroyed window",
            [](Engine& engine) {
                std::static_pointer_cast<msw::SdlBackend>(msw::currentBackend())
                    ->nativeLost(engine.system()->window()->hwnd);
            },
            1, u"[Info] Information: [msw::SdlBackend] The window system destroyed the window \""},
        {"an error", [](Engine&) { kovReport(KOV_REPORT_ERROR, u"Error: [%s] broken", "EndOfRunEngine"); }, 1,
            u"[Info] Information: [AppMain] The game ends after an error.\r\n"},
    };
    // The lost display's child runs this test again up to its row, which is
    // the first, so no other run comes before it. It makes its folders under
    // TMPDIR: in the parent's, where the parent finds them.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::filesystem::create_directories(temp / "child");
    env.set("TMPDIR", temp / "child");
    const std::string saving = "[Mes] Message: [System::shutdown] save parameter file\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(temp / "data/test_app.prm");
        endOfRun = c.end;
        std::string data = temp / "data";
        if (c.endsTheProcess) {
            EXPECT_EXIT(appMainWith(makeEndOfRunEngine), testing::ExitedWithCode(c.exitCode), "");
            const std::filesystem::directory_iterator child(temp / "child");
            ASSERT_NE(child, std::filesystem::directory_iterator());
            data = child->path() / "data";
        } else {
            EXPECT_EQ(appMainWith(makeEndOfRunEngine), c.exitCode);
        }
        const std::string text = textOf(data + "/test_app.log");
        const size_t line = text.find(kovUtf16ToUtf8(c.line));
        EXPECT_NE(line, std::string::npos) << text;
        EXPECT_GT(text.find(saving), line) << text;
        for (const Case& other : cases) {
            if (&other != &c) {
                EXPECT_EQ(text.find(kovUtf16ToUtf8(other.line)), std::string::npos) << other.what << "\n" << text;
            }
        }
        EXPECT_EQ(kovtest::readFile(data + "/test_app.prm"), integerParameters({42}));
    }
    GTEST_FLAG_SET(death_test_style, style);
}

// A picture of each kind a texture comes from, written into the test's
// folder by the test's own writers.
std::string stopTexturePath;
// Whether the load returned, with its texture made.
bool stopTextureMade = false;
std::string parameterFilePath;

// The boxes shown through the framework's message box, each with whether
// the parameter file was on disk when it was shown.
struct ShownBox {
    std::string line;
    bool afterTheSave;
    bool operator==(const ShownBox&) const = default;
};
std::vector<ShownBox> shownBoxes;

void PrintTo(const ShownBox& box, std::ostream* out)
{
    *out << box.line << (box.afterTheSave ? " (after the save)" : " (before the save)");
}

int32_t recordShownBox(void*, const char16_t* caption, const char16_t* body, uint32_t)
{
    shownBoxes.push_back(
        {kovUtf16ToUtf8(kovMswMessageBoxLine(caption, body)), std::filesystem::exists(parameterFilePath)});
    return KOV_MSW_ANSWER_OK;
}

// The first engine, made once the start has installed the display's box:
// the test's box takes its place.
AppFirstEngine firstEngine = nullptr;

Engine* withRecordedBoxes(System& system)
{
    kovMswSetMessageBox(recordShownBox);
    return firstEngine(system);
}

// A stop that lands in a texture's load (a model's, a stage's, pending
// before the next frame takes it) is a stop like any other: the load is
// cut short without blaming the file, which is good, and the run ends with
// the signal's line, no error line and no box, the parameters saved.
TEST_F(AppMain, AStopDuringATexturesLoadEndsTheRunAsAStop)
{
    struct Case {
        const char* what;
        std::string name;
        kovtest::Bytes bytes;
    };
    const std::vector<std::uint8_t> grey(64 * 64, 100);
    const std::string jpeg = WriteJpeg(64, 64, 1, grey, 90, false);
    PngPicture picture;
    picture.width = 64;
    picture.height = 64;
    picture.rows.assign(64 * 64 * 3, 0x40);
    const std::string png = WritePng(picture);
    const std::string bmp = Bmp().Width(64).Height(64).Rows(std::string(64 * 64 * 3, '\x20')).Bytes();
    const Case cases[] = {
        {"JPEG", "main_floor.jpg", kovtest::Bytes(jpeg.begin(), jpeg.end())},
        {"PNG", "main_floor.png", kovtest::Bytes(png.begin(), png.end())},
        {"BMP", "main_floor.bmp", kovtest::Bytes(bmp.begin(), bmp.end())},
    };
    endOfRun = [](Engine& engine) {
        std::raise(SIGTERM);
        dbtl::rcptr<L3DTexture> texture;
        loadTextureByPath(*engine.system(), kovUtf8ToUtf16(stopTexturePath).c_str(), texture, true);
        stopTextureMade = static_cast<bool>(texture);
    };
    parameterFilePath = temp / "data/test_app.prm";
    firstEngine = makeEndOfRunEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stopTexturePath = temp / c.name;
        kovtest::writeFile(stopTexturePath, c.bytes);
        std::filesystem::remove(parameterFilePath);
        stopTextureMade = false;
        shownBoxes.clear();
        EXPECT_EQ(appMainWith(withRecordedBoxes), 1);
        kovMswSetMessageBox(nullptr);
        const std::string text = log();
        const size_t line = text.find("[Info] Information: [msw::SdlBackend] The signal SIGTERM asked the program to end.\r\n");
        EXPECT_NE(line, std::string::npos) << text;
        EXPECT_NE(text.find("[Mes] Message: [System::shutdown] save parameter file\r\n", line), std::string::npos)
            << text;
        EXPECT_EQ(text.find("[Err]"), std::string::npos) << text;
        EXPECT_EQ(text.find("Load Error"), std::string::npos) << text;
        EXPECT_EQ(text.find("The game ends after an error"), std::string::npos) << text;
        EXPECT_FALSE(stopTextureMade);
        EXPECT_TRUE(shownBoxes.empty());
        EXPECT_EQ(kovtest::readFile(parameterFilePath), integerParameters({42}));
    }
}

uint32_t reportFromAWorker(void*)
{
    kovReport(KOV_REPORT_ERROR, u"Error: [%s] broken", "Worker");
    return 0;
}

// Every error that ends the run is shown in its box after the parameter
// file is saved, whichever module raised it, and the kept boxes come in
// the order they were raised: a box nobody answers (a session ending at
// logout) must not hold the save. A box of what does not end the run is
// shown at once.
TEST_F(AppMain, AnErrorsBoxIsShownAfterTheParametersAreSaved)
{
    struct Case {
        const char* what;
        EndOfRun end;
        std::vector<ShownBox> boxes;
        const char* screen = nullptr;
    };
    const Case cases[] = {
        {"the engine's error", [](Engine&) { lErrFatal("[EndOfRunEngine] broken"); },
            {{"Code:ZQ: [EndOfRunEngine] broken", true}}},
        {"the game's error", [](Engine&) { gameFatal(u"Error: [%s] broken", "EndOfRunEngine"); },
            {{"[Err]: Error: [EndOfRunEngine] broken", true}}},
        {"a script's sysError", nullptr, {{"[Err]: Error: [sysError] [] broken", true}}, "sys_error"},
        {"an exception caught at the end", [](Engine&) { throw std::runtime_error("broken"); },
            {{"[Err]: Error: [AppMain] broken", true}}},
        {"a warning, then an error",
            [](Engine&) {
                kovReport(KOV_REPORT_WARNING, u"Warning: [%s] look", "EndOfRunEngine");
                gameFatal(u"Error: [%s] broken", "EndOfRunEngine");
            },
            {{"[Warn]: Warning: [EndOfRunEngine] look", false}, {"[Err]: Error: [EndOfRunEngine] broken", true}}},
        // The worker's error ends the run at the next frame; the engine's
        // warning, kept by its module, was raised after it.
        {"an error on a worker thread",
            [](Engine&) {
                KOVRA_THREAD* worker = nullptr;
                ASSERT_EQ(kovThreadCreate(&worker, reportFromAWorker, nullptr, 2, 0), KOV_OK);
                kovThreadJoin(worker);
                lErrWarning("[EndOfRunEngine] after the worker");
            },
            {{"[Err]: Error: [Worker] broken", true}, {"Code:ZQ: [EndOfRunEngine] after the worker", true}}},
    };
    parameterFilePath = temp / "data/test_app.prm";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(parameterFilePath);
        shownBoxes.clear();
        endOfRun = c.end;
        if (c.screen) {
            screenName = c.screen;
            firstEngine = makeScreen;
        } else {
            firstEngine = makeEndOfRunEngine;
        }
        EXPECT_EQ(appMainWith(withRecordedBoxes), 1);
        kovMswSetMessageBox(nullptr);
        EXPECT_EQ(shownBoxes, c.boxes);
        EXPECT_EQ(kovtest::readFile(parameterFilePath), integerParameters({42}));
    }
}

// Whether the run was ending before the engine raised a signal, after it,
// and after the window system took it.
bool endingBeforeSignal = true;
bool endingAfterSignal = false;
bool endingAfterTaken = false;

// A session signal is the run's end for the work below the window system (a
// long decode looks for it between its steps) from its arrival, before and
// after the pump takes it, until the run is over; the query goes with the
// platform.
TEST_F(AppMain, ASessionSignalIsTheRunsEndFromItsArrivalOn)
{
    endOfRun = [](Engine&) {
        endingBeforeSignal = kovRunEnding();
        std::raise(SIGTERM);
        endingAfterSignal = kovRunEnding();
        MSG message{};
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        endingAfterTaken = kovRunEnding();
    };
    EXPECT_EQ(appMainWith(makeEndOfRunEngine), 1);
    EXPECT_FALSE(endingBeforeSignal);
    EXPECT_TRUE(endingAfterSignal);
    EXPECT_TRUE(endingAfterTaken);
    EXPECT_FALSE(kovRunEnding());
    EXPECT_NE(log().find("[Info] Information: [msw::SdlBackend] The signal SIGTERM asked the program to end.\r\n"),
        std::string::npos);
}

// A first screen that ends the run by itself on its third frame, as an
// honest run ends with 0; on its first frame it raises SIGTERM when asked.
bool signalAtTheTitle = false;

class TitleEngine : public Engine {
public:
    void update() override
    {
        ++frames_;
        if (frames_ == 1 && signalAtTheTitle)
            std::raise(SIGTERM);
        if (frames_ == 3)
            requestExit();
    }

private:
    int frames_ = 0;
};

Engine* makeTitleEngine(System& system)
{
    auto* engine = new TitleEngine();
    engine->init(&system, u"start");
    return engine;
}

// When set, SIGTERM is raised as SDL's start returns, before the platform
// has gone on to anything else. The program's calls of SDL_Init come here:
// the executable's definition takes the place of the library's.
bool signalAsSdlStarts = false;

} // namespace

extern "C" int SDL_Init(Uint32 flags)
{
    using Init = int (*)(Uint32);
    static const auto library = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "SDL_Init"));
    const int started = library(flags);
    if (std::exchange(signalAsSdlStarts, false))
        std::raise(SIGTERM);
    return started;
}

namespace {

// A stop asked at any point of the start ends the run as one asked later
// does: the signal's line, the parameter file saved after it, exit code 1.
// Each point has the signal taken by the loop that serves the window
// system's queue there.
TEST_F(AppMain, ASignalAtAnyPointOfTheStartEndsTheRunAsALaterOneDoes)
{
    struct Case {
        const char* what;
        apptest::StartActs acts;
        bool atTheTitle = false;
        bool asSdlStarts = false;
    };
    const Case cases[] = {
        {"as SDL starts", {}, false, true},
        {"before the launcher", {[] { std::raise(SIGTERM); }}},
        {"inside the launcher's loop", {[] { PostMessageW(apptest::StartWatch::window(), WM_USER, 0, 0); }}},
        // A loop that serves the queue before the main window exists (a
        // message box, the network set-up) takes the signal there.
        {"before the main window, taken by a loop there",
            {nullptr,
                [] {
                    std::raise(SIGTERM);
                    MSG message{};
                    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
                }}},
        {"before the main window, taken by its first frame", {nullptr, [] { std::raise(SIGTERM); }}},
        {"at the title", {}, true},
    };
    const kovtest::Bytes parameters = integerParameters({7, 8});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kovtest::writeFile(temp / "data/test_app.prm", parameters);
        signalAtTheTitle = c.atTheTitle;
        signalAsSdlStarts = c.asSdlStarts;
        {
            const apptest::StartWatch watch(c.acts);
            EXPECT_EQ(appMainWith(makeTitleEngine), 1);
            if (c.acts.mainWindowComes) {
                EXPECT_TRUE(apptest::StartWatch::mainWindowCame());
            }
        }
        signalAtTheTitle = false;
        const std::string text = log();
        const size_t line = text.find("[Info] Information: [msw::SdlBackend] The signal SIGTERM asked the program to end.\r\n");
        EXPECT_NE(line, std::string::npos) << text;
        EXPECT_NE(text.find("[Mes] Message: [System::shutdown] save parameter file\r\n", line), std::string::npos)
            << text;
        EXPECT_EQ(kovtest::readFile(temp / "data/test_app.prm"), parameters);
    }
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
