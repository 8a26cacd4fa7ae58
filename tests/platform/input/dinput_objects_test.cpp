/*
 * Tests what devices tell about themselves through the DirectInput 8 layer over the fake driver. A
 * pad's capabilities and object list follow its enabled axis ranges, hats and buttons, and the
 * keyboard lists every key it has. Key names come from DIPROP_KEYNAME by offset once the keyboard
 * format is set. A cooperative level cannot change while the device is acquired. One test checks
 * every key code name against the name SDL gives the first scancode with that code.
 */
#include "fake_input_fixture.h"

#include "platform/input/dinput_keycodes.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

namespace {

// One listed object reduced to comparable fields: kind is the type-mask part of dwType and
// instance its instance number. The defaulted == compares every field.
struct ListedObject {
    GUID type;
    uint32_t offset;
    uint32_t kind;
    uint32_t instance;
    std::u16string name;
    bool operator==(const ListedObject&) const = default;
};

class DInputObjects : public FakeInput {
protected:
    IDirectInputDevice8W* create(const GUID& instance)
    {
        IDirectInputDevice8W* device = nullptr;
        EXPECT_EQ(kovMswDInput8->CreateDevice(instance, &device, nullptr), DI_OK);
        return device;
    }

    // Records each offered object, and checks that every record says it is the wide-character
    // size.
    static std::vector<ListedObject> list(IDirectInputDevice8W* device, uint32_t flags)
    {
        std::vector<ListedObject> found;
        EXPECT_EQ(device->EnumObjects(
                      [](const DIDEVICEOBJECTINSTANCEW* object, void* out) {
                          EXPECT_EQ(object->dwSize, sizeof *object);
                          static_cast<std::vector<ListedObject>*>(out)->push_back({object->guidType, object->dwOfs,
                              object->dwType & DIDFT_TYPEMASK, DIDFT_GETINSTANCE(object->dwType), object->tszName});
                          return DIENUM_CONTINUE;
                      },
                      &found, flags),
            DI_OK);
        return found;
    }

    // Asks for the name of the key at an offset and checks the result. The string starts zeroed,
    // so a failed call returns an empty name.
    static std::u16string keyName(IDirectInputDevice8W* keyboard, uint32_t code, HRESULT expected = DI_OK)
    {
        DIPROPSTRING name{{sizeof name, sizeof name.diph, code, DIPH_BYOFFSET}, {}};
        EXPECT_EQ(keyboard->GetProperty(DIPROP_KEYNAME, &name.diph), expected) << code;
        return name.wsz;
    }
};

TEST_F(DInputObjects, APadTellsWhatItHas)
{
    dinput8::FakePad& pad = driver->addPad();
    // All ranges are cleared and then three are enabled. Indices 0, 4 and 7 are the X, Y rotation
    // and second slider fields at offsets 0, 16 and 28 of DIJOYSTATE.
    pad.ranges.fill({false, 0, 0});
    pad.ranges[0] = {true, 0, 100};
    pad.ranges[4] = {true, 0, 100};
    pad.ranges[7] = {true, 0, 100};
    pad.hats = 2;
    pad.buttons = 3;
    IDirectInputDevice8W* device = create(pad.info.instance);

    DIDEVCAPS caps{};
    // A zero dwSize is rejected, as is a null record.
    EXPECT_EQ(device->GetCapabilities(&caps), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->GetCapabilities(nullptr), DIERR_INVALIDPARAM);
    caps.dwSize = sizeof caps;
    ASSERT_EQ(device->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwFlags, DIDC_ATTACHED | DIDC_POLLEDDEVICE);
    EXPECT_EQ(caps.dwDevType, DI8DEVTYPE_GAMEPAD);
    EXPECT_EQ(caps.dwAxes, 3u);
    EXPECT_EQ(caps.dwPOVs, 2u);
    EXPECT_EQ(caps.dwButtons, 3u);

    // Axis instances count only the enabled axes, 0 to 2. POVs start at offset 32 and buttons at
    // 48, one byte each.
    const std::vector<ListedObject> all = {
        {GUID_XAxis, 0, DIDFT_ABSAXIS, 0, u"X Axis"},
        {GUID_RyAxis, 16, DIDFT_ABSAXIS, 1, u"Y Rotation"},
        {GUID_Slider, 28, DIDFT_ABSAXIS, 2, u"Slider"},
        {GUID_POV, 32, DIDFT_POV, 0, u"Hat Switch"},
        {GUID_POV, 36, DIDFT_POV, 1, u"Hat Switch"},
        {GUID_Button, 48, DIDFT_PSHBUTTON, 0, u"Button 0"},
        {GUID_Button, 49, DIDFT_PSHBUTTON, 1, u"Button 1"},
        {GUID_Button, 50, DIDFT_PSHBUTTON, 2, u"Button 2"},
    };
    EXPECT_EQ(list(device, DIDFT_ALL), all);
    EXPECT_EQ(list(device, DIDFT_POV), (std::vector<ListedObject>{all[3], all[4]}));
    // Axes and buttons together are 3 + 3 = 6 objects.
    EXPECT_EQ(list(device, DIDFT_AXIS | DIDFT_BUTTON).size(), 6u);

    int calls = 0;
    EXPECT_EQ(device->EnumObjects(
                  [](const DIDEVICEOBJECTINSTANCEW*, void* count) {
                      ++*static_cast<int*>(count);
                      return DIENUM_STOP;
                  },
                  &calls, DIDFT_ALL),
        DI_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(device->EnumObjects(nullptr, nullptr, DIDFT_ALL), DIERR_INVALIDPARAM);

    // Unplugged, it says so and still tells its objects.
    pad.attached = false;
    ASSERT_EQ(device->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwFlags, DIDC_POLLEDDEVICE);
    EXPECT_EQ(caps.dwButtons, 3u);

    // Keys have no names on a pad.
    ASSERT_EQ(device->SetDataFormat(&c_dfDIJoystick), DI_OK);
    keyName(device, 0x1E, DIERR_UNSUPPORTED);
    EXPECT_EQ(device->Release(), 0u);
}

TEST_F(DInputObjects, AKeyboardListsItsKeysWithTheirNames)
{
    IDirectInputDevice8W* keyboard = create(GUID_SysKeyboard);
    DIDEVCAPS caps{};
    caps.dwSize = sizeof caps;
    ASSERT_EQ(keyboard->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwFlags, DIDC_ATTACHED);
    EXPECT_EQ(caps.dwDevType, DI8DEVTYPE_KEYBOARD);
    EXPECT_EQ(caps.dwAxes + caps.dwPOVs, 0u);

    // The keys listed equal the button count. They start at Escape, code 0x01, and end at 0xED,
    // and every listed offset is one keyboardHasKey accepts.
    const std::vector<ListedObject> keys = list(keyboard, DIDFT_ALL);
    EXPECT_EQ(keys.size(), caps.dwButtons);
    ASSERT_GE(keys.size(), 100u);
    EXPECT_EQ(keys.front(), (ListedObject{GUID_Key, 0x01, DIDFT_PSHBUTTON, 0x01, u"Escape"}));
    EXPECT_EQ(keys.back().offset, 0xEDu);
    for (const ListedObject& key : keys)
        EXPECT_TRUE(dinput8::keyboardHasKey(key.offset)) << key.offset;
    EXPECT_TRUE(list(keyboard, DIDFT_AXIS).empty());

    // Names need the data format that gives the offsets.
    keyName(keyboard, 0x1E, DIERR_INVALIDPARAM);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // Codes with no key, such as 0x00 and 0xFF, and offsets past a byte, such as 300, are not
    // found. So is 0x56, a code SDL gives no name.
    struct Case {
        uint32_t code;
        HRESULT result;
        std::u16string name;
    };
    const Case cases[] = {
        {0x1E, DI_OK, u"A"},
        {0x2B, DI_OK, u"\\"},
        {0x1D, DI_OK, u"Left Ctrl"},
        {0xC8, DI_OK, u"Up"},
        {0xA0, DI_OK, u"Mute"}, // two places share the code: the first names it
        {0x56, DIERR_OBJECTNOTFOUND, u""}, // a key SDL leaves unnamed
        {0x00, DIERR_OBJECTNOTFOUND, u""},
        {0xFF, DIERR_OBJECTNOTFOUND, u""},
        {300, DIERR_OBJECTNOTFOUND, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyName(keyboard, c.code, c.result), c.name) << c.code;

    // A request by device, or one whose outer size belongs to a range record, is invalid.
    DIPROPSTRING name{{sizeof name, sizeof name.diph, 0x1E, DIPH_DEVICE}, {}};
    EXPECT_EQ(keyboard->GetProperty(DIPROP_KEYNAME, &name.diph), DIERR_INVALIDPARAM);
    name.diph = {sizeof(DIPROPRANGE), sizeof name.diph, 0x1E, DIPH_BYOFFSET};
    EXPECT_EQ(keyboard->GetProperty(DIPROP_KEYNAME, &name.diph), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->Release(), 0u);
}

// SetDataFormat and SetCooperativeLevel succeed, then Acquire; the focus given in SetUp is
// window().
TEST_F(DInputObjects, TheLevelIsSettledBeforeTheDeviceIsAcquired)
{
    IDirectInputDevice8W* keyboard = create(GUID_SysKeyboard);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(window(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    int other;
    // While the device is acquired, the level change is refused and the first window stays bound.
    EXPECT_EQ(keyboard->SetCooperativeLevel(reinterpret_cast<HWND>(&other), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
        DIERR_ACQUIRED);
    // Still bound to the first window, it reads there.
    uint8_t keys[256];
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    ASSERT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard->SetCooperativeLevel(reinterpret_cast<HWND>(&other), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
        DI_OK);
    // The new window does not have the focus, so Acquire is refused.
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(keyboard->Release(), 0u);
}

// Each scancode that maps to a code is checked only if no lower scancode maps to the same code,
// which makes the lowest one name the code. A code with no name is compared as the empty string.
// At least 121 codes must carry a name.
TEST(DInputKeyNames, EveryNameIsTheOneSdlGivesTheKeysPlace)
{
    int named = 0;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const uint8_t code = dinput8::keyCodeFromScancode(static_cast<SDL_Scancode>(scancode));
        if (code == 0)
            continue;
        // The first place of a code names it.
        bool first = true;
        for (int earlier = 0; earlier < scancode; ++earlier)
            first = first && dinput8::keyCodeFromScancode(static_cast<SDL_Scancode>(earlier)) != code;
        if (!first)
            continue;
        const char* expected = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
        const char* name = dinput8::keyNameFromCode(code);
        EXPECT_STREQ(name ? name : "", expected) << scancode;
        named += name ? 1 : 0;
    }
    EXPECT_GT(named, 120);
}

} // namespace
