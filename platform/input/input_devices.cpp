/*
 * Builds the keyboard and pad records from the launcher's settings and serves the game's per-frame
 * input interface. Creation allocates a zeroed record, counts the assigned inputs and makes the
 * DirectInput device. For a pad, it also decodes each code into a mapping and reads the axis
 * ranges. Any failure releases the partly built record. Each poll zeroes the values, reads the
 * device state and fills in the values, which the count, analog and value getters return until the
 * next poll.
 */
#include "platform/input/input_devices.h"

#include "base/kov/kovreport.h"
#include "platform/input/input_device_values.h"
#include "platform/win/msw_dll.h"

#include <algorithm>
#include <cstdlib>

namespace {

// 1 + the highest index with a non-zero entry, 0 when all are 0: unassigned
// entries before the last assigned one stay in the list.
template <typename T>
uint32_t inputCount(const T (&entries)[KOV_MSW_INPUT_COUNT])
{
    // Entries assigned at indices 0 and 3 give a count of 4, with 1 and 2 kept as unassigned
    // slots.
    uint32_t count = 0;
    for (uint32_t i = 0; i < KOV_MSW_INPUT_COUNT; ++i) {
        if (entries[i] != 0)
            count = i + 1;
    }
    return count;
}

KOVRA_MSW_INPUT* allocateRecord()
{
    // calloc zeroes the record, so unset interface pointers are null and kovMswInputRelease can
    // free a half-built record.
    return kovCheckAlloc(static_cast<KOVRA_MSW_INPUT*>(std::calloc(1, sizeof(KOVRA_MSW_INPUT))));
}

IDirectInputDevice8W* createDevice(const GUID& instance, const DIDATAFORMAT& format, HWND window, uint32_t cooperation)
{
    if (!kovMswDInput8)
        return nullptr;
    IDirectInputDevice8W* device = nullptr;
    if (FAILED(kovMswDInput8->CreateDevice(instance, &device, nullptr)))
        return nullptr;
    if (FAILED(device->SetDataFormat(&format)) || FAILED(device->SetCooperativeLevel(window, cooperation))) {
        // Released here so that a failed set-up leaves no interface behind.
        device->Release();
        return nullptr;
    }
    return device;
}

// The ranges of the axis codes 1-12, each asked for by the byte offset of
// its axis; an axis whose range cannot be read keeps {0, 0}.
void readAxisRanges(KOVRA_MSW_INPUT* record)
{
    for (uint32_t code = 0; code < 12; ++code) {
        record->ranges[code] = {0.0f, 0.0f};
        // Both halves of an axis ask at one byte offset: entries 0 and 1 ask at 0 (X), and entries
        // 2 and 3 ask at 4 (Y).
        DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), code / 2 * 4, DIPH_BYOFFSET}, 0, 0};
        if (SUCCEEDED(record->pad->GetProperty(DIPROP_RANGE, &range.diph)))
            record->ranges[code] = _kovMswInputAxisRange(range.lMin, range.lMax);
    }
}

} // namespace

IDirectInputDevice8W* _kovMswInputCreateKeyboardDevice(HWND window)
{
    return createDevice(GUID_SysKeyboard, c_dfDIKeyboard, window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
}

IDirectInputDevice8W* _kovMswInputCreatePadDevice(const GUID& instance, HWND window)
{
    return createDevice(instance, c_dfDIJoystick, window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
}

bool _kovMswInputReadState(IDirectInputDevice8W* device, void* buffer, uint32_t size)
{
    // The && chain stops at the first failure, so a device that cannot be acquired is never
    // polled.
    return SUCCEEDED(device->Acquire()) && SUCCEEDED(device->Poll())
        && SUCCEEDED(device->GetDeviceState(size, buffer));
}

KOVRA_MSW_INPUT* kovMswInputCreateKeyboard(const KOVRA_MSW_INPUT_SETTING* settings, HWND window)
{
    if (!window || !settings || !kovMswDInput8)
        return nullptr;
    KOVRA_MSW_INPUT* record = allocateRecord();
    record->type = settings->keyboardType;
    // The count comes from the key array, not from which keys the device has.
    record->count = inputCount(settings->keyboardKeys);
    record->keyboard = _kovMswInputCreateKeyboardDevice(window);
    if (!record->keyboard) {
        kovReportText(KOV_REPORT_INFORMATION, u"キーボードの作成に失敗しました。");
        kovMswInputRelease(record);
        return nullptr;
    }
    // Only the counted keys are copied; the rest stay 0 from calloc.
    std::copy_n(settings->keyboardKeys, record->count, record->keys);
    kovReportText(KOV_REPORT_INFORMATION, u"キーボードの作成に成功しました。");
    return record;
}

KOVRA_MSW_INPUT* kovMswInputCreatePad(HWND window, const KOVRA_MSW_INPUT_SETTING* settings, uint32_t pad)
{
    if (!window || !settings || pad >= KOV_MSW_PAD_COUNT || !kovMswDInput8 || (settings->padFlags[pad] & 1) == 0)
        return nullptr;
    KOVRA_MSW_INPUT* record = allocateRecord();
    record->type = settings->padTypes[pad];
    record->count = inputCount(settings->padCodes[pad]);
    // One-based for the reports.
    const int32_t number = static_cast<int32_t>(pad) + 1;
    record->pad = _kovMswInputCreatePadDevice(settings->padInstances[pad], window);
    if (!record->pad) {
        kovReport(KOV_REPORT_INFORMATION, u"%d番目の入力デバイスの作成に失敗しました。", number);
        kovMswInputRelease(record);
        return nullptr;
    }
    for (uint32_t input = 0; input < record->count; ++input) {
        record->mappings[input] =
            _kovMswInputDecodePadCode(settings->padCodes[pad][input], settings->padAnalog[pad][input]);
    }
    // Leaves the device unacquired; the Acquire in each poll takes it again.
    record->pad->Unacquire();
    readAxisRanges(record);
    kovReport(KOV_REPORT_INFORMATION, u"%d番目の入力デバイスの作成に成功しました。", number);
    return record;
}

void kovMswInputRelease(KOVRA_MSW_INPUT* record)
{
    if (!record)
        return;
    if (record->keyboard)
        record->keyboard->Release();
    if (record->pad)
        record->pad->Release();
    std::free(record);
}

void kovMswInputPoll(void* device)
{
    auto* record = static_cast<KOVRA_MSW_INPUT*>(device);
    // Zeroing first is what makes a failed read report 0 for the frame.
    std::fill(std::begin(record->values), std::end(record->values), 0.0f);
    if (record->keyboard) {
        uint8_t keys[256];
        if (_kovMswInputReadState(record->keyboard, keys, sizeof keys)) {
            for (uint32_t input = 0; input < record->count; ++input) {
                // A code outside the key table names no key.
                const uint32_t code = record->keys[input];
                // The high bit of a key byte is set while the key is down.
                if (code < sizeof keys && (keys[code] & 0x80))
                    record->values[input] = 1.0f;
            }
        }
    }
    if (record->pad) {
        DIJOYSTATE state;
        if (_kovMswInputReadState(record->pad, &state, sizeof state)) {
            for (uint32_t input = 0; input < record->count; ++input)
                record->values[input] = std::max(record->values[input], _kovMswInputPadValue(*record, input, state));
        }
    }
}

uint32_t kovMswInputGetCount(void* device)
{
    return static_cast<KOVRA_MSW_INPUT*>(device)->count;
}

uint32_t kovMswInputIsAnalog(void* device, uint32_t input)
{
    const auto* record = static_cast<KOVRA_MSW_INPUT*>(device);
    // Keyboard records have a null pad and report every input as digital; for a pad, the flag is
    // returned unmasked.
    return record->pad ? record->mappings[input].analog : 0;
}

float kovMswInputGetValue(void* device, uint32_t input)
{
    return static_cast<KOVRA_MSW_INPUT*>(device)->values[input];
}
