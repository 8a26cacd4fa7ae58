// The platform's start on the display the environment names, as the tests
// of a display lost during it run it: `start` runs the start and ends at
// once (the end's own requests would tell of a server that ended after
// it), `fault` faults inside a call watched for a lost display, `write`
// runs the start, stops itself for the test to end the server, then writes
// on the connection before anything has read from it and goes on as a
// frame does.
#include "base/kov/kovbase.h"
#include "base/kov/kovmsw.h"
#include "platform/msw/lost_display.h"
#include "platform/msw/platform_startup.h"
#include "platform/msw/x11_calls.h"
#include "platform/msw/x11_display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <csignal>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    kovBaseInit();
    _kovMswLogOpen();
    if (std::strcmp(argv[1], "start") == 0) {
        kovMswSetPlatform(kovMswSdlPlatform());
        _kovMswInit();
        _exit(0);
    }
    if (std::strcmp(argv[1], "write") == 0) {
        kovMswSetPlatform(kovMswSdlPlatform());
        _kovMswInit();
        SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
            return 2;
        const int connection = ConnectionNumber(info.info.x11.display);
        raise(SIGSTOP);
        // The core protocol's NoOperation: opcode 127, one unit of 4 bytes.
        const unsigned char noOperation[4] = {127, 0, 1, 0};
        [[maybe_unused]] const ssize_t written = write(connection, noOperation, sizeof noOperation);
        SDL_PumpEvents();
        _exit(0);
    }
    if (std::strcmp(argv[1], "fault") != 0)
        return 2;
    msw::watchX11Display(msw::endForLostDisplay);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 2;
    msw::watchX11Display(msw::endForLostDisplay);
    msw::watchX11Calls();
    // A page that cannot be read: a true fault, which no sanitizer takes
    // for one of the program's own making.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    msw::callWatchingX11Display([page] { [[maybe_unused]] volatile char byte = *static_cast<volatile char*>(page); });
    _exit(0);
}
