// Window system: calls into the OpenGL library made under watch of the X connection, which it may find failed behind Xlib's back.

#include "platform/msw/x11_calls.h"

#include "platform/msw/lost_display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <array>
#include <csetjmp>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <mutex>

#include <dlfcn.h>

namespace msw {

namespace {

// xcb_connection_t, only ever pointed at.
struct XcbConnection;
using GetXcbConnection = XcbConnection* (*)(Display*);
using ConnectionHasError = int (*)(XcbConnection*);

// Taken by each watched call and by what changes the watch: the fault
// handlers are the process's, so one call at a time installs them.
std::mutex calls;
XcbConnection* connection = nullptr;
ConnectionHasError hasError = nullptr;

constexpr std::array<int, 2> FAULTS{SIGSEGV, SIGBUS};
std::array<struct sigaction, FAULTS.size()> replaced;
// Where the watched call on this thread is left; null outside one.
thread_local sigjmp_buf* armed = nullptr;

bool connectionFailed()
{
    return connection && hasError(connection) != 0;
}

void onFault(int signal, siginfo_t* info, void*)
{
    if (armed && connectionFailed())
        siglongjmp(*armed, 1);
    // Not the lost display's: the handler this one replaced takes it, once
    // the faulting instruction runs again as the handler returns. A signal
    // that was sent runs nothing again, so it is sent once more.
    for (size_t i = 0; i < FAULTS.size(); ++i) {
        if (FAULTS[i] == signal)
            sigaction(signal, &replaced[i], nullptr);
    }
    if (info->si_code <= 0)
        raise(signal);
}

} // namespace

void watchX11Calls()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return;
    // Loaded as SDL loads Xlib, and left loaded as under SDL.
    void* xlibXcb = dlopen("libX11-xcb.so.1", RTLD_NOW | RTLD_LOCAL);
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xlibXcb || !xcb)
        return;
    const auto getConnection = reinterpret_cast<GetXcbConnection>(dlsym(xlibXcb, "XGetXCBConnection"));
    const auto connectionHasError = reinterpret_cast<ConnectionHasError>(dlsym(xcb, "xcb_connection_has_error"));
    if (!getConnection || !connectionHasError)
        return;
    // SDL tells its display only through a window's information. A window
    // that is not made for OpenGL is made by Xlib alone, whose handler
    // takes a lost connection here.
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (!window)
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        std::lock_guard hold(calls);
        connection = getConnection(info.info.x11.display);
        hasError = connectionHasError;
    }
    SDL_DestroyWindow(window);
}

void unwatchX11Calls()
{
    std::lock_guard hold(calls);
    connection = nullptr;
    hasError = nullptr;
}

void callWatchingX11Display(void (*call)(void*), void* data)
{
    if (armed) {
        call(data);
        return;
    }
    std::lock_guard hold(calls);
    if (!connection) {
        call(data);
        return;
    }
    if (connectionFailed())
        endForLostDisplay();
    struct sigaction action {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < FAULTS.size(); ++i)
        sigaction(FAULTS[i], &action, &replaced[i]);
    sigjmp_buf jump;
    if (sigsetjmp(jump, 1) == 0) {
        armed = &jump;
        call(data);
    }
    armed = nullptr;
    for (size_t i = 0; i < FAULTS.size(); ++i)
        sigaction(FAULTS[i], &replaced[i], nullptr);
    if (connectionFailed())
        endForLostDisplay();
}

} // namespace msw
