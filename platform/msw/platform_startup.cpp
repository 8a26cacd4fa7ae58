// Platform start-up: SDL (dummy drivers without a display), the window and graphics back ends, the platform objects.

#include "platform/msw/platform_startup.h"

#include "platform/d3d/entry.h"
#include "platform/d3d/gl/egl_screen.h"
#include "platform/d3d/gl/gl_driver.h"
#include "platform/d3d/gl/sdl_screen.h"
#include "platform/launcher/kovmsw_config.h"
#include "platform/msw/broken_pipes.h"
#include "platform/msw/lost_display.h"
#include "platform/msw/main_window.h"
#include "platform/msw/own_process.h"
#include "platform/msw/sdl_backend.h"
#include "platform/msw/sdl_message_box.h"
#include "platform/msw/session_signals.h"
#include "platform/msw/view/imgui_view.h"
#include "platform/msw/x11_calls.h"
#include "platform/msw/x11_display.h"
#include "platform/net/msw_net.h"
#include "platform/video/video_registry.h"
#include "platform/win/msw_dll.h"
#include "platform/win/sdl_window.h"

#include "base/kov/kovreport.h"
#include "base/kov/kovrunending.h"

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

bool headless = false;
bool sdlStarted = false;

// The display the environment names, empty for none (or for SDL's dummy
// video driver).
std::string displayName()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::strcmp(driver, "dummy") == 0)
        return {};
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return x11 && x11[0] ? x11 : wayland && wayland[0] ? wayland : "";
}

void useDummyDrivers()
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
}

bool startSdl()
{
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

// Whether SDL's video shows on a display: where none answers, SDL falls
// back to drawing off screen, which nobody sees.
bool onDisplay()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

bool sdlWindowSize(HWND window, uint32_t& width, uint32_t& height)
{
    SDL_Window* sdl = sdlWindowFromHwnd(window);
    if (!sdl)
        return false;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    width = static_cast<uint32_t>(w > 0 ? w : 1);
    height = static_cast<uint32_t>(h > 0 ? h : 1);
    return true;
}

std::unique_ptr<d3d9::Driver> makeDriver()
{
    std::shared_ptr<d3d9::GlScreen> screen;
    if (headless) {
        d3d9::HeadlessScreenSettings settings;
        settings.windowSize = sdlWindowSize;
        screen = std::make_shared<d3d9::HeadlessScreen>(std::move(settings));
    } else {
        screen = std::make_shared<d3d9::SdlScreen>([](HWND window) { return sdlWindowFromHwnd(window); },
            static_cast<d3d9::SdlDisplayCall>(msw::callWatchingX11Display));
    }
    return d3d9::makeGlDriver(std::move(screen));
}

// Where nothing answers at the display named, the run goes on as one
// without a display, with SDL's dummy drivers, and says so.
void goOnWithoutDisplay(const std::string& display)
{
    headless = true;
    useDummyDrivers();
    kovMswSetMessageBox(nullptr);
    kovReport(KOV_REPORT_WARNING,
        u"Warning: [%s] the display \"%s\" could not be opened; the run goes on without a display", "_kovMswInit",
        display.c_str());
}

void watchStops()
{
    // SDL's own handlers would hold SIGINT and SIGTERM from its start until
    // the watch took them over, and turn a stop there into a quit event that
    // names no signal.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    msw::watchSessionSignals([] {
        if (const std::shared_ptr<msw::Backend> current = msw::currentBackend())
            current->wake();
    });
}

// Without SDL no loop takes a stop: it takes its default action again, and
// one noted meanwhile is sent once more for it.
void unwatchStops()
{
    const int noted = msw::takeSessionSignal();
    msw::unwatchSessionSignals();
    if (noted != 0)
        std::raise(noted);
}

void platformInit()
{
    // Before the first call that may meet the display's connection gone.
    msw::ignoreBrokenPipes();
    // Before SDL starts: from here on a stop is noted, and the first loop
    // that serves the window system's queue takes it with its line.
    watchStops();
    const std::string display = displayName();
    headless = display.empty();
    // An X display is tried first on its own: SDL, finding no server
    // there, would fall back to drawing off screen.
    const char* x11 = std::getenv("DISPLAY");
    if (!headless && x11 && display == x11 && !msw::x11DisplayAnswers(x11))
        goOnWithoutDisplay(display);
    if (headless)
        useDummyDrivers();
    else
        msw::watchX11Display(msw::endForLostDisplay);
    sdlStarted = startSdl();
    if (!headless && !(sdlStarted && onDisplay())) {
        if (sdlStarted)
            SDL_Quit();
        goOnWithoutDisplay(display);
        sdlStarted = startSdl();
    }
    // SDL's video start puts an X error handler of its own in place of ours,
    // one that waits forever for a display that is gone.
    if (!headless) {
        msw::watchX11Display(msw::endForLostDisplay);
        msw::watchX11Calls();
    }
    if (!sdlStarted) {
        kovReport(KOV_REPORT_INFORMATION, u"Information: [%s] SDL: %s", "_kovMswInit", SDL_GetError());
        unwatchStops();
    } else {
        auto backend = std::make_shared<msw::SdlBackend>(std::make_shared<msw::view::ImguiView>());
        backend->setQuitHandler(_kovMswWindowSessionEnd);
        msw::selectBackend(std::move(backend));
        // A decode of a large picture looks between its steps whether the
        // run is ending.
        kovRunEndingSetQuery(msw::runEnding);
        if (!headless)
            kovMswSetMessageBox(msw::showSdlMessageBox);
    }
    d3d9::setDriverFactory(makeDriver);
    _kovMswDllLoad();
    _kovMswWindowInit();
    _kovMswConfigInit();
    _kovMswVideoTextureInit();
    _kovMswVideoWipeInit();
    _kovMswVideoBufcacheInit();
    _kovMswVideoShaderInit();
}

void platformTerm()
{
    _kovMswNetTerm();
    _kovMswVideoTerm();
    _kovMswConfigTerm();
    _kovMswWindowTerm();
    _kovMswDllFree();
    d3d9::setDriverFactory({});
    kovMswSetMessageBox(nullptr);
    kovRunEndingSetQuery(nullptr);
    msw::unwatchSessionSignals();
    msw::selectBackend(nullptr);
    msw::unwatchX11Calls();
    if (sdlStarted)
        SDL_Quit();
    sdlStarted = false;
}

const KOVRA_MSW_PLATFORM sdlPlatform{platformInit, platformTerm};

} // namespace

const KOVRA_MSW_PLATFORM* kovMswSdlPlatform()
{
    return &sdlPlatform;
}

void kovMswUseDisplayMessageBoxes()
{
    // SDL's box on X11 is shown by a child process it forks.
    msw::noteOwnProcess();
    kovMswSetMessageBox(displayName().empty() ? nullptr : msw::showSdlMessageBox);
}
