#pragma once

// The keyboard of the demo's in-process runs: the program polls it once a
// frame, and `held(frame)` gives the mask of logical inputs held in that
// frame (frames counted from 1 by the polls).
#include "game/input/input_engine.h"
#include "platform/input/kovinput.h"

#include <cstdint>
#include <functional>

namespace demotest {

class ScriptedKeyboard {
public:
    std::function<uint32_t(uint32_t frame)> held = [](uint32_t) { return 0u; };
    uint32_t frame = 0;

    KOVRA_INPUT_DEVICE device() { return KOVRA_INPUT_DEVICE{this, poll, count, analog, value}; }

private:
    static ScriptedKeyboard& of(void* self) { return *static_cast<ScriptedKeyboard*>(self); }
    static void poll(void* self) { ++of(self).frame; }
    static uint32_t count(void*) { return InputEngine::INPUT_COUNT; }
    static uint32_t analog(void*, uint32_t) { return 0; }
    static float value(void* self, uint32_t input)
    {
        const ScriptedKeyboard& keyboard = of(self);
        return keyboard.held(keyboard.frame) >> input & 1 ? 1.0f : 0.0f;
    }
};

} // namespace demotest
