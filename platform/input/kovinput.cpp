// Button tracking: a tracker made from its desc, and one frame's values turned into button events.

#include "platform/input/kovinput.h"

namespace {

// Press and release thresholds differ on purpose: at 0.45 an input that is held stays held, and
// one that is not held stays unpressed.
constexpr float kPressAt = 0.5f;
constexpr float kReleaseBelow = 0.4f;
constexpr float kRestBelow = 0.01f;
constexpr float kFullAt = 0.99f;
// Caps both per-input counters. In riseTime it also marks that a full press has already fired.
constexpr uint32_t kSaturated = 0xFFFFFFFFu;

// Stops at the cap instead of wrapping. A long idle gap therefore never comes back to 0, which
// would fake a double press.
void countUp(uint32_t& counter)
{
    if (counter != kSaturated)
        ++counter;
}

} // namespace

std::unique_ptr<KOVRA_INPUT> kovInputCreate(const KOVRA_INPUT_DESC& desc)
{
    auto input = std::make_unique<KOVRA_INPUT>();
    // Copies the device record itself, so the desc's record need not outlive the tracker. The
    // object behind `device` must still live.
    input->device = *desc.device;
    input->doublePressWindow = desc.doublePressWindow;
    input->fullPressWindow = desc.fullPressWindow;
    // The count is read once, and all four arrays are sized to it. make_unique of an array
    // value-initialises, so every entry starts at 0.
    input->count = input->device.count(input->device.device);
    input->values = std::make_unique<float[]>(input->count);
    input->flags = std::make_unique<uint32_t[]>(input->count);
    input->pressGap = std::make_unique<uint32_t[]>(input->count);
    input->riseTime = std::make_unique<uint32_t[]>(input->count);
    return input;
}

void kovInputUpdate(KOVRA_INPUT* input)
{
    const KOVRA_INPUT_DEVICE& device = input->device;
    device.poll(device.device);
    for (uint32_t i = 0; i < input->count; ++i) {
        const float value = device.value(device.device, i);
        input->values[i] = value;
        // Only HELD carries over from the last frame. PRESSED, RELEASED, DOUBLE and FULL each last
        // one frame.
        uint32_t flags = input->flags[i] & KOV_INPUT_HELD;
        if (flags & KOV_INPUT_HELD) {
            // A release replaces the flags with RELEASED alone, which also drops HELD.
            if (value < kReleaseBelow)
                flags = KOV_INPUT_RELEASED;
        } else if (value >= kPressAt) {
            flags = KOV_INPUT_PRESSED | KOV_INPUT_HELD;
        }

        // Example with window 10: a press at frame 0 sets gap to 0. Frames 1 to 5 count it up to
        // 5. A press at frame 6 sees 5 <= 10 and adds DOUBLE.
        if (const uint32_t window = input->doublePressWindow; window != 0) {
            uint32_t& gap = input->pressGap[i];
            if (flags & KOV_INPUT_PRESSED) {
                if (gap <= window)
                    flags |= KOV_INPUT_DOUBLE;
                gap = 0;
            } else {
                countUp(gap);
            }
        }

        if (const uint32_t window = input->fullPressWindow; window != 0) {
            uint32_t& rise = input->riseTime[i];
            // Full press does not depend on the press state. Example with window 5: the value
            // leaves rest and takes 3 frames below 0.99, so rise is 3. At 1.0 the check 3 < 5 adds
            // FULL and saturates rise. FULL cannot fire again until the value drops below 0.01.
            if (value < kRestBelow) {
                rise = 0;
            } else if (value >= kFullAt) {
                if (rise < window) {
                    flags |= KOV_INPUT_FULL;
                    rise = kSaturated;
                }
            } else {
                countUp(rise);
            }
        }
        input->flags[i] = flags;
    }
}
