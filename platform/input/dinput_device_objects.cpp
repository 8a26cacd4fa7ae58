// Input devices: what a device has (its capabilities, its objects and the names of a keyboard's keys).

#include "platform/input/dinput_device.h"
#include "platform/input/dinput_keycodes.h"

#include <iterator>
#include <string>

namespace dinput8 {

namespace {

// Pairs an object's type GUID with its display name; the last two entries are both sliders.
struct AxisKind {
    const GUID* type;
    const char16_t* name;
};

// By DIJOYSTATE offset / 4.
const AxisKind axisKinds[8] = {
    {&GUID_XAxis, u"X Axis"}, {&GUID_YAxis, u"Y Axis"}, {&GUID_ZAxis, u"Z Axis"}, {&GUID_RxAxis, u"X Rotation"},
    {&GUID_RyAxis, u"Y Rotation"}, {&GUID_RzAxis, u"Z Rotation"}, {&GUID_Slider, u"Slider"}, {&GUID_Slider, u"Slider"},
};

// The eight 4-byte axes end at byte 32. At most four 4-byte hats then end at 48, where 1-byte
// buttons begin.
constexpr uint32_t kFirstHatOffset = 32;
constexpr uint32_t kFirstButtonOffset = 48;

// Widens each byte to one UTF-16 unit, so it is only exact for ASCII text.
std::u16string ascii(const char* text)
{
    std::u16string wide;
    for (; *text; ++text)
        wide.push_back(static_cast<unsigned char>(*text));
    return wide;
}

DIDEVICEOBJECTINSTANCEW object(const GUID& type, uint32_t offset, uint32_t kind, uint32_t instance,
    std::u16string_view name)
{
    DIDEVICEOBJECTINSTANCEW record{};
    record.dwSize = sizeof record;
    record.guidType = type;
    record.dwOfs = offset;
    // Combines the kind flags with the instance number into one type word.
    record.dwType = kind | DIDFT_MAKEINSTANCE(instance);
    copyName(record.tszName, name);
    return record;
}

bool listed(uint32_t type, uint32_t flags)
{
    // Type bits equal to DIDFT_ALL list everything; otherwise an object needs to share at least
    // one type bit with flags.
    return (flags & DIDFT_TYPEMASK) == DIDFT_ALL || (type & flags & DIDFT_TYPEMASK) != 0;
}

} // namespace

// Copies at most 259 units and always writes the terminator. A 300-unit name keeps its first 259;
// an empty name gives just the terminator.
void copyName(char16_t (&out)[260], std::u16string_view name)
{
    size_t n = 0;
    for (; n < name.size() && n + 1 < std::size(out); ++n)
        out[n] = name[n];
    out[n] = u'\0';
}


HRESULT InputDevice::GetCapabilities(DIDEVCAPS* caps)
{
    // The caller must fill in dwSize; the struct is then cleared and refilled.
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS))
        return logged(DIERR_INVALIDPARAM, "GetCapabilities()");
    *caps = DIDEVCAPS{};
    caps->dwSize = sizeof(DIDEVCAPS);
    caps->dwDevType = deviceType_;
    if (isKeyboard() || controller_->attached())
        caps->dwFlags |= DIDC_ATTACHED;
    if (!isKeyboard())
        caps->dwFlags |= DIDC_POLLEDDEVICE;
    // Counts come from objects(), so a keyboard reports one button per listed key.
    for (const DIDEVICEOBJECTINSTANCEW& found : objects()) {
        const uint32_t kind = found.dwType & DIDFT_TYPEMASK;
        if (kind & DIDFT_AXIS)
            ++caps->dwAxes;
        else if (kind & DIDFT_BUTTON)
            ++caps->dwButtons;
        else if (kind & DIDFT_POV)
            ++caps->dwPOVs;
    }
    return logged(DI_OK, "GetCapabilities()");
}

HRESULT InputDevice::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, void* context, uint32_t flags)
{
    const std::string call = "EnumObjects(" + std::to_string(flags) + ")";
    if (!callback)
        return logged(DIERR_INVALIDPARAM, call);
    // Success is logged before the callbacks run, so their own calls follow it in the log.
    // DIENUM_STOP ends the walk early, and DI_OK is still returned.
    logged(DI_OK, call);
    for (const DIDEVICEOBJECTINSTANCEW& found : objects()) {
        if (listed(found.dwType, flags) && callback(&found, context) == DIENUM_STOP)
            break;
    }
    return DI_OK;
}

std::vector<DIDEVICEOBJECTINSTANCEW> InputDevice::objects()
{
    std::vector<DIDEVICEOBJECTINSTANCEW> found;
    // Each keyboard key uses its code as both offset and instance; a key SDL leaves unnamed gets
    // an empty name.
    if (isKeyboard()) {
        for (uint32_t code = 0; code < 256; ++code) {
            if (!keyboardHasKey(code))
                continue;
            const char* name = keyNameFromCode(code);
            found.push_back(object(GUID_Key, code, DIDFT_PSHBUTTON, code, name ? ascii(name) : u""));
        }
        return found;
    }
    // Instances count only the axes that are present. For example, X, Y and Rz get instances 0, 1
    // and 2 at offsets 0, 4 and 20.
    uint32_t axes = 0;
    for (uint32_t axis = 0; axis < std::size(axisKinds); ++axis) {
        int32_t min = 0;
        int32_t max = 0;
        if (controller_->axisRange(axis * 4, min, max))
            found.push_back(object(*axisKinds[axis].type, axis * 4, DIDFT_ABSAXIS, axes++, axisKinds[axis].name));
    }
    const uint32_t hats = controller_->hatCount();
    for (uint32_t hat = 0; hat < hats; ++hat)
        found.push_back(object(GUID_POV, kFirstHatOffset + hat * 4, DIDFT_POV, hat, u"Hat Switch"));
    const uint32_t buttons = controller_->buttonCount();
    // Button b sits at offset 48+b and is named "Button b", counting from 0.
    for (uint32_t button = 0; button < buttons; ++button) {
        found.push_back(object(GUID_Button, kFirstButtonOffset + button, DIDFT_PSHBUTTON, button,
            u"Button " + ascii(std::to_string(button).c_str())));
    }
    return found;
}

HRESULT InputDevice::keyName(DIPROPHEADER* header)
{
    if (header->dwSize != sizeof(DIPROPSTRING) || header->dwHeaderSize != sizeof(DIPROPHEADER)
        || header->dwHow != DIPH_BYOFFSET || !format_)
        return DIERR_INVALIDPARAM;
    // dwObj is taken as a key code; a code without a name gives DIERR_OBJECTNOTFOUND.
    if (!isKeyboard())
        return DIERR_UNSUPPORTED;
    const char* name = keyNameFromCode(header->dwObj);
    if (!name)
        return DIERR_OBJECTNOTFOUND;
    // The header is the first member of the string record it heads.
    copyName(reinterpret_cast<DIPROPSTRING*>(header)->wsz, ascii(name));
    return DI_OK;
}

} // namespace dinput8
