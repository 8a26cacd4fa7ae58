/*
 * Tests the DirectInput 8 interface in kovMswDInput8 over the fake driver set up by FakeInput. It
 * covers argument checks in DirectInput8Create, listing attached devices by class, creating
 * devices only for known attached instances, and the keyboard's acquisition rules tied to the
 * cooperative level and the driver's focus. It also covers a pad whose reads return what the last
 * Poll copied, and range lookup by axis offset in the joystick data format. Each test releases
 * what it creates and expects the count to drop to 0, so the test held the only reference.
 */
#include "fake_input_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DInputLayer : public FakeInput {
protected:
    // A creation failure is recorded without ending the test, and the returned pointer is then not
    // checked here.
    IDirectInputDevice8W* create(const GUID& instance)
    {
        IDirectInputDevice8W* device = nullptr;
        EXPECT_EQ(kovMswDInput8->CreateDevice(instance, &device, nullptr), DI_OK);
        return device;
    }

    // Copies each offered record into the vector passed as the context and asks for the rest.
    static int32_t collect(const DIDEVICEINSTANCEW* instance, void* context)
    {
        static_cast<std::vector<DIDEVICEINSTANCEW>*>(context)->push_back(*instance);
        return DIENUM_CONTINUE;
    }

    std::vector<DIDEVICEINSTANCEW> enumerate(uint32_t deviceClass)
    {
        std::vector<DIDEVICEINSTANCEW> found;
        // Detached pads are skipped because of DIEDFL_ATTACHEDONLY.
        EXPECT_EQ(kovMswDInput8->EnumDevices(deviceClass, collect, &found, DIEDFL_ATTACHEDONLY), DI_OK);
        return found;
    }
};

TEST_F(DInputLayer, CreationChecksItsArguments)
{
    void* object = &object;
    const HINSTANCE program = GetModuleHandleW(nullptr);
    // 0x0800 asks for version 8.0. A lower version is reported as old and a higher one as beta. A
    // missing output pointer or module handle is an invalid parameter, and an outer object for
    // aggregation is refused.
    EXPECT_EQ(DirectInput8Create(program, 0x0800, IID_IDirectInput8W, nullptr, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(DirectInput8Create(program, 0x0800, IID_IDirectInput8W, &object, &object), DIERR_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8W, &object, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(DirectInput8Create(program, 0x0700, IID_IDirectInput8W, &object, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(DirectInput8Create(program, 0x0900, IID_IDirectInput8W, &object, nullptr), DIERR_BETADIRECTINPUTVERSION);
    // A device GUID in place of an interface id gives no interface.
    EXPECT_EQ(DirectInput8Create(program, 0x0800, GUID_SysKeyboard, &object, nullptr), DIERR_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(DirectInput8Create(program, 0x0800, IID_IDirectInput8W, &object, nullptr), DI_OK);
    EXPECT_EQ(static_cast<IDirectInput8W*>(object)->Release(), 0u);
}

TEST_F(DInputLayer, EnumerationListsAttachedDevicesByClass)
{
    // Three pads with the middle one detached. The full list is the system keyboard first, then
    // the attached pads in the order they were added, so driver pad 1 is missing.
    driver->addPad();
    driver->addPad().attached = false;
    driver->addPad();

    const std::vector<DIDEVICEINSTANCEW> all = enumerate(DI8DEVCLASS_ALL);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].guidInstance, GUID_SysKeyboard);
    EXPECT_EQ(all[0].dwDevType, DI8DEVTYPE_KEYBOARD);
    EXPECT_EQ(all[1].guidInstance, driver->pads[0]->info.instance);
    EXPECT_EQ(all[2].guidInstance, driver->pads[2]->info.instance);

    const std::vector<DIDEVICEINSTANCEW> pads = enumerate(DI8DEVCLASS_GAMECTRL);
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_EQ(pads[0].dwSize, sizeof(DIDEVICEINSTANCEW));
    EXPECT_EQ(pads[0].guidProduct, driver->pads[0]->info.product);
    EXPECT_EQ(pads[0].dwDevType, DI8DEVTYPE_GAMEPAD);
    // The second listed pad is driver pad 2, and its fake name fills both the product and the
    // instance name.
    EXPECT_EQ(std::u16string(pads[1].tszProductName), u"pad2");
    EXPECT_EQ(std::u16string(pads[1].tszInstanceName), u"pad2");

    EXPECT_EQ(enumerate(DI8DEVCLASS_KEYBOARD).size(), 1u);
    // Only the keyboard and the pads exist here, so the pointer class is empty.
    EXPECT_TRUE(enumerate(DI8DEVCLASS_POINTER).empty());

    // Returning DIENUM_STOP from the first record ends the walk, and the call still succeeds.
    int calls = 0;
    EXPECT_EQ(kovMswDInput8->EnumDevices(
                  DI8DEVCLASS_ALL,
                  [](const DIDEVICEINSTANCEW*, void* count) {
                      ++*static_cast<int*>(count);
                      return DIENUM_STOP;
                  },
                  &calls, 0),
        DI_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(kovMswDInput8->EnumDevices(DI8DEVCLASS_ALL, nullptr, nullptr, 0), DIERR_INVALIDPARAM);
}

TEST_F(DInputLayer, ALongProductNameIsCutToTheRecord)
{
    // 300 characters are cut to 259 so that the terminator fits the 260-character field.
    driver->addPad().info.name = std::u16string(300, u'n');
    const std::vector<DIDEVICEINSTANCEW> pads = enumerate(DI8DEVCLASS_GAMECTRL);
    ASSERT_EQ(pads.size(), 1u);
    EXPECT_EQ(std::u16string(pads[0].tszProductName), std::u16string(259, u'n'));
}

TEST_F(DInputLayer, DevicesAreMadeOnlyForKnownAttachedInstances)
{
    dinput8::FakePad& pad = driver->addPad();
    // A non-null value lets the test see that a failed creation clears the output.
    auto* device = reinterpret_cast<IDirectInputDevice8W*>(uintptr_t{1});
    // An all-zero GUID matches no instance. Aggregation and a missing output are refused before
    // any lookup. A detached pad becomes creatable again once it is attached.
    EXPECT_EQ(kovMswDInput8->CreateDevice(GUID{}, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(kovMswDInput8->CreateDevice(GUID_SysKeyboard, &device, &device), DIERR_NOAGGREGATION);
    EXPECT_EQ(kovMswDInput8->CreateDevice(GUID_SysKeyboard, nullptr, nullptr), DIERR_INVALIDPARAM);
    pad.attached = false;
    EXPECT_EQ(kovMswDInput8->CreateDevice(pad.info.instance, &device, nullptr), DIERR_DEVICENOTREG);
    pad.attached = true;
    ASSERT_EQ(kovMswDInput8->CreateDevice(pad.info.instance, &device, nullptr), DI_OK);
    EXPECT_EQ(device->Release(), 0u);
}

TEST_F(DInputLayer, AKeyboardReadsOnlyWhileAcquiredAndFocused)
{
    IDirectInputDevice8W* keyboard = create(GUID_SysKeyboard);
    uint8_t keys[256];
    // Acquire needs a data format first. The keyboard takes only the keyboard format.
    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIJoystick), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetDataFormat(nullptr), DIERR_INVALIDPARAM);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // Exclusive background is refused for the keyboard. Naming both exclusive and nonexclusive,
    // naming neither foreground nor background, or setting an unknown bit is invalid.
    EXPECT_EQ(keyboard->SetCooperativeLevel(window(), DISCL_EXCLUSIVE | DISCL_BACKGROUND), DIERR_UNSUPPORTED);
    EXPECT_EQ(keyboard->SetCooperativeLevel(window(), DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
        DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetCooperativeLevel(window(), DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetCooperativeLevel(window(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | 0x100),
        DIERR_INVALIDPARAM);
    ASSERT_EQ(keyboard->SetCooperativeLevel(window(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);

    // Until Acquire succeeds, reads and polls fail.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Poll(), DIERR_NOTACQUIRED);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // A second Acquire changes nothing. The format cannot change while acquired, and Poll has no
    // effect on the keyboard.
    EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    EXPECT_EQ(keyboard->Poll(), DI_NOEFFECT);
    // The keyboard state must be read as the full 256-byte array into a real buffer.
    EXPECT_EQ(keyboard->GetDeviceState(80, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, nullptr), DIERR_INVALIDPARAM);
    // The driver's key array is copied as it stands; 0x80 marks the key as down.
    driver->keys[0x1E] = 0x80;
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[0x1E], 0x80);
    EXPECT_EQ(keys[0x1F], 0);

    // Losing the focus loses the acquisition; it is not given back by itself.
    driver->focus = nullptr;
    // The first read after focus is lost fails and drops the acquisition, so a read after focus
    // returns fails until Acquire is called again.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST);
    driver->focus = window();
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    // A second Unacquire reports no effect.
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);

    // In the background it reads without the focus.
    driver->focus = nullptr;
    // A background level accepts a null window.
    ASSERT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);

    // Offset 0 names no axis on the keyboard, so a range request finds nothing.
    DIPROPRANGE range{{sizeof range, sizeof range.diph, 0, DIPH_BYOFFSET}, 0, 0};
    EXPECT_EQ(keyboard->GetProperty(DIPROP_RANGE, &range.diph), DIERR_OBJECTNOTFOUND);
    EXPECT_EQ(keyboard->Release(), 0u);
}

TEST_F(DInputLayer, APadReportsTheStateOfItsLastPoll)
{
    dinput8::FakePad& pad = driver->addPad();
    IDirectInputDevice8W* device = create(pad.info.instance);
    // A pad refuses the keyboard format and takes the joystick one, together with an exclusive
    // foreground level.
    ASSERT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DIERR_INVALIDPARAM);
    ASSERT_EQ(device->SetDataFormat(&c_dfDIJoystick), DI_OK);
    ASSERT_EQ(device->SetCooperativeLevel(window(), DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(device->Acquire(), DI_OK);

    // The driver's state changes, but the read still gives 0 until Poll copies the new state.
    pad.state.lY = 1234;
    DIJOYSTATE state{};
    ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lY, 0);
    ASSERT_EQ(device->Poll(), DI_OK);
    ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lY, 1234);
    // Any size other than DIJOYSTATE's is refused.
    EXPECT_EQ(device->GetDeviceState(256, &state), DIERR_INVALIDPARAM);

    // Once detached, Poll reports lost input and Acquire reports the device unplugged.
    pad.attached = false;
    EXPECT_EQ(device->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(device->Acquire(), DIERR_UNPLUGGED);
    EXPECT_EQ(device->Release(), 0u);
}

TEST_F(DInputLayer, RangesAreAskedForByAxisOffset)
{
    dinput8::FakePad& pad = driver->addPad();
    // In DIJOYSTATE the axes sit 4 bytes apart, so range index 2 is offset 8 and the disabled
    // index 3 is offset 12.
    pad.ranges[2] = {true, -7, 9};
    pad.ranges[3] = {false, 0, 0};
    IDirectInputDevice8W* device = create(pad.info.instance);
    DIPROPRANGE range{{sizeof range, sizeof range.diph, 8, DIPH_BYOFFSET}, 0, 0};
    // Before a data format is set, offsets have no meaning, so the request is invalid.
    EXPECT_EQ(device->GetProperty(DIPROP_RANGE, &range.diph), DIERR_INVALIDPARAM); // no data format yet
    ASSERT_EQ(device->SetDataFormat(&c_dfDIJoystick), DI_OK);
    ASSERT_EQ(device->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    EXPECT_EQ(range.lMin, -7);
    EXPECT_EQ(range.lMax, 9);

    struct Case {
        DIPROPERTY property;
        DIPROPHEADER header;
        HRESULT result;
    };
    // Offset 2 falls inside an axis field. DIPH_DEVICE is refused. The outer size must be that of
    // DIPROPRANGE and the header size that of DIPROPHEADER. An unknown property is unsupported.
    const Case cases[] = {
        {DIPROP_RANGE, {sizeof range, sizeof range.diph, 12, DIPH_BYOFFSET}, DIERR_OBJECTNOTFOUND},
        {DIPROP_RANGE, {sizeof range, sizeof range.diph, 2, DIPH_BYOFFSET}, DIERR_OBJECTNOTFOUND},
        {DIPROP_RANGE, {sizeof range, sizeof range.diph, 24, DIPH_BYOFFSET}, DIERR_OBJECTNOTFOUND},
        {DIPROP_RANGE, {sizeof range, sizeof range.diph, 0, DIPH_DEVICE}, DIERR_INVALIDPARAM},
        {DIPROP_RANGE, {sizeof range.diph, sizeof range.diph, 0, DIPH_BYOFFSET}, DIERR_INVALIDPARAM},
        {DIPROP_RANGE, {sizeof range, 8, 0, DIPH_BYOFFSET}, DIERR_INVALIDPARAM},
        {99, {sizeof range, sizeof range.diph, 0, DIPH_BYOFFSET}, DIERR_UNSUPPORTED},
    };
    for (const Case& c : cases) {
        // The same range record is reused, so each case writes its own header into it before the
        // call.
        range.diph = c.header;
        EXPECT_EQ(device->GetProperty(c.property, &range.diph), c.result) << c.header.dwObj;
    }
    EXPECT_EQ(device->GetProperty(DIPROP_RANGE, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->Release(), 0u);
}

} // namespace
