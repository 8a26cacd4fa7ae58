#pragma once

#include <cstdint>

// What a texture-animation event asks for, in the order a model file holds
// it: a sine wave and a stepwise scroll of a material's texture coordinates.
struct L3D_TEXANIM_PARAMS {
    std::uint8_t waveOn = 0;
    float waveAmplitudeU = 0;
    float waveAmplitudeV = 0;
    std::uint8_t waveScaledByHeight = 0; // the wave grows with the vertex's height
    float heightOriginU = 0;
    float heightOriginV = 0;
    std::uint32_t wavePeriodU = 0; // frames
    std::uint32_t wavePeriodV = 0;
    std::uint8_t scrollOn = 0;
    float scrollStepU = 0;
    float scrollStepV = 0;
    float scrollLimitU = 0;
    float scrollLimitV = 0;
};
