#pragma once

#include "platform/input/input_devices.h"
#include "platform/launcher/kovmsw_config.h"
#include "platform/win/wintypes.h"

#include <cstdint>

struct KOVRA_MSW_VIDEO;

// The game's one top-level window: a captioned window whose close button
// the layer runs itself, or a full-screen topmost popup. A close request
// never destroys the window; it raises a flag that the game reads once a
// frame. Main thread only.
//
// Where the window manager draws the frame (every back end here), the close
// button's state is kept as the layer would draw it, and the caption drag
// and the close button follow the non-client messages they are given; the
// window manager's own close box arrives as WM_CLOSE. The framework's video
// device is made on the window unless the descriptor says not to; the game
// says so, as it makes its own graphics device.

// Bits of KOVRA_MSW_WINDOW_DESC::flags.
enum : uint32_t {
    KOV_MSW_WINDOW_NO_VIDEO = 0x1,
    KOV_MSW_WINDOW_NO_INPUT = 0x2,
};

struct KOVRA_MSW_WINDOW_DESC {
    uint32_t flags;
    uint16_t icon; // 0: none
    const char16_t* title;
    const KOVRA_MSW_VIDEO_SETTING* videoSetting;
    const KOVRA_MSW_INPUT_SETTING* inputSetting;
};

struct KOVRA_MSW_POINT {
    int32_t x;
    int32_t y;
};

// Close-button states.
enum : int32_t {
    KOV_MSW_CLOSE_DISABLED = 0,
    KOV_MSW_CLOSE_NORMAL = 1,
    KOV_MSW_CLOSE_HOT = 2,
    KOV_MSW_CLOSE_PRESSED = 3,
};

struct KOVRA_MSW_WINDOW {
    HWND hwnd;
    uint8_t windowed;
    uint8_t active;
    uint8_t closeRequest; // set by WM_CLOSE; the game reads and clears it
    uint8_t moving;
    KOVRA_MSW_POINT moveCursor;
    uint8_t closePressed;
    RECT closeRect; // window coordinates, origin at the outer top-left corner
    int32_t closeState; // -1: never drawn
    uint8_t closeStateActive;
    // Set when the session asks the program to end (the window system's
    // quit, SIGINT, SIGTERM, SIGHUP, a window the window system destroyed),
    // besides the WM_CLOSE it also brings.
    uint8_t quitRequest;
    KOVRA_MSW_VIDEO* video; // the framework's video device, or null
    KOVRA_MSW_INPUT* keyboard;
    KOVRA_MSW_INPUT* pads[KOV_MSW_PAD_COUNT];
};

// Platform start-up: registers the window class. Platform shut-down
// unregisters it.
void _kovMswWindowInit();
void _kovMswWindowTerm();

// The exit code of the quit message that ends the session; a modal loop that
// takes it passes it on to the loop around it (msw::runModal).
inline constexpr int32_t KOV_MSW_SESSION_END_CODE = 1;

// The session asks the program to end: the main window gets WM_CLOSE and
// its quit request is set; without a main window the thread gets the quit
// message with KOV_MSW_SESSION_END_CODE. The end is noted besides
// (msw::sessionEnded): a main window made afterwards gets its close and
// quit request at once, and one whose update takes that quit message too.
void _kovMswWindowSessionEnd();

// Null when the window, or the video device it is asked for, cannot be made.
KOVRA_MSW_WINDOW* kovMswWindowCreate(const KOVRA_MSW_WINDOW_DESC* desc);
// Releases the input devices, the video device and the window, then the
// record.
void kovMswWindowDestroy(KOVRA_MSW_WINDOW* window);
// Once a frame: dispatches every waiting message, moves a dragged window
// and follows the pressed close button.
void kovMswWindowUpdate(KOVRA_MSW_WINDOW* window);
