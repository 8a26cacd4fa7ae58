#pragma once

#include <array>
#include <cstdint>

#include "platform/d3d/device_state.h"
#include "platform/d3d/gl/gl_shaders.h"

namespace d3d9 {

// The PixelStage uniform block of the fixed-function fragment shader, in its
// std140 layout: the texture stages, the texture factor, the fog colour and
// the alpha test.
struct PixelStageBlock {
    // Per stage: colour operation, first and second argument source, and the
    // texture-coordinate set the stage reads.
    int32_t colorStage[kGlStages][4];
    // Per stage: alpha operation, first and second argument source, and 1
    // when the stage samples its texture (0: it reads opaque black).
    int32_t alphaStage[kGlStages][4];
    float textureFactor[4];
    float fogColor[4];
    // Alpha comparison function (always when the test is off), reference
    // value 0..255, fog on, unused.
    int32_t tests[4];
};
static_assert(sizeof(PixelStageBlock) == 176);

// The block for the device's states; `bound[stage]` tells whether the stage
// has a texture.
PixelStageBlock makePixelStageBlock(const DeviceState& state, const std::array<bool, kGlStages>& bound);

// The stages that run: those before the first whose colour operation is
// disabled or whose first colour argument is a texture it does not have.
// That stage ends the chain as Direct3D's reference rasteriser ends it, so an
// untextured draw shows its diffuse colour; other reads of a missing texture
// give opaque black.
unsigned stagesInUse(const DeviceState& state, const std::array<bool, kGlStages>& bound);

}  // namespace d3d9
