/*
 * Adapts SDL2 to the layer's InputDriver interface. Joysticks are listed and opened under SDL's
 * joystick lock, keyed by instance GUIDs built from SDL's device GUID plus a per-GUID ordinal.
 * Each opened joystick is wrapped in an SdlController, which converts its axes, hats and buttons
 * into a DIJOYSTATE. Keyboard state and focus come from an event watch registered in the
 * constructor. handle writes keys_ and focusWindow_ under mutex_, and keyboardState and
 * hasKeyboardFocus read them under the same mutex, because events may arrive on another thread.
 */
#include "platform/input/dinput_sdl_driver.h"

#include "base/kov/kovutf8.h"
#include "platform/input/dinput_keycodes.h"
#include "platform/win/sdl_window.h"

#include <algorithm>
#include <cstring>

namespace dinput8 {

namespace {

// SDL's axes run from -32768 to 32767; the layer reports them from 0 as
// DirectInput's default range does.
constexpr int32_t kAxisMax = 65535;
// X, Y, Z, Rx, Ry, Rz, then the two sliders.
constexpr int kAxisCount = 8;
constexpr int kHatCount = 4;
constexpr int kButtonCount = 32;

class SdlController final : public Controller {
public:
    // Takes ownership of an opened joystick, which the destructor closes; copying is deleted so it
    // is closed only once.
    explicit SdlController(SDL_Joystick* joystick) : joystick_(joystick) {}
    ~SdlController() override { SDL_JoystickClose(joystick_); }
    SdlController(const SdlController&) = delete;
    SdlController& operator=(const SdlController&) = delete;

    bool update() override
    {
        // SDL_JoystickUpdate refreshes the state of every open joystick, so state() afterwards
        // reads current values.
        SDL_JoystickUpdate();
        return attached();
    }

    bool attached() override { return SDL_JoystickGetAttached(joystick_) == SDL_TRUE; }

    void state(DIJOYSTATE& out) override
    {
        // Resetting first leaves any axis the device lacks at 0 and any button beyond its count
        // released.
        out = DIJOYSTATE{};
        int32_t* axes[kAxisCount] = {
            &out.lX, &out.lY, &out.lZ, &out.lRx, &out.lRy, &out.lRz, &out.rglSlider[0], &out.rglSlider[1]};
        const int axisCount = std::min(SDL_JoystickNumAxes(joystick_), kAxisCount);
        for (int axis = 0; axis < axisCount; ++axis)
            *axes[axis] = int32_t{SDL_JoystickGetAxis(joystick_, axis)} + 32768;
        const int hats = SDL_JoystickNumHats(joystick_);
        for (int hat = 0; hat < kHatCount; ++hat)
            out.rgdwPOV[hat] = hat < hats ? povFromHat(SDL_JoystickGetHat(joystick_, hat)) : DIJOYSTATE_POV_CENTRED;
        const int buttons = std::min(SDL_JoystickNumButtons(joystick_), kButtonCount);
        for (int button = 0; button < buttons; ++button)
            out.rgbButtons[button] = SDL_JoystickGetButton(joystick_, button) ? 0x80 : 0;
    }

    bool axisRange(uint32_t offset, int32_t& min, int32_t& max) override
    {
        // The DIJOYSTATE axes are consecutive 4-byte LONGs, so offset 0 is X, 20 is Rz, and 24 and
        // 28 are the sliders. Any other offset, or an axis past the device's count, has no range.
        const uint32_t axis = offset / 4;
        if (offset % 4 != 0 || axis >= kAxisCount || static_cast<int>(axis) >= SDL_JoystickNumAxes(joystick_))
            return false;
        min = 0;
        max = kAxisMax;
        return true;
    }

    uint32_t hatCount() override
    {
        // Clamped because SDL reports a negative count on error, and the state has room for only 4
        // hats.
        return static_cast<uint32_t>(std::clamp(SDL_JoystickNumHats(joystick_), 0, kHatCount));
    }

    uint32_t buttonCount() override
    {
        return static_cast<uint32_t>(std::clamp(SDL_JoystickNumButtons(joystick_), 0, kButtonCount));
    }

private:
    SDL_Joystick* joystick_;
};

bool sameGuid(const SDL_JoystickGUID& a, const SDL_JoystickGUID& b)
{
    return std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

// The attached joysticks with their instance GUIDs, by device index. Caller
// holds SDL's joystick lock.
std::vector<GUID> instanceGuids()
{
    const int count = std::max(SDL_NumJoysticks(), 0);
    std::vector<SDL_JoystickGUID> sdlGuids;
    std::vector<GUID> guids;
    for (int index = 0; index < count; ++index) {
        const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
        const auto same = [&](const SDL_JoystickGUID& seen) { return sameGuid(seen, guid); };
        // Counts the devices earlier in the list that share this SDL GUID. Two identical pads at
        // indices 0 and 2 get ordinals 0 and 1, and so get distinct instance GUIDs.
        const auto ordinal = static_cast<uint32_t>(std::count_if(sdlGuids.begin(), sdlGuids.end(), same));
        sdlGuids.push_back(guid);
        guids.push_back(instanceGuid(guid, ordinal));
    }
    return guids;
}

GUID productGuid(const SDL_JoystickGUID& guid)
{
    GUID product;
    static_assert(sizeof product == sizeof guid.data);
    // An SDL GUID is 16 raw bytes, copied unchanged into the GUID's fields.
    std::memcpy(&product, guid.data, sizeof product);
    return product;
}

} // namespace

uint32_t povFromHat(uint8_t hat)
{
    const int right = (hat & SDL_HAT_RIGHT) ? 1 : 0;
    const int left = (hat & SDL_HAT_LEFT) ? 1 : 0;
    const int up = (hat & SDL_HAT_UP) ? 1 : 0;
    const int down = (hat & SDL_HAT_DOWN) ? 1 : 0;
    // [vertical][horizontal]: down, level, up by left, middle, right.
    static constexpr uint32_t values[3][3] = {
        {22500, 18000, 13500},
        {27000, DIJOYSTATE_POV_CENTRED, 9000},
        {31500, 0, 4500},
    };
    // Rows run down, level, up and columns run left, middle, right. SDL_HAT_RIGHTUP gives
    // values[2][2] = 4500, and left with right pressed together cancels to the middle column.
    return values[up - down + 1][right - left + 1];
}

GUID instanceGuid(const SDL_JoystickGUID& guid, uint32_t ordinal)
{
    GUID instance = productGuid(guid);
    // Ordinal 0 leaves the product GUID unchanged; each later ordinal flips bits of Data1 by a
    // fixed multiple of itself.
    instance.Data1 ^= ordinal * 0x9E3779B1u;
    return instance;
}

SdlInputDriver::SdlInputDriver() : joysticks_(false)
{
    // Whether a pad is read without the focus is for its cooperative level to
    // decide; SDL would otherwise drop its input whenever no window of ours
    // has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // When the joystick subsystem fails to start, joysticks_ stays false, and controllers and
    // openController report nothing.
    joysticks_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    // The watch sees only later focus events, so the window focused now is read here.
    if (SDL_Window* focused = SDL_GetKeyboardFocus())
        focusWindow_ = SDL_GetWindowID(focused);
    SDL_AddEventWatch(watchEvent, this);
}

SdlInputDriver::~SdlInputDriver()
{
    // Removed before the subsystem quits so that no event reaches handle after the driver is gone.
    SDL_DelEventWatch(watchEvent, this);
    if (joysticks_)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

std::vector<ControllerInfo> SdlInputDriver::controllers()
{
    std::vector<ControllerInfo> found;
    if (!joysticks_)
        return found;
    // Held across the listing so the device indices stay valid while names and types are read for
    // them.
    SDL_LockJoysticks();
    const std::vector<GUID> guids = instanceGuids();
    for (size_t index = 0; index < guids.size(); ++index) {
        const int device = static_cast<int>(index);
        const char* name = SDL_JoystickNameForIndex(device);
        const bool pad = SDL_JoystickGetDeviceType(device) == SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        found.push_back({guids[index], productGuid(SDL_JoystickGetDeviceGUID(device)),
            pad ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK, kovUtf8ToUtf16(name ? name : "")});
    }
    SDL_UnlockJoysticks();
    return found;
}

std::unique_ptr<Controller> SdlInputDriver::openController(const GUID& instance)
{
    if (!joysticks_)
        return nullptr;
    SDL_LockJoysticks();
    const std::vector<GUID> guids = instanceGuids();
    const auto match = std::find(guids.begin(), guids.end(), instance);
    // The GUID's position in the list is its device index, and the lock keeps that index from
    // shifting before SDL_JoystickOpen.
    SDL_Joystick* joystick = match == guids.end() ? nullptr : SDL_JoystickOpen(static_cast<int>(match - guids.begin()));
    SDL_UnlockJoysticks();
    return joystick ? std::make_unique<SdlController>(joystick) : nullptr;
}

bool SdlInputDriver::hasKeyboardFocus(HWND window)
{
    const uint32_t id = window ? SDL_GetWindowID(sdlWindowFromHwnd(window)) : 0;
    std::lock_guard hold(mutex_);
    // An id of 0 never counts as focused, so a null handle or no focused window gives false.
    return id != 0 && id == focusWindow_;
}

void SdlInputDriver::keyboardState(uint8_t keys[256])
{
    std::lock_guard hold(mutex_);
    std::copy(keys_.begin(), keys_.end(), keys);
}

int SDLCALL SdlInputDriver::watchEvent(void* driver, SDL_Event* event)
{
    static_cast<SdlInputDriver*>(driver)->handle(*event);
    return 0;
}

void SdlInputDriver::handle(const SDL_Event& event)
{
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        const uint8_t code = keyCodeFromScancode(event.key.keysym.scancode);
        // Scancodes without a DirectInput key code are ignored.
        if (code == 0)
            return;
        std::lock_guard hold(mutex_);
        keys_[code] = event.type == SDL_KEYDOWN ? 0x80 : 0;
    } else if (event.type == SDL_WINDOWEVENT) {
        std::lock_guard hold(mutex_);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            focusWindow_ = event.window.windowID;
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && event.window.windowID == focusWindow_) {
            // The keys let go elsewhere never come back to us as key-ups.
            focusWindow_ = 0;
            keys_.fill(0);
        }
    }
}

} // namespace dinput8
