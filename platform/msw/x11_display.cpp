// Window system: taking Xlib's error handlers over, and the X11 windows behind SDL's.

#include "platform/msw/x11_display.h"

#include "platform/msw/own_process.h"

#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

namespace msw {

namespace {

void (*lostHandler)() = nullptr;

int onIoError(Display*)
{
    // The child ends at once; its parent goes on and learns of the lost
    // display from its own connection.
    if (!inOwnProcess())
        _exit(1);
    lostHandler();
    return 0;
}

int onProtocolError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

bool x11DisplayAnswers(const char* name)
{
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xlib)
        return false;
    using OpenDisplay = Display* (*)(const char*);
    using CloseDisplay = int (*)(Display*);
    const auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(xlib, "XCloseDisplay"));
    Display* display = openDisplay && closeDisplay ? openDisplay(name) : nullptr;
    if (display)
        closeDisplay(display);
    return display != nullptr;
}

void watchX11Display(void (*lost)())
{
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!display || !display[0] || (driver && std::strcmp(driver, "x11") != 0))
        return;
    // The library SDL will load: the same copy, so the handlers set here
    // are the ones its connections use. It stays loaded, as under SDL.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xlib)
        return;
    using SetIoHandler = XIOErrorHandler (*)(XIOErrorHandler);
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    const auto setIoHandler = reinterpret_cast<SetIoHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    const auto setHandler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (!setIoHandler || !setHandler)
        return;
    lostHandler = lost;
    noteOwnProcess();
    setIoHandler(onIoError);
    setHandler(onProtocolError);
}

unsigned long x11WindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

unsigned long x11DestroyedWindow(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    return x.type == DestroyNotify ? x.xdestroywindow.window : 0;
}

} // namespace msw
