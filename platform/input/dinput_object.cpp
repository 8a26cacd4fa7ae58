// Input devices: the DirectInput object (making and listing devices over its driver), its entry point and constants.

#include "platform/input/dinput.h"

#include "base/kov/kovutf8.h"
#include "platform/input/dinput_device.h"
#include "platform/input/dinput_driver.h"

#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Only the data size is set. Devices accept these two objects by address, not by content.
const DIDATAFORMAT c_dfDIKeyboard{256};
const DIDATAFORMAT c_dfDIJoystick{sizeof(DIJOYSTATE)};

// These identify devices and object types by value: CreateDevice compares instance GUIDs, and the
// object records carry the type GUIDs.
const GUID GUID_SysKeyboard{0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID IID_IDirectInput8W{0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID GUID_XAxis{0xA36D02E0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_YAxis{0xA36D02E1, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_ZAxis{0xA36D02E2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RxAxis{0xA36D02F4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RyAxis{0xA36D02F5, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RzAxis{0xA36D02E3, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Slider{0xA36D02E4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Button{0xA36D02F0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Key{0x55728220, 0xD33C, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_POV{0xA36D02F2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace dinput8 {

namespace {

DIDEVICEINSTANCEW deviceInstance(const GUID& instance, const GUID& product, uint32_t type, std::u16string_view name)
{
    DIDEVICEINSTANCEW record{};
    record.dwSize = sizeof record;
    record.guidInstance = instance;
    record.guidProduct = product;
    record.dwDevType = type;
    // The same text fills both the instance name and the product name.
    copyName(record.tszInstanceName, name);
    copyName(record.tszProductName, name);
    return record;
}

bool listsKeyboard(uint32_t deviceClass)
{
    // DI8DEVCLASS_ALL lists the keyboard and the controllers alike.
    return deviceClass == DI8DEVCLASS_ALL || deviceClass == DI8DEVCLASS_KEYBOARD;
}

bool listsControllers(uint32_t deviceClass)
{
    return deviceClass == DI8DEVCLASS_ALL || deviceClass == DI8DEVCLASS_GAMECTRL;
}

// The DirectInput object: makes devices over its driver and lists them.
class DirectInput final : public IDirectInput8W {
public:
    explicit DirectInput(std::shared_ptr<InputDriver> driver) : driver_(std::move(driver)) {}

    // Unlike Release, AddRef writes nothing to the call log.
    uint32_t AddRef() override { return ++refs_; }

    uint32_t Release() override
    {
        log("dinput.Release()");
        const uint32_t left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    // *device is nulled before any other check, so every failure after the pointer check leaves it
    // null.
    HRESULT CreateDevice(const GUID& instance, IDirectInputDevice8W** device, void* outer) override
    {
        if (!device)
            return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (outer)
            return DIERR_NOAGGREGATION;
        if (instance == GUID_SysKeyboard) {
            log("dinput.CreateDevice(keyboard)");
            *device = new InputDevice(driver_, nullptr, "keyboard", DI8DEVTYPE_KEYBOARD);
            return DI_OK;
        }
        // The driver's list is fetched anew on each call. A matching controller that fails to open
        // breaks out to the same DIERR_DEVICENOTREG as no match at all.
        for (const ControllerInfo& info : driver_->controllers()) {
            if (info.instance != instance)
                continue;
            // The UTF-8 form of the controller name becomes the device's log label.
            const std::string name = kovUtf16ToUtf8(info.name);
            std::unique_ptr<Controller> controller = driver_->openController(instance);
            if (!controller)
                break;
            log("dinput.CreateDevice(" + name + ")");
            *device = new InputDevice(driver_, std::move(controller), name, info.deviceType);
            return DI_OK;
        }
        log("dinput.CreateDevice()!80040154");
        return DIERR_DEVICENOTREG;
    }

    HRESULT EnumDevices(uint32_t deviceClass, LPDIENUMDEVICESCALLBACKW callback, void* context,
        uint32_t flags) override
    {
        // Flags may hold only DIEDFL_ATTACHEDONLY, and classes past DI8DEVCLASS_GAMECTRL are
        // rejected.
        if (!callback || (flags & ~DIEDFL_ATTACHEDONLY) != 0 || deviceClass > DI8DEVCLASS_GAMECTRL)
            return DIERR_INVALIDPARAM;
        std::vector<DIDEVICEINSTANCEW> found;
        if (listsKeyboard(deviceClass))
            found.push_back(deviceInstance(GUID_SysKeyboard, GUID_SysKeyboard, DI8DEVTYPE_KEYBOARD, u"Keyboard"));
        if (listsControllers(deviceClass)) {
            for (const ControllerInfo& info : driver_->controllers())
                found.push_back(deviceInstance(info.instance, info.product, info.deviceType, info.name));
        }
        // The records are collected before any callback runs, with the keyboard first and then the
        // controllers in driver order. DIENUM_STOP ends the walk, and DI_OK is returned either
        // way.
        for (const DIDEVICEINSTANCEW& instance : found) {
            if (callback(&instance, context) == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }

private:
    ~DirectInput() = default;

    void log(std::string entry)
    {
        // Entries go to the driver's log only when it has one.
        if (std::vector<std::string>* calls = driver_->callLog())
            calls->push_back(std::move(entry));
    }

    std::shared_ptr<InputDriver> driver_;
    uint32_t refs_ = 1;
};

} // namespace
} // namespace dinput8

// The checks run in order: output pointer, aggregation, instance handle, version, interface. The
// version must equal DIRECTINPUT_VERSION exactly, with lower and higher versions getting different
// errors.
HRESULT DirectInput8Create(HINSTANCE instance, uint32_t version, const GUID& iid, void** object, void* outer)
{
    if (!object)
        return DIERR_INVALIDPARAM;
    *object = nullptr;
    if (outer)
        return DIERR_NOAGGREGATION;
    if (!instance)
        return DIERR_INVALIDPARAM;
    if (version < DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION)
        return DIERR_BETADIRECTINPUTVERSION;
    if (iid != IID_IDirectInput8W)
        return DIERR_NOINTERFACE;
    // The driver is fixed at creation, so a later SelectInputDriver does not affect objects that
    // already exist.
    IDirectInput8W* made = new dinput8::DirectInput(dinput8::SelectedInputDriver());
    *object = made;
    return DI_OK;
}
