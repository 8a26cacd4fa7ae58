#pragma once

#include "platform/launcher/kovmsw_config.h"

#include "squirrel/squirrel.h"

#include <cstdint>

// What the script "sys/config" fills in: the title, the log header, up to
// four input layouts of up to 16 buttons each and the number of pads. The
// layout table points into the record itself, so it is neither copied nor
// moved.
struct ConfigScriptContext {
    static constexpr uint32_t TYPE_COUNT = 4;
    static constexpr uint32_t BUTTON_COUNT = 16;
    static constexpr uint32_t LOG_HEADER_CAPACITY = 128;
    static constexpr uint32_t TYPE_NAME_CAPACITY = 32;
    static constexpr uint32_t BUTTON_NAME_CAPACITY = 16;

    ConfigScriptContext(uint32_t gameVersion, char16_t* title, uint32_t capacity);
    ConfigScriptContext(const ConfigScriptContext&) = delete;
    ConfigScriptContext& operator=(const ConfigScriptContext&) = delete;

    uint32_t version;
    char16_t* titleBuffer;
    uint32_t titleCapacity;
    char16_t logHeader[LOG_HEADER_CAPACITY] = {};
    KOVRA_MSW_INPUT_TYPE inputTypes[TYPE_COUNT];
    char16_t names[TYPE_COUNT][TYPE_NAME_CAPACITY] = {};
    KOVRA_MSW_INPUT_BUTTON buttons[TYPE_COUNT * BUTTON_COUNT];
    char16_t buttonNames[TYPE_COUNT * BUTTON_COUNT][BUTTON_NAME_CAPACITY] = {};
    uint32_t padCount = 0;

    // 1 + the index of the last named layout; 0 when none is named.
    uint32_t inputTypeCount() const;
};

// Runs the script (path without extension) once, body only, in a temporary
// machine whose root table has the six configuration functions.
void configRunScript(ConfigScriptContext& context, const SQChar* path);
