#pragma once

#include <cstdint>
#include <memory>

// Button tracking: turns the per-frame values (0..1) of one input device into
// button events with hysteresis. An input is pressed when its value reaches
// 0.5 and released when it falls below 0.4, so a value hovering around one
// threshold does not chatter.

// The interface through which a tracker reads a device: the platform's
// keyboard and pad records, or the game's own virtual devices (a row of the
// input engine, a network peer's inputs). All four functions must be set.
struct KOVRA_INPUT_DEVICE {
    void* device;
    void (*poll)(void* device);
    uint32_t (*count)(void* device);
    // Bit 0: the input gives an analog amount (the tracker does not use it).
    uint32_t (*analog)(void* device, uint32_t input);
    float (*value)(void* device, uint32_t input);
};

struct KOVRA_INPUT_DESC {
    const KOVRA_INPUT_DEVICE* device;
    uint32_t doublePressWindow; // frames; 0 turns double-press detection off
    uint32_t fullPressWindow;   // frames; 0 turns full-press detection off
};

// Per-input flags of one frame.
enum : uint32_t {
    KOV_INPUT_PRESSED = 0x01,  // pressed in this frame
    KOV_INPUT_RELEASED = 0x02, // released in this frame
    KOV_INPUT_HELD = 0x04,
    KOV_INPUT_DOUBLE = 0x08, // a second press within the double-press window
    KOV_INPUT_FULL = 0x10,   // travel from below 0.01 to 0.99 within the full-press window
};

struct KOVRA_INPUT {
    KOVRA_INPUT_DEVICE device;
    uint32_t doublePressWindow;
    uint32_t fullPressWindow;
    uint32_t count; // asked of the device once, at creation
    std::unique_ptr<float[]> values;
    std::unique_ptr<uint32_t[]> flags;
    // Frames since the last press, not counting the press frames; saturates.
    std::unique_ptr<uint32_t[]> pressGap;
    // Frames since the value left 0; saturated once a full press fired,
    // until the value is back below 0.01.
    std::unique_ptr<uint32_t[]> riseTime;
};

// Every value, flag and counter starts at 0, so a first press within the
// double-press window after creation counts as a double press.
std::unique_ptr<KOVRA_INPUT> kovInputCreate(const KOVRA_INPUT_DESC& desc);

// One frame: polls the device and recomputes every input's value and flags,
// which stay valid until the next update. Allocates nothing.
void kovInputUpdate(KOVRA_INPUT* input);
