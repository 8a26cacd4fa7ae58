/*
 * SdlBackend mirrors each top-level window (HWND) with an SDL window and turns SDL's events into
 * window messages, painter input or an end of the session. Two maps stay in step: natives_, keyed
 * by HWND, holds the SDL window, whether the painter draws it, its last title and whether the
 * window system destroyed it; byId_ leads from an SDL window id back to the HWND so events can be
 * routed. wait draws the painter's windows, waits on the event source, handles the one event it
 * got and then calls pump, which takes a pending session signal, drains the remaining events and
 * draws again at most every kPaintInterval milliseconds. A quit, a session signal or a lost native
 * window all go through endSession.
 */
#include "platform/msw/sdl_backend.h"

#include "platform/msw/controls.h"
#include "platform/msw/msw.h"
#include "platform/msw/session_signals.h"
#include "platform/msw/window_table.h"
#include "platform/msw/x11_calls.h"
#include "platform/msw/x11_display.h"

#include "base/kov/kovreport.h"
#include "base/text/convert.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace msw {

namespace {

// Font unit reported when there is no painter to ask.
constexpr int32_t kDefaultFontUnit = 16;
// How long a loop waits between two frames of the painter's windows while
// a picture settles, and between two frames of a loop that never waits.
constexpr uint32_t kPaintInterval = 33;

class SystemEvents final : public SdlEventSource {
public:
    uint32_t now() override { return SDL_GetTicks(); }
    // SDL_WaitEventTimeout takes an int, so a finite timeout above INT_MAX is clamped rather than
    // turning negative.
    int waitEvent(SDL_Event& event, uint32_t timeout) override
    {
        const int waited = timeout == kWaitForever
            ? SDL_WaitEvent(&event)
            : SDL_WaitEventTimeout(&event, static_cast<int>(std::min<uint32_t>(timeout, INT_MAX)));
        // SDL's wait returns 0 both on timeout and on error; both map to 0, so this source never
        // reports -1 and never ends a waiting loop.
        return waited ? 1 : 0;
    }
};

// The client area of a top-level window on the screen.
RECT clientOnScreen(HWND window)
{
    // GetClientRect gives left and top 0, so right and bottom are the width and height. A 200x100
    // client whose origin is at (50, 60) on screen gives {50, 60, 250, 160}.
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

std::string titleOf(HWND window)
{
    // One extra character for the terminator; the resize to the count GetWindowTextW returns drops
    // it again, and an empty title gives an empty string.
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int32_t>(text.size()))));
    return text::utf16ToUtf8(text);
}

// The outer rectangle's move or size that gives this client rectangle.
void placeClient(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, UINT flags)
{
    // Grows the client rectangle by the frame the window's style and extended style call for (no
    // menu), so SetWindowPos gets the outer rectangle. With SWP_NOSIZE the width and height passed
    // are ignored, and with SWP_NOMOVE the position is.
    RECT outer{x, y, x + width, y + height};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), false,
        static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
        flags | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

// Members start in declaration order, so ready_ is set after events_. wakeEvent_ stays 0 when the
// video subsystem failed; wake checks ready_ before using it.
SdlBackend::SdlBackend(std::shared_ptr<WindowPainter> painter, std::shared_ptr<SdlEventSource> events)
    : painter_(std::move(painter)), events_(events ? std::move(events) : std::make_shared<SystemEvents>()),
      ready_(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0), wakeEvent_(0)
{
    // Closing the last window is the program's business (WM_CLOSE), not a
    // quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL_SYSWMEVENT is enabled so that handle can see the window system report a native window
    // destroyed.
    if (ready_) {
        wakeEvent_ = SDL_RegisterEvents(1);
        // The window system's own events, for the windows it destroys.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
}

SdlBackend::~SdlBackend()
{
    // Painted windows are detached from the painter before their SDL window is destroyed.
    for (auto& [window, native] : natives_) {
        if (native.painted && painter_)
            painter_->detach(window);
        SDL_DestroyWindow(native.window);
    }
    // Only a successful start of the video subsystem is matched by a quit of it.
    if (ready_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

uint32_t SdlBackend::now()
{
    return events_->now();
}

void SdlBackend::screenSize(int32_t& width, int32_t& height)
{
    SDL_DisplayMode mode{};
    // Falls back to 640x480 when SDL is not ready or display 0 gives no mode.
    if (ready_ && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    } else {
        width = 640;
        height = 480;
    }
}

void SdlBackend::usableArea(int32_t& width, int32_t& height)
{
    SDL_Rect area{};
    // An empty or failed usable area falls back to the whole screen.
    if (ready_ && SDL_GetDisplayUsableBounds(0, &area) == 0 && area.w > 0 && area.h > 0) {
        width = area.w;
        height = area.h;
    } else {
        screenSize(width, height);
    }
}

int32_t SdlBackend::fontUnit()
{
    return painter_ ? painter_->fontUnit() : kDefaultFontUnit;
}

void SdlBackend::cursorPos(POINT& point)
{
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    point = POINT{x, y};
}

void SdlBackend::windowCreated(HWND window)
{
    if (!ready_)
        return;
    // WS_CAPTION is two style bits; a window without both of them (one with only WS_BORDER, say)
    // gets a borderless SDL window.
    const bool painted = painter_ && painter_->paints(window);
    const RECT client = clientOnScreen(window);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    uint32_t flags = SDL_WINDOW_HIDDEN;
    if ((style & WS_CAPTION) != WS_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    const std::string title = titleOf(window);
    const int width = std::max<int>(client.right - client.left, 1);
    const int height = std::max<int>(client.bottom - client.top, 1);
    SDL_Window* sdlWindow = nullptr;
    // The painter's windows never ask for OpenGL; other windows try an OpenGL window first and
    // fall back to a plain one when that fails.
    if (!painted) {
        // A window made for OpenGL may load the system's OpenGL library.
        callWatchingX11Display([&] {
            sdlWindow = SDL_CreateWindow(title.c_str(), client.left, client.top, width, height, flags | SDL_WINDOW_OPENGL);
        });
    }
    if (!sdlWindow)
        sdlWindow = SDL_CreateWindow(title.c_str(), client.left, client.top, width, height, flags);
    // When both attempts fail the window is left unrecorded, and every later call finds nothing
    // for it and returns.
    if (!sdlWindow)
        return;
    // byId_ must be filled alongside natives_, or the new window's events would be dropped by
    // windowOf.
    natives_[window] = Native{sdlWindow, painted, title};
    byId_[SDL_GetWindowID(sdlWindow)] = window;
    if (painted)
        painter_->attach(window, sdlWindow);
}

void SdlBackend::windowDestroyed(HWND window)
{
    const auto native = natives_.find(window);
    if (native == natives_.end())
        return;
    if (native->second.painted)
        painter_->detach(window);
    // The id is read before SDL_DestroyWindow, which would make the SDL window unusable.
    byId_.erase(SDL_GetWindowID(native->second.window));
    SDL_DestroyWindow(native->second.window);
    natives_.erase(native);
}

void SdlBackend::windowChanged(HWND window)
{
    const auto found = natives_.find(window);
    if (found == natives_.end())
        return;
    Native& native = found->second;
    // A lost window's native window is gone, so nothing is synced to it.
    if (native.lost)
        return;
    const RECT client = clientOnScreen(window);
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(native.window, &x, &y);
    SDL_GetWindowSize(native.window, &width, &height);
    // Position, size and title are set only when they differ, so an unchanged window makes no SDL
    // call.
    if (x != client.left || y != client.top)
        SDL_SetWindowPosition(native.window, client.left, client.top);
    const int wantedWidth = std::max<int>(client.right - client.left, 1);
    const int wantedHeight = std::max<int>(client.bottom - client.top, 1);
    if (width != wantedWidth || height != wantedHeight)
        SDL_SetWindowSize(native.window, wantedWidth, wantedHeight);
    const std::string title = titleOf(window);
    if (title != native.title) {
        native.title = title;
        SDL_SetWindowTitle(native.window, title.c_str());
    }
    // SDL's shown state follows IsWindowVisible in both directions.
    const bool shown = (SDL_GetWindowFlags(native.window) & SDL_WINDOW_SHOWN) != 0;
    if (IsWindowVisible(window) && !shown)
        SDL_ShowWindow(native.window);
    else if (!IsWindowVisible(window) && shown)
        SDL_HideWindow(native.window);
}

void SdlBackend::windowActivated(HWND window)
{
    const auto native = natives_.find(window);
    // Raising is skipped for unknown, lost or hidden windows.
    if (native == natives_.end() || native->second.lost || !(SDL_GetWindowFlags(native->second.window) & SDL_WINDOW_SHOWN))
        return;
    SDL_RaiseWindow(native->second.window);
    // The keyboard comes along, as with the active window it stands for: an
    // owner made active again when its modal window goes (whose destruction
    // hands the keyboard to nobody without a window manager) takes the keys.
    SDL_SetWindowInputFocus(native->second.window);
}

void SdlBackend::pump()
{
    if (!ready_)
        return;
    // A signal is taken before the events, so the session ends even when SDL's queue is empty.
    if (const int signal = takeSessionSignal()) {
        kovReport(KOV_REPORT_INFORMATION, u"Information: [%s] The signal %s asked the program to end.",
            "msw::SdlBackend", sessionSignalName(signal));
        endSession();
    }
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(event);
    // A loop that only peeks (the network set-up's) never waits, yet its
    // dialogs are drawn all the same.
    if (anyPaintedVisible() && events_->now() - lastPaint_ >= kPaintInterval)
        paintAll();
}

// Returns false when SDL is not ready or the source says no event can come; otherwise true after
// one round.
bool SdlBackend::wait(uint32_t timeout)
{
    if (!ready_)
        return false;
    // What the loop's messages changed is drawn before it waits.
    if (anyPaintedVisible()) {
        // paintAll sets lastPaint_, so the pump at the end of this wait draws again only if the
        // wait itself lasted a whole interval.
        paintAll();
        if (anyWantsFrames())
            timeout = std::min(timeout, kPaintInterval);
    }
    SDL_Event event;
    const int waited = events_->waitEvent(event, timeout);
    if (waited < 0)
        return false;
    if (waited > 0)
        handle(event);
    pump();
    return true;
}

// The pushed event's only effect is to end a wait in progress; handle leaves its type to the
// default case.
void SdlBackend::wake()
{
    if (!ready_)
        return;
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

SDL_Window* SdlBackend::sdlWindow(HWND window)
{
    const auto native = natives_.find(window);
    return native == natives_.end() ? nullptr : native->second.window;
}

bool SdlBackend::interactive()
{
    if (!ready_ || !painter_)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

// The windows are collected before any painting and each is checked with IsWindow, so one
// destroyed by an earlier paint in the list is skipped.
void SdlBackend::paintAll()
{
    if (!painter_)
        return;
    lastPaint_ = events_->now();
    std::vector<HWND> painted;
    for (const auto& [window, native] : natives_) {
        if (native.painted && !native.lost && IsWindowVisible(window))
            painted.push_back(window);
    }
    for (HWND window : painted) {
        if (IsWindow(window))
            painter_->paint(window);
    }
}

bool SdlBackend::anyWantsFrames() const
{
    return std::any_of(natives_.begin(), natives_.end(), [this](const auto& entry) {
        return entry.second.painted && !entry.second.lost && IsWindowVisible(entry.first)
            && painter_->wantsFrames(entry.first);
    });
}

void SdlBackend::invalidate(HWND window)
{
    const auto native = natives_.find(window);
    if (native != natives_.end() && native->second.painted)
        painter_->invalidate(window);
}

bool SdlBackend::anyPaintedVisible() const
{
    return std::any_of(natives_.begin(), natives_.end(),
        [](const auto& entry) { return entry.second.painted && !entry.second.lost && IsWindowVisible(entry.first); });
}

HWND SdlBackend::windowOf(uint32_t id) const
{
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

// Marking the window lost at most once keeps a repeated report from logging twice or ending the
// session again.
void SdlBackend::nativeLost(HWND window)
{
    const auto native = natives_.find(window);
    if (native == natives_.end() || native->second.lost)
        return;
    native->second.lost = true;
    kovReport(KOV_REPORT_INFORMATION, u"Information: [%s] The window system destroyed the window \"%ls\".",
        "msw::SdlBackend", text::utf8ToUtf16(native->second.title).c_str());
    endSession();
}

void SdlBackend::endSession()
{
    // With no quit handler and no visible top-level window, the end of the session is dropped.
    if (quit_)
        quit_();
    else if (const HWND target = detail::newestVisibleTopLevel(nullptr))
        PostMessageW(target, WM_CLOSE, 0, 0);
}

void SdlBackend::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        kovReport(KOV_REPORT_INFORMATION, u"Information: [%s] The window system asked the program to end.",
            "msw::SdlBackend");
        endSession();
        return;
    case SDL_SYSWMEVENT:
        // x11DestroyedWindow gives 0 for an event that reports no destroyed window.
        if (const unsigned long destroyed = x11DestroyedWindow(event)) {
            // Asked now: SDL itself replaces the X11 window of an SDL window
            // at times, and the one it dropped is no loss.
            const auto native = std::find_if(natives_.begin(), natives_.end(),
                [destroyed](const auto& entry) { return x11WindowOf(entry.second.window) == destroyed; });
            if (native != natives_.end())
                nativeLost(native->first);
        }
        return;
    case SDL_WINDOWEVENT:
        if (const HWND window = windowOf(event.window.windowID))
            handleWindowEvent(window, event.window);
        return;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    // Key and text events on windows the painter does not draw fall through to postMouse, which
    // ignores them; mouse buttons other than the left one and the wheel are dropped there too.
    case SDL_TEXTINPUT: {
        // These events keep their window id at the same place.
        const HWND window = windowOf(event.window.windowID);
        if (!window || !reachable(window))
            return;
        // The find cannot miss: the window came from byId_, which is only filled together with
        // natives_.
        const auto native = natives_.find(window);
        if (native->second.painted && (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP))
            postKey(window, event.key);
        else if (native->second.painted)
            painter_->input(window, event);
        else
            postMouse(window, event);
        return;
    }
    default:
        return;
    }
}

void SdlBackend::handleWindowEvent(HWND window, const SDL_WindowEvent& event)
{
    switch (event.event) {
    // The close box does not destroy anything here; the window itself decides what to do.
    case SDL_WINDOWEVENT_CLOSE:
        userClose(window);
        return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (IsWindowEnabled(window))
            SetActiveWindow(window);
        return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The keys let go elsewhere (Alt+Tab's Alt) never come here: the
        // dialog's keyboard must not see them held when the window is back.
        if (natives_.at(window).painted)
            releaseModifiers(window);
        detail::deactivate(window);
        return;
    case SDL_WINDOWEVENT_MOVED:
        // SDL reports the position of the SDL window, which is the client area's origin;
        // placeClient moves the outer frame so that the client area lands there.
        placeClient(window, event.data1, event.data2, 0, 0, SWP_NOSIZE);
        return;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        invalidate(window);
        const RECT client = clientOnScreen(window);
        // The new client size comes with the event; the client area's current screen position is
        // kept.
        placeClient(window, client.left, client.top, event.data1, event.data2, SWP_NOMOVE);
        return;
    }
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
        invalidate(window);
        return;
    default:
        return;
    }
}

namespace {

// The virtual key of an SDL key the dialogs' keyboard uses, or 0.
WPARAM dialogKey(SDL_Keycode key)
{
    switch (key) {
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_F4:
        return VK_F4;
    default:
        return 0;
    }
}

} // namespace

// Keys outside the dialogs' keyboard map to 0 and are not posted; SDL's repeat flag is passed on.
void SdlBackend::postKey(HWND window, const SDL_KeyboardEvent& event)
{
    if (const WPARAM key = dialogKey(event.keysym.sym))
        userKey(window, key, event.type == SDL_KEYDOWN, event.repeat != 0);
}

// Sends a key-up for Shift, Ctrl and Alt, whether or not they were down.
void SdlBackend::releaseModifiers(HWND window)
{
    for (const WPARAM key : {VK_SHIFT, VK_CONTROL, VK_MENU})
        userKey(window, key, false);
}

void SdlBackend::postMouse(HWND window, const SDL_Event& event)
{
    if (event.type == SDL_MOUSEMOTION) {
        // The coordinates are packed as 16 bits each: -5 becomes 65531, which reads back as -5
        // when the word is taken as signed.
        PostMessageW(window, WM_MOUSEMOVE, 0,
            MAKELPARAM(static_cast<uint16_t>(event.motion.x), static_cast<uint16_t>(event.motion.y)));
    } else if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
        && event.button.button == SDL_BUTTON_LEFT) {
        PostMessageW(window, event.type == SDL_MOUSEBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0,
            MAKELPARAM(static_cast<uint16_t>(event.button.x), static_cast<uint16_t>(event.button.y)));
    }
}

} // namespace msw
