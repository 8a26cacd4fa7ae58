#pragma once

#include "platform/win/modules.h"
#include "platform/win/wintypes.h"

#include <cstdint>

// Our input devices, shaped like the DirectInput 8 interfaces the input code
// calls: the same method names, flag, structure and result values, so that
// code written against them reads as it would on the original platform. Every
// object is counted (AddRef/Release) and destroyed with its last reference.
// What the devices read comes from the selected input driver
// (platform/input/dinput_driver.h). Main thread only.

inline constexpr uint32_t DIRECTINPUT_VERSION = 0x0800;

// Results.
constexpr HRESULT DI_OK = S_OK;
constexpr HRESULT DI_NOEFFECT = S_FALSE;
constexpr HRESULT DIERR_OBJECTNOTFOUND = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = static_cast<HRESULT>(0x80070481u);
constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DIERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DIERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_UNPLUGGED = static_cast<HRESULT>(0x80040209u);

// Cooperative levels.
constexpr uint32_t DISCL_EXCLUSIVE = 0x1;
constexpr uint32_t DISCL_NONEXCLUSIVE = 0x2;
constexpr uint32_t DISCL_FOREGROUND = 0x4;
constexpr uint32_t DISCL_BACKGROUND = 0x8;

// Device classes and types of the enumeration.
constexpr uint32_t DI8DEVCLASS_ALL = 0;
constexpr uint32_t DI8DEVCLASS_DEVICE = 1;
constexpr uint32_t DI8DEVCLASS_POINTER = 2;
constexpr uint32_t DI8DEVCLASS_KEYBOARD = 3;
constexpr uint32_t DI8DEVCLASS_GAMECTRL = 4;
constexpr uint32_t DIEDFL_ALLDEVICES = 0x0;
constexpr uint32_t DIEDFL_ATTACHEDONLY = 0x1;
constexpr uint32_t DI8DEVTYPE_KEYBOARD = 0x13;
constexpr uint32_t DI8DEVTYPE_JOYSTICK = 0x14;
constexpr uint32_t DI8DEVTYPE_GAMEPAD = 0x15;
constexpr int32_t DIENUM_STOP = 0;
constexpr int32_t DIENUM_CONTINUE = 1;

// Device properties and how a property header names its object.
using DIPROPERTY = uint32_t;
constexpr DIPROPERTY DIPROP_RANGE = 4;
constexpr DIPROPERTY DIPROP_KEYNAME = 20;
constexpr uint32_t DIPH_DEVICE = 0;
constexpr uint32_t DIPH_BYOFFSET = 1;

struct DIPROPHEADER {
    uint32_t dwSize;
    uint32_t dwHeaderSize;
    uint32_t dwObj;
    uint32_t dwHow;
};

struct DIPROPRANGE {
    DIPROPHEADER diph;
    int32_t lMin;
    int32_t lMax;
};
// The name of a key (by its key code as the offset).
struct DIPROPSTRING {
    DIPROPHEADER diph;
    char16_t wsz[260];
};
static_assert(sizeof(DIPROPHEADER) == 16 && sizeof(DIPROPRANGE) == 24 && sizeof(DIPROPSTRING) == 536);

// What a device is and has.
constexpr uint32_t DIDC_ATTACHED = 0x1;
constexpr uint32_t DIDC_POLLEDDEVICE = 0x2;

struct DIDEVCAPS {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwDevType;
    uint32_t dwAxes; // sliders included
    uint32_t dwButtons;
    uint32_t dwPOVs;
    uint32_t dwFFSamplePeriod;
    uint32_t dwFFMinTimeResolution;
    uint32_t dwFirmwareRevision;
    uint32_t dwHardwareRevision;
    uint32_t dwFFDriverVersion;
};
static_assert(sizeof(DIDEVCAPS) == 44);

// Object types: the low byte says what an object is (an enumeration filter
// of DIDFT_ALL lists all, any other lists the objects sharing a bit with
// it), bits 8-23 its instance number.
constexpr uint32_t DIDFT_ALL = 0x00;
constexpr uint32_t DIDFT_RELAXIS = 0x01;
constexpr uint32_t DIDFT_ABSAXIS = 0x02;
constexpr uint32_t DIDFT_AXIS = 0x03;
constexpr uint32_t DIDFT_PSHBUTTON = 0x04;
constexpr uint32_t DIDFT_TGLBUTTON = 0x08;
constexpr uint32_t DIDFT_BUTTON = 0x0C;
constexpr uint32_t DIDFT_POV = 0x10;
constexpr uint32_t DIDFT_TYPEMASK = 0xFF;
constexpr uint32_t DIDFT_MAKEINSTANCE(uint32_t n)
{
    return (n & 0xFFFF) << 8;
}
constexpr uint32_t DIDFT_GETINSTANCE(uint32_t type)
{
    return (type >> 8) & 0xFFFF;
}

// One object (axis, slider, hat, button or key) of a device: its kind by
// type GUID and its byte offset in the device's data format.
struct DIDEVICEOBJECTINSTANCEW {
    uint32_t dwSize;
    GUID guidType;
    uint32_t dwOfs;
    uint32_t dwType;
    uint32_t dwFlags;
    char16_t tszName[260];
    uint32_t dwFFMaxForce;
    uint32_t dwFFForceResolution;
    uint16_t wCollectionNumber;
    uint16_t wDesignatorIndex;
    uint16_t wUsagePage;
    uint16_t wUsage;
    uint32_t dwDimension;
    uint16_t wExponent;
    uint16_t wReportId;
};
static_assert(sizeof(DIDEVICEOBJECTINSTANCEW) == 576);

// Called for each object; DIENUM_STOP ends the enumeration.
using LPDIENUMDEVICEOBJECTSCALLBACKW = int32_t (*)(const DIDEVICEOBJECTINSTANCEW* object, void* context);

// A POV hat that is centred (or absent) reads as this.
constexpr uint32_t DIJOYSTATE_POV_CENTRED = 0xFFFFFFFFu;

// The state of a game controller in the joystick data format: six axes,
// two sliders, four POV hats in hundredths of a degree clockwise from up,
// 32 buttons with bit 7 set while pressed.
struct DIJOYSTATE {
    int32_t lX;
    int32_t lY;
    int32_t lZ;
    int32_t lRx;
    int32_t lRy;
    int32_t lRz;
    int32_t rglSlider[2];
    uint32_t rgdwPOV[4];
    uint8_t rgbButtons[32];
};
static_assert(sizeof(DIJOYSTATE) == 80);

// The two data formats the devices take: the 256 key bytes of a keyboard
// (indexed by DirectInput key code, bit 7 set while down) and DIJOYSTATE.
struct DIDATAFORMAT {
    uint32_t dwDataSize;
};
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIJoystick;

struct DIDEVICEINSTANCEW {
    uint32_t dwSize;
    GUID guidInstance;
    GUID guidProduct;
    uint32_t dwDevType;
    char16_t tszInstanceName[260];
    char16_t tszProductName[260];
};

extern const GUID GUID_SysKeyboard;
extern const GUID IID_IDirectInput8W;
// Object types.
extern const GUID GUID_XAxis;
extern const GUID GUID_YAxis;
extern const GUID GUID_ZAxis;
extern const GUID GUID_RxAxis;
extern const GUID GUID_RyAxis;
extern const GUID GUID_RzAxis;
extern const GUID GUID_Slider;
extern const GUID GUID_Button;
extern const GUID GUID_Key;
extern const GUID GUID_POV;

class IDirectInputDevice8W {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // `caps->dwSize` must be sizeof(DIDEVCAPS).
    virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
    // Lists the objects of the kinds `flags` names: a pad's axes (X, Y, Z,
    // Rx, Ry, Rz), sliders, hats and buttons, a keyboard's keys, each in
    // offset order.
    virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, void* context, uint32_t flags) = 0;
    // DIPROP_RANGE of a pad's axis or slider, DIPROP_KEYNAME of a keyboard's
    // key, both by offset (DIPH_BYOFFSET) once the data format is set.
    virtual HRESULT GetProperty(DIPROPERTY property, DIPROPHEADER* header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // `size` must be the data size of the device's data format.
    virtual HRESULT GetDeviceState(uint32_t size, void* data) = 0;
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    // Refused (DIERR_ACQUIRED) while the device is acquired: the level binds
    // the device to a window, which is settled before it is acquired.
    virtual HRESULT SetCooperativeLevel(HWND window, uint32_t flags) = 0;
    // Reads a game controller; a keyboard needs no polling (DI_NOEFFECT).
    virtual HRESULT Poll() = 0;

protected:
    ~IDirectInputDevice8W() = default;
};

// Called for each device; DIENUM_STOP ends the enumeration.
using LPDIENUMDEVICESCALLBACKW = int32_t (*)(const DIDEVICEINSTANCEW* instance, void* context);

class IDirectInput8W {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // GUID_SysKeyboard or the instance GUID of an attached game controller.
    virtual HRESULT CreateDevice(const GUID& instance, IDirectInputDevice8W** device, void* outer) = 0;
    // Lists the keyboard (classes all and keyboard) and the game controllers
    // (classes all and game controller), in a stable order.
    virtual HRESULT EnumDevices(uint32_t deviceClass, LPDIENUMDEVICESCALLBACKW callback, void* context,
        uint32_t flags) = 0;

protected:
    ~IDirectInput8W() = default;
};

// Makes the DirectInput object over the selected input driver.
HRESULT DirectInput8Create(HINSTANCE instance, uint32_t version, const GUID& iid, void** object, void* outer);
