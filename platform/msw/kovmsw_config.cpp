/*
 * Fills the launcher's result without showing anything: fixed windowed 640 x 480 video, and
 * keyboard keys from the first input type's defaults, low byte only.
 */
#include "platform/msw/kovmsw_config.h"

#include <algorithm>

int32_t kovMswConfigRun(const KOVRA_MSW_CONFIG_DESC* desc, int32_t)
{
    if (!desc || !desc->video || !desc->input)
        return -1;
    *desc->video = KOVRA_MSW_VIDEO_SETTING{KOV_MSW_VIDEO_VALID | KOV_MSW_VIDEO_COMPRESS, 0, KOV_MSW_VIDEO_WINDOW, 640,
        480, 1};
    KOVRA_MSW_INPUT_SETTING& input = *desc->input;
    input = KOVRA_MSW_INPUT_SETTING{};
    if (desc->inputTypeCount > 0 && desc->inputTypes) {
        const KOVRA_MSW_INPUT_TYPE& type = desc->inputTypes[0];
        // The clamp keeps a type with more buttons from writing past keyboardKeys.
        const uint32_t count = std::min(type.buttonCount, KOV_MSW_INPUT_COUNT);
        for (uint32_t i = 0; i < count; ++i)
            input.keyboardKeys[i] = type.buttons[i].defaultKey & 0xFF;
    }
    return 0;
}
