#pragma once

#include "platform/input/kovinput.h"

#include "squirrel/squirrel.h"

#include <cstdint>

class ScriptVM;
class ScriptVMManager;

// Turns the keyboard and up to four pads into four rows of 16 input values
// (0..1), one row per player. By default pad n feeds row n and the keyboard
// is merged into row 0; an input customisation script may read the devices
// itself and write the rows instead. Everything downstream (button
// trackers, controllers, the local side of network play) reads only the
// rows.
class InputEngine {
public:
    static constexpr uint32_t ROW_COUNT = 4;
    static constexpr uint32_t INPUT_COUNT = 16;
    static constexpr uint32_t PAD_COUNT = 4;

    // The customisation script's machine lives in `manager` (the System's).
    explicit InputEngine(ScriptVMManager& manager);
    ~InputEngine();
    InputEngine(const InputEngine&) = delete;
    InputEngine& operator=(const InputEngine&) = delete;

    void setKeyboard(const KOVRA_INPUT_DEVICE& device, uint32_t type);
    void setPad(uint32_t pad, const KOVRA_INPUT_DEVICE& device, uint32_t type);

    // Once a frame: clears the rows and fills them again.
    void poll();
    // Runs the named script (body, then "init") as the customisation, whose
    // "work" then runs once a frame; a null or empty name goes back to the
    // default mapping.
    void customize(const SQChar* name);

    float value(uint32_t row, uint32_t input) const { return values_[row][input]; }
    void setValue(uint32_t row, uint32_t input, float value) { values_[row][input] = value; }
    // A device that reads one row: no poll, 16 inputs, none analog.
    KOVRA_INPUT_DEVICE rowDevice(uint32_t row);

    // Device ids of the script functions: 0 (and below) the keyboard, d the
    // pad d - 1. Null for a device that is not there.
    const KOVRA_INPUT_DEVICE* deviceById(SQInteger id) const;
    uint32_t deviceTypeById(SQInteger id) const;
    bool hasKeyboard() const { return keyboard_.device != nullptr; }
    bool hasPad(uint32_t pad) const { return pad < PAD_COUNT && pads_[pad].device != nullptr; }

private:
    ScriptVMManager& manager_;
    float values_[ROW_COUNT][INPUT_COUNT] = {};
    KOVRA_INPUT_DEVICE keyboard_ = {};
    uint32_t keyboardType_ = 0;
    KOVRA_INPUT_DEVICE pads_[PAD_COUNT] = {};
    uint32_t padTypes_[PAD_COUNT] = {};
    ScriptVM* script_ = nullptr;
};

// Registers the six input functions in a machine's root table.
void inputRegisterNatives(ScriptVM& machine);
