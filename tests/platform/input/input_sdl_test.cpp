/*
 * Runs the input records end to end over the SDL-backed driver. SetUp starts SDL's dummy video
 * driver and its joystick subsystem, makes a window through the window system on the SDL backend,
 * selects the SDL input driver and loads the DLL objects, so kovMswDInput8 reads SDL. Tests push
 * keyboard and focus events into SDL's queue and drain it, as a frame's pump would. They also move
 * virtual joysticks that they attach and hold open. They then read values from keyboard and pad
 * records, from raw states, or from device objects. TearDown undoes SetUp in reverse and detaches
 * every virtual joystick it finds.
 */
#include "platform/input/dinput_sdl_driver.h"
#include "platform/input/input_devices.h"
#include "platform/msw/msw.h"
#include "platform/msw/sdl_backend.h"
#include "platform/win/msw_dll.h"
#include "platform/win/sdl_window.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The real input path under SDL's dummy video driver: key events pushed into
// SDL's queue, focus changes as window events, pads as virtual joysticks.
// The window is one of the window system's, whose handle stands for its SDL
// window.
class InputSdl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The video driver has to be chosen before SDL_Init; the last argument overwrites any
        // value already set.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        msw::selectBackend(std::make_shared<msw::SdlBackend>());
        window = CreateWindowExW(0, u"STATIC", u"input", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        // The handle must map to an SDL window and back, since focus and key events are addressed
        // by that window's ID.
        sdlWindow = sdlWindowFromHwnd(window);
        ASSERT_NE(sdlWindow, nullptr) << SDL_GetError();
        ASSERT_EQ(hwndFromSdlWindow(sdlWindow), window);
        // The input driver is chosen before _kovMswDllLoad makes kovMswDInput8, the object the
        // tests go through.
        dinput8::SelectInputDriver(std::make_shared<dinput8::SdlInputDriver>());
        _kovMswDllLoad();
        ASSERT_NE(kovMswDInput8, nullptr);
    }

    void TearDown() override
    {
        // The DirectInput object is freed before its driver is deselected and before SDL quits.
        _kovMswDllFree();
        dinput8::SelectInputDriver(nullptr);
        for (SDL_Joystick* joystick : joysticks)
            SDL_JoystickClose(joystick);
        // Detaching shifts the indices above the one removed, so walking down from the highest
        // index keeps every index still to visit valid.
        for (int index = SDL_NumJoysticks() - 1; index >= 0; --index) {
            if (SDL_JoystickIsVirtual(index))
                SDL_JoystickDetachVirtual(index);
        }
        DestroyWindow(window);
        msw::selectBackend(nullptr);
        SDL_Quit();
    }

    void focus(bool gained)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        // The window ID ties the event to the test's window.
        event.window.windowID = SDL_GetWindowID(sdlWindow);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        // Draining the queue handles the event before the test reads anything.
        pump();
    }

    void key(SDL_Scancode scancode, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        // The event's type and key state are both set to match the press or release.
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.windowID = SDL_GetWindowID(sdlWindow);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        pump();
    }

    // What the window pump does each frame.
    static void pump()
    {
        SDL_Event event;
        // Every queued event is taken and dropped; handling them is SDL's and the driver's part.
        while (SDL_PollEvent(&event)) {
        }
    }

    // A virtual pad with six axes, one hat and 40 buttons (unless told
    // otherwise), held open by the test so it can move it.
    SDL_Joystick* attachPad(int axes = 6, int hats = 1)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        // The game controller type is listed as DI8DEVTYPE_GAMEPAD. Every pad shares this vendor
        // and product, which lets a test compare product GUIDs.
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = 40;
        desc.nhats = static_cast<Uint16>(hats);
        desc.vendor_id = 0x1209;
        desc.product_id = 0x0001;
        desc.name = "Test Pad";
        // SDL returns the new device index, or a negative value on failure.
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        // Kept so that TearDown closes it; a test that closes a pad itself removes it from this
        // list.
        joysticks.push_back(joystick);
        return joystick;
    }

    static std::vector<DIDEVICEINSTANCEW> pads()
    {
        std::vector<DIDEVICEINSTANCEW> found;
        // Lists only attached game controllers, and the callback copies each instance into the
        // vector passed as context.
        kovMswDInput8->EnumDevices(
            DI8DEVCLASS_GAMECTRL,
            [](const DIDEVICEINSTANCEW* instance, void* list) {
                static_cast<std::vector<DIDEVICEINSTANCEW>*>(list)->push_back(*instance);
                return DIENUM_CONTINUE;
            },
            &found, DIEDFL_ATTACHEDONLY);
        return found;
    }

    // Polls first, so each call reads the current state.
    static std::vector<float> values(KOVRA_MSW_INPUT* record)
    {
        kovMswInputPoll(record);
        std::vector<float> out;
        for (uint32_t i = 0; i < kovMswInputGetCount(record); ++i)
            out.push_back(kovMswInputGetValue(record, i));
        return out;
    }

    SDL_Window* sdlWindow = nullptr;
    HWND window = nullptr;
    std::vector<SDL_Joystick*> joysticks;
};

TEST_F(InputSdl, PushedKeyEventsReachTheKeyboardWhileFocused)
{
    KOVRA_MSW_INPUT_SETTING settings{};
    settings.keyboardKeys[0] = 0x1E; // A
    settings.keyboardKeys[1] = 0xC8; // up arrow
    settings.keyboardKeys[2] = 0x9C; // keypad enter
    KOVRA_MSW_INPUT* keyboard = kovMswInputCreateKeyboard(&settings, window);
    ASSERT_NE(keyboard, nullptr);

    // The press is sent before the window has the focus.
    key(SDL_SCANCODE_A, true);
    EXPECT_EQ(values(keyboard), (std::vector<float>{0, 0, 0})) << "read without the focus";

    // After the focus is gained, A reads 1 along with up: the press made without focus was kept,
    // and only the reading was withheld.
    focus(true);
    key(SDL_SCANCODE_UP, true);
    EXPECT_EQ(values(keyboard), (std::vector<float>{1, 1, 0}));
    key(SDL_SCANCODE_A, false);
    key(SDL_SCANCODE_KP_ENTER, true);
    EXPECT_EQ(values(keyboard), (std::vector<float>{0, 1, 1}));

    // Keys let go while another window has the focus never report their
    // release here: the focus loss clears them.
    focus(false);
    EXPECT_EQ(values(keyboard), (std::vector<float>{0, 0, 0}));
    // Regaining the focus does not bring back keys cleared by the focus loss.
    focus(true);
    EXPECT_EQ(values(keyboard), (std::vector<float>{0, 0, 0}));
    kovMswInputRelease(keyboard);
}

TEST_F(InputSdl, VirtualPadsAreListedWithStableInstances)
{
    attachPad();
    attachPad();
    const std::vector<DIDEVICEINSTANCEW> found = pads();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(std::u16string(found[0].tszProductName), u"Test Pad");
    EXPECT_EQ(found[0].dwDevType, DI8DEVTYPE_GAMEPAD);
    // Both pads share a product GUID but get distinct instances, and the first pad's instance
    // equals the product GUID.
    EXPECT_EQ(found[0].guidProduct, found[1].guidProduct);
    EXPECT_NE(found[0].guidInstance, found[1].guidInstance);
    EXPECT_EQ(found[0].guidInstance, found[0].guidProduct);

    // The same devices give the same instances on the next enumeration.
    const std::vector<DIDEVICEINSTANCEW> again = pads();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].guidInstance, found[0].guidInstance);
    EXPECT_EQ(again[1].guidInstance, found[1].guidInstance);
}

TEST_F(InputSdl, VirtualPadStateReachesThePadRecord)
{
    SDL_Joystick* first = attachPad();
    SDL_Joystick* second = attachPad();
    const std::vector<DIDEVICEINSTANCEW> found = pads();
    ASSERT_EQ(found.size(), 2u);

    KOVRA_MSW_INPUT_SETTING settings{};
    // Slot 1 takes the second pad's instance, so the record reads that pad and not the first.
    settings.padFlags[1] = 1;
    settings.padInstances[1] = found[1].guidInstance;
    // These codes decode to X positive, Y negative, hat 0 up, hat 0 right, button 0, button 31 and
    // Z positive; only the first is analog.
    const KOVRA_PAD_CODE codes[] = {2, 3, 13, 16, 29, 60, 6};
    std::copy(std::begin(codes), std::end(codes), settings.padCodes[1]);
    settings.padAnalog[1][0] = 1;
    KOVRA_MSW_INPUT* pad = kovMswInputCreatePad(window, &settings, 1);
    ASSERT_NE(pad, nullptr);
    // SDL axes read 0..65535, so the centre is 32767.5. Entry 11 is the second half of axis 5.
    EXPECT_EQ(pad->ranges[0].centre, 32767.5f);
    EXPECT_EQ(pad->ranges[11].halfRange, 32767.5f);
    // The pad is an exclusive foreground device, so it reads nothing until the window has the
    // focus.
    focus(true);

    // Only the second pad moves.
    SDL_JoystickSetVirtualAxis(first, 0, 32767);
    SDL_JoystickSetVirtualButton(first, 0, SDL_PRESSED);
    // An SDL axis value reads 32768 higher in the state, so 16384 becomes 49152 and -32768 becomes
    // 0.
    SDL_JoystickSetVirtualAxis(second, 0, 16384);
    SDL_JoystickSetVirtualAxis(second, 1, -32768);
    SDL_JoystickSetVirtualHat(second, 0, SDL_HAT_RIGHTUP);
    SDL_JoystickSetVirtualButton(second, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(second, 31, SDL_PRESSED);
    // Button 35 is beyond the 32 buttons the state holds, so no code can read it.
    SDL_JoystickSetVirtualButton(second, 35, SDL_PRESSED);
    const std::vector<float> got = values(pad);
    ASSERT_EQ(got.size(), 7u);
    // 49152 is 16384.5 above the centre, about 0.5 of the half range, and (0.5 - 0.2) / 0.7 gives
    // about 0.4286.
    EXPECT_NEAR(got[0], (16384.0f + 32768.0f - 32767.5f) / 32767.5f * 1.4285715f - 0.2f * 1.4285715f, 1e-4f);
    // lY at 0 is the full negative end, so the digital Y-negative input reads 1.
    EXPECT_EQ(got[1], 1.0f);
    EXPECT_EQ(got[2], 1.0f);
    EXPECT_EQ(got[3], 1.0f);
    EXPECT_EQ(got[4], 1.0f);
    EXPECT_EQ(got[5], 1.0f);
    // Z is untouched and reads 32768, just 0.5 above the centre, so its positive half stays 0.
    EXPECT_EQ(got[6], 0.0f);

    DIJOYSTATE state{};
    ASSERT_TRUE(_kovMswInputReadState(pad->pad, &state, sizeof state));
    EXPECT_EQ(state.lX, 16384 + 32768);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, 32768);
    EXPECT_EQ(state.rgdwPOV[0], 4500u);
    // The pad has one hat, so the second POV reads centred.
    EXPECT_EQ(state.rgdwPOV[1], DIJOYSTATE_POV_CENTRED);
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    EXPECT_EQ(state.rgbButtons[1], 0);
    EXPECT_EQ(state.rgbButtons[31], 0x80);

    // Without the focus the exclusive foreground pad reads nothing.
    focus(false);
    EXPECT_EQ(values(pad), std::vector<float>(7, 0.0f));
    focus(true);
    // After the focus comes back, button 0 reads again.
    EXPECT_EQ(values(pad)[4], 1.0f);

    // Unplugged, it reads nothing either.
    SDL_JoystickClose(second);
    joysticks.pop_back();
    // The test's handle is closed and dropped first so TearDown does not close it again; index 1
    // is the second pad.
    ASSERT_EQ(SDL_JoystickDetachVirtual(1), 0);
    EXPECT_EQ(values(pad), std::vector<float>(7, 0.0f));
    kovMswInputRelease(pad);
}

TEST_F(InputSdl, AVirtualPadTellsItsObjectsWithSlidersAfterTheAxes)
{
    // Nine axes, five hats and 40 buttons are more than the state can hold.
    SDL_Joystick* joystick = attachPad(9, 5);
    const std::vector<DIDEVICEINSTANCEW> found = pads();
    ASSERT_EQ(found.size(), 1u);
    IDirectInputDevice8W* device = _kovMswInputCreatePadDevice(found[0].guidInstance, window);
    ASSERT_NE(device, nullptr);

    DIDEVCAPS caps{};
    caps.dwSize = sizeof caps;
    ASSERT_EQ(device->GetCapabilities(&caps), DI_OK);
    // The device reports itself attached and needing a poll.
    EXPECT_EQ(caps.dwFlags, DIDC_ATTACHED | DIDC_POLLEDDEVICE);
    EXPECT_EQ(caps.dwDevType, DI8DEVTYPE_GAMEPAD);
    EXPECT_EQ(caps.dwAxes, 8u) << "the ninth axis has no place in the state";
    // Only four of the five hats fit into the state's POV array.
    EXPECT_EQ(caps.dwPOVs, 4u);
    // Only 32 of the 40 buttons fit into the state.
    EXPECT_EQ(caps.dwButtons, 32u);

    std::vector<std::pair<GUID, uint32_t>> objects;
    // Axes and POVs are enumerated in offset order, with their type GUIDs.
    ASSERT_EQ(device->EnumObjects(
                  [](const DIDEVICEOBJECTINSTANCEW* object, void* out) {
                      static_cast<std::vector<std::pair<GUID, uint32_t>>*>(out)->push_back(
                          {object->guidType, object->dwOfs});
                      return DIENUM_CONTINUE;
                  },
                  &objects, DIDFT_AXIS | DIDFT_POV),
        DI_OK);
    // The six axes take offsets 0 to 20. Axes seven and eight become sliders at 24 and 28, and the
    // four POVs follow from 32.
    const std::vector<std::pair<GUID, uint32_t>> expected = {{GUID_XAxis, 0}, {GUID_YAxis, 4}, {GUID_ZAxis, 8},
        {GUID_RxAxis, 12}, {GUID_RyAxis, 16}, {GUID_RzAxis, 20}, {GUID_Slider, 24}, {GUID_Slider, 28},
        {GUID_POV, 32}, {GUID_POV, 36}, {GUID_POV, 40}, {GUID_POV, 44}};
    EXPECT_EQ(objects, expected);

    // The range is asked for by byte offset 28, the second slider.
    DIPROPRANGE range{{sizeof range, sizeof range.diph, 28, DIPH_BYOFFSET}, 0, 0};
    ASSERT_EQ(device->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    EXPECT_EQ(range.lMax, 65535);
    focus(true);
    // Axis 7 is the second slider, and 32767 reads as 65535; the first slider is untouched and
    // reads 32768.
    SDL_JoystickSetVirtualAxis(joystick, 7, 32767);
    DIJOYSTATE state{};
    ASSERT_TRUE(_kovMswInputReadState(device, &state, sizeof state));
    EXPECT_EQ(state.rglSlider[0], 32768);
    EXPECT_EQ(state.rglSlider[1], 65535);
    // A result of 0 shows this was the last reference to the device.
    EXPECT_EQ(device->Release(), 0u);
}

} // namespace
