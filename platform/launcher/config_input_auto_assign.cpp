/*
 * Fills a pad's button codes from the inputs a device offers. Codes 1 to 12 are axes, 13 to 28
 * hats and 29 to 60 buttons, matching the offsets each taker adds. Four passes go through the
 * layout: required direction buttons, then the other required ones, then optional directions, then
 * the rest. Directions try axes first and other buttons try buttons first, and each input is
 * handed out at most once. _inputFillRequired then moves optional codes into required buttons that
 * are still empty.
 */
#include "platform/launcher/config_input_auto_assign.h"

#include <cstring>

namespace {

// Takes the lowest entry still present: its code is `first` + its index.
template <size_t N>
bool take(bool (&present)[N], KOVRA_PAD_CODE first, KOVRA_PAD_CODE& code)
{
    for (uint32_t i = 0; i < N; ++i) {
        if (present[i]) {
            present[i] = false;
            code = first + i;
            return true;
        }
    }
    return false;
}

// What a device has left to give while its pad is assigned.
struct Takers {
    bool axes[12];
    bool hats[16];
    bool buttons[32];

    bool axis(KOVRA_PAD_CODE& code) { return take(axes, 1, code); }
    bool hat(KOVRA_PAD_CODE& code) { return take(hats, 13, code); }
    bool button(KOVRA_PAD_CODE& code) { return take(buttons, 29, code); }
};

} // namespace

void _inputAutoAssign(KOVRA_MSW_INPUT_SETTING& settings, uint32_t pad, const KOVRA_MSW_INPUT_TYPE& layout,
    const KOVRA_MSW_CONFIG_PAD& device)
{
    Takers left{};
    std::memcpy(left.axes, device.axisPresent, sizeof left.axes);
    std::memcpy(left.hats, device.hatPresent, sizeof left.hats);
    std::memcpy(left.buttons, device.buttonPresent, sizeof left.buttons);
    using Order = bool (Takers::*)(KOVRA_PAD_CODE&);
    struct Pass {
        bool requiredOnly;
        bool directionsOnly;
        Order order[3];
    };
    const Pass passes[] = {
        {true, true, {&Takers::axis, &Takers::hat, &Takers::button}},
        {true, false, {&Takers::button, &Takers::hat, &Takers::axis}},
        {false, true, {&Takers::axis, &Takers::hat, &Takers::button}},
        {false, false, {&Takers::button, &Takers::hat, &Takers::axis}},
    };
    for (const Pass& pass : passes) {
        for (uint32_t n = 0; n < layout.buttonCount; ++n) {
            const uint32_t flags = layout.buttons[n].flags;
            // Flag bit 1 marks an optional button and bit 2 a direction.
            if ((pass.requiredOnly && (flags & 1)) || (pass.directionsOnly && !(flags & 2)))
                continue;
            KOVRA_PAD_CODE& code = settings.padCodes[pad][n];
            for (Order step : pass.order) {
                // Codes already set are kept. A later taker is tried only when the earlier ones
                // had nothing left.
                if (code == 0)
                    (left.*step)(code);
            }
        }
    }
}

void _inputFillRequired(KOVRA_MSW_INPUT_SETTING& settings, uint32_t pad, const KOVRA_MSW_INPUT_TYPE& layout,
    uint32_t just)
{
    KOVRA_PAD_CODE* codes = settings.padCodes[pad];
    // Each round moves the last assigned optional code, other than the one just set, into the last
    // empty required button. For example, required 0 empty and optional 3 holding 29 ends with 0
    // holding 29 and 3 holding 0. Every round clears one optional, so the loop ends.
    for (;;) {
        int32_t required = -1;
        int32_t optional = -1;
        for (uint32_t n = 0; n < layout.buttonCount; ++n) {
            const bool isOptional = (layout.buttons[n].flags & 1) != 0;
            if (!isOptional && codes[n] == 0)
                required = static_cast<int32_t>(n);
            if (isOptional && n != just && codes[n] != 0)
                optional = static_cast<int32_t>(n);
        }
        if (required < 0 || optional < 0)
            return;
        codes[required] = codes[optional];
        codes[optional] = 0;
    }
}
