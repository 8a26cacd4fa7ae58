#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string_view>

#include "platform/d3d/device_state.h"
#include "platform/d3d/gl/gl_shaders.h"

namespace d3d9 {

// The PixelStage uniform block of the fragment shaders, in its std140
// layout: the values of the pixel stage that its generated shaders read at
// run time (gl_pixel_stage_source.h), and the alpha test and fog that follow
// a pixel shader.
struct PixelStageBlock {
    float textureFactor[4];
    float fogColor[4];
    // Alpha comparison function (always when the test is off), reference
    // value 0..255, fog on, unused.
    int32_t tests[4];
    friend bool operator==(const PixelStageBlock&, const PixelStageBlock&) = default;
};
static_assert(sizeof(PixelStageBlock) == 48);

PixelStageBlock makePixelStageBlock(const DeviceState& state);

// A texture-stage operation the pixel stage has: the GLSL of its result, in
// which $1 and $2 stand for its first and second argument (the table is
// checked at compile time to hold no other `$`). The arguments it reads are
// the ones its GLSL names. A colour operation takes the .rgb of the
// result, an alpha operation its .a.
struct StageOperation {
    uint8_t op;
    std::string_view glsl;
    bool readsFirst;
    bool readsSecond;
};

// The row of an operation, or null for one the pixel stage lacks.
const StageOperation* findStageOperation(uint32_t op);

// The row a stage runs for an operation: its own, or for one the pixel stage
// lacks, the row of D3DTOP_DISABLE, which keeps the current value.
const StageOperation& stageOperation(uint32_t op);

// Logs each colour and alpha operation of the stages that run that the pixel
// stage lacks, the first time `reported` (the values logged so far) meets it.
void reportLackedOperations(const DeviceState& state, unsigned stageCount, std::set<uint32_t>& reported);

// The stages that run: those before the first whose colour operation is
// disabled or whose first colour argument is a texture it does not have.
// That stage ends the chain as Direct3D's reference rasteriser ends it, so an
// untextured draw shows its diffuse colour; other reads of a missing texture
// give opaque black.
unsigned stagesInUse(const DeviceState& state, const std::array<bool, kGlStages>& bound);

// What the fragment shader of the fixed-function pixel stage is generated
// from: the operations and arguments of the stages that run, the alpha
// comparison and whether fog is on. Everything else (texture factor, fog
// colour, alpha reference) stays in the PixelStage block, so that changing
// it needs no other program. Values are normalised, so that states that
// draw the same pixels give the same key: stages past the ones that run are
// zero, an operation that keeps the current colour is kKeepCurrent, an
// argument its operation does not read is 0, a source outside diffuse,
// current, texture and texture factor is kZeroSource.
struct PixelStageKey {
    static constexpr uint8_t kKeepCurrent = D3DTOP_DISABLE;
    static constexpr uint8_t kZeroSource = 0x0F;

    struct Stage {
        uint8_t colorOp, colorArg1, colorArg2;
        uint8_t alphaOp, alphaArg1, alphaArg2;
        // The texture-coordinate set the stage reads.
        uint8_t coordinateSet;
        // 1 when an argument reads the texture and the stage has one; an
        // argument that reads a missing texture gets opaque black.
        uint8_t samples;
        friend bool operator==(const Stage&, const Stage&) = default;
    };

    std::array<Stage, kGlStages> stages{};
    uint8_t stageCount = 0;
    // D3DCMP_NEVER .. D3DCMP_GREATEREQUAL, or D3DCMP_ALWAYS when nothing is
    // tested.
    uint8_t alphaFunc = D3DCMP_ALWAYS;
    uint8_t fog = 0;
    uint8_t unused = 0;

    friend bool operator==(const PixelStageKey&, const PixelStageKey&) = default;
};
static_assert(sizeof(PixelStageKey) == 8 * kGlStages + 4);

struct PixelStageKeyHash {
    size_t operator()(const PixelStageKey& key) const;
};

PixelStageKey pixelStageKey(const DeviceState& state, const std::array<bool, kGlStages>& bound);

}  // namespace d3d9
