/*
 * Reads and writes the controller settings in the desc's input record under ini keys inputKeyType,
 * inputKey<n>, inputPad<p>Instance, inputPad<p>Type and inputPad<p>Button<n> with its Flag.
 * Loading starts from defaults and lays the saved values over them, checking each saved pad
 * against the pad list, so pads must be enumerated first. Saving goes through a batch. The helpers
 * on input types give button and required counts that never index past the desc's tables.
 */
#include "platform/launcher/config_input_settings.h"

#include "base/kov/kovformat.h"
#include "platform/launcher/config_guid.h"
#include "platform/launcher/config_input_devices.h"
#include "platform/msw/msw.h"
#include "platform/win/msw_dll.h"

#include <array>

namespace {

constexpr char16_t kCaption[] = u"Controller setting";
// The highest keyboard code accepted; larger saved values fall back to the default key.
constexpr uint32_t kLastKeyCode = 255;
// Pad codes run 1-60 as capture produces them: 12 axis, 16 hat and 32 button codes.
constexpr KOVRA_PAD_CODE kLastPadCode = 60;

std::u16string keyOf(const char16_t* format, uint32_t a, uint32_t b = 0)
{
    // The key is formatted into a 32-character buffer and copied into the returned string.
    std::array<char16_t, 32> key;
    kovStrFormat(key.data(), key.size(), format, a, b);
    return key.data();
}

std::u16string number(uint32_t value)
{
    std::array<char16_t, 16> text;
    kovStrFormat(text.data(), text.size(), u"%u", value);
    return text.data();
}

// Values are unsigned: a negative one reads as a very large one.
uint32_t readUint(const std::u16string& key, uint32_t defaultValue, const std::u16string& path)
{
    return static_cast<uint32_t>(_kovMswConfigGetInt(key.c_str(), static_cast<int32_t>(defaultValue), path));
}

void loadKeyboard(const std::u16string& path, const KOVRA_MSW_CONFIG_DESC& desc, KOVRA_MSW_INPUT_SETTING& settings)
{
    // The default is inputTypeCount, one past the last type, so a missing entry fails the range
    // test and the keyboard keeps its defaults.
    const uint32_t type = readUint(u"inputKeyType", desc.inputTypeCount, path);
    if (type >= desc.inputTypeCount)
        return;
    settings.keyboardType = type;
    const KOVRA_MSW_INPUT_TYPE& layout = desc.inputTypes[type];
    for (uint32_t n = 0; n < layout.buttonCount; ++n) {
        const uint32_t defaultKey = layout.buttons[n].defaultKey;
        const uint32_t key = readUint(keyOf(u"inputKey%u", n), defaultKey, path);
        // Example: a saved 300 exceeds 255 and becomes the button's default key, as a missing
        // entry does.
        settings.keyboardKeys[n] = key > kLastKeyCode ? defaultKey : key;
    }
}

// False when the saved pad cannot be used now.
bool loadPad(const std::u16string& path, KOVRA_MSW_CONFIG& config, uint32_t pad)
{
    const KOVRA_MSW_CONFIG_DESC& desc = *config.desc;
    KOVRA_MSW_INPUT_SETTING& settings = *desc.input;
    const std::u16string saved = _kovMswConfigGetString(keyOf(u"inputPad%uInstance", pad).c_str(), 128, path);
    // An empty instance means the pad was out of use when saved; it stays so and does not count as
    // missing.
    if (saved.empty())
        return true;
    const GUID instance = _kovMswConfigParseGuid(saved);
    // The same one-past-the-end default as the keyboard type, so a missing type fails the test
    // below.
    const uint32_t type = readUint(keyOf(u"inputPad%uType", pad), desc.inputTypeCount, path);
    // The pad is left as defaulted, out of use, and the caller is told it is missing.
    if (!_inputFindDevice(config, instance) || type >= desc.inputTypeCount)
        return false;
    settings.padFlags[pad] = 1;
    settings.padInstances[pad] = instance;
    settings.padTypes[pad] = type;
    for (uint32_t n = 0; n < desc.inputTypes[type].buttonCount; ++n) {
        const KOVRA_PAD_CODE code = readUint(keyOf(u"inputPad%uButton%u", pad, n), 0, path);
        // Code 0 means no assignment; an out-of-range code leaves the slot at its default 0 and
        // its analog flag unread.
        if (code == 0 || code > kLastPadCode)
            continue;
        settings.padCodes[pad][n] = code;
        settings.padAnalog[pad][n] = readUint(keyOf(u"inputPad%uButton%uFlag", pad, n), 0, path);
    }
    return true;
}

} // namespace

uint32_t _inputButtonCount(const KOVRA_MSW_CONFIG_DESC& desc, uint32_t type)
{
    return type < desc.inputTypeCount ? desc.inputTypes[type].buttonCount : 0;
}

bool _inputIsRequired(const KOVRA_MSW_CONFIG_DESC& desc, uint32_t type, uint32_t n)
{
    // Bit 0 set marks an optional button; the count check comes first so an unknown type reads no
    // table.
    return n < _inputButtonCount(desc, type) && (desc.inputTypes[type].buttons[n].flags & 1) == 0;
}

uint32_t _inputRequiredCount(const KOVRA_MSW_CONFIG_DESC& desc, uint32_t type)
{
    uint32_t count = 0;
    for (uint32_t n = 0; n < _inputButtonCount(desc, type); ++n)
        count += _inputIsRequired(desc, type, n) ? 1 : 0;
    return count;
}

void _inputSetKeyboardType(KOVRA_MSW_INPUT_SETTING& settings, uint32_t type, const KOVRA_MSW_CONFIG_DESC& desc)
{
    // The whole key array is cleared first, so slots beyond a smaller type's buttons hold 0.
    settings.keyboardType = 0;
    for (uint32_t& key : settings.keyboardKeys)
        key = 0;
    if (type >= desc.inputTypeCount)
        return;
    settings.keyboardType = type;
    const KOVRA_MSW_INPUT_TYPE& layout = desc.inputTypes[type];
    for (uint32_t button = 0; button < layout.buttonCount; ++button)
        settings.keyboardKeys[button] = layout.buttons[button].defaultKey;
}

void _inputSetPadType(uint32_t pad, KOVRA_MSW_INPUT_SETTING& settings, uint32_t type, const KOVRA_MSW_CONFIG_DESC& desc)
{
    settings.padFlags[pad] = 0;
    // Assignments are cleared across all KOV_MSW_INPUT_COUNT slots, not only the type's buttons.
    settings.padTypes[pad] = type < desc.inputTypeCount ? type : 0;
    for (uint32_t button = 0; button < KOV_MSW_INPUT_COUNT; ++button) {
        settings.padCodes[pad][button] = 0;
        settings.padAnalog[pad][button] = 0;
    }
}

void _inputDefaultSetting(KOVRA_MSW_CONFIG& config)
{
    KOVRA_MSW_INPUT_SETTING* settings = config.desc->input;
    if (!settings)
        return;
    _inputSetKeyboardType(*settings, 0, *config.desc);
    for (uint32_t pad = 0; pad < KOV_MSW_PAD_COUNT; ++pad)
        _inputSetPadType(pad, *settings, 0, *config.desc);
}

void _inputLoadSetting(const std::u16string& iniPath, KOVRA_MSW_CONFIG& config)
{
    if (!config.desc->input)
        return;
    // Defaults are applied before the DirectInput check, so the record is in a known state even
    // when loading stops there.
    _inputDefaultSetting(config);
    if (!kovMswDInput8) {
        MessageBoxW(nullptr, u"使用可能なDirectInput8が見つかりません。\r\n最新のDirectXをインストールしてください。",
            kCaption, MB_ICONINFORMATION);
        return;
    }
    loadKeyboard(iniPath, *config.desc, *config.desc->input);
    bool missing = false;
    for (uint32_t pad = 0; pad < config.desc->padCount; ++pad)
        missing = !loadPad(iniPath, config, pad) || missing;
    if (missing)
        MessageBoxW(nullptr, u"前回使用したコントローラが見つかりませんでした。", kCaption, MB_ICONINFORMATION);
}

void _inputSaveSetting(const KOVRA_MSW_CONFIG& config, KovMswConfigBatch& batch)
{
    const KOVRA_MSW_INPUT_SETTING* settings = config.desc->input;
    if (!settings)
        return;
    batch.set(u"inputKeyType", number(settings->keyboardType));
    // All slots are written, so keys past the type's buttons save as 0.
    for (uint32_t n = 0; n < KOV_MSW_INPUT_COUNT; ++n)
        batch.set(keyOf(u"inputKey%u", n).c_str(), number(settings->keyboardKeys[n]));
    for (uint32_t pad = 0; pad < config.desc->padCount; ++pad) {
        // Each pad's instance key is written empty first and set again only for a pad in use, so
        // an unused pad saves with an empty instance, which loading reads as out of use.
        batch.set(keyOf(u"inputPad%uInstance", pad).c_str(), u"");
        if (!(settings->padFlags[pad] & 1))
            continue;
        batch.set(keyOf(u"inputPad%uInstance", pad).c_str(), _kovMswConfigGuidText(settings->padInstances[pad]));
        batch.set(keyOf(u"inputPad%uType", pad).c_str(), number(settings->padTypes[pad]));
        // Every slot is written, not only the type's buttons; the unassigned ones save code 0.
        for (uint32_t n = 0; n < KOV_MSW_INPUT_COUNT; ++n) {
            batch.set(keyOf(u"inputPad%uButton%u", pad, n).c_str(), number(settings->padCodes[pad][n]));
            batch.set(keyOf(u"inputPad%uButton%uFlag", pad, n).c_str(), number(settings->padAnalog[pad][n]));
        }
    }
}
