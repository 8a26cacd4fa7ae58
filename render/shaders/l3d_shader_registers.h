#pragma once

#include "render/shaders/l3d_shader_layout.h"

#include <array>
#include <cstdint>

// Where each shader type reads its values: the one statement of the
// constant-register layouts. The renderer fills the registers through these
// slots; the tool that builds the shader container writes them as the GLSL
// defines "#define <NAME> c[<register>].<components>" (and "#define
// TRANSFORM <register>"), which the shared source takes in place of its line
// #include "l3d_shader_registers".

// Components `first` .. first + count - 1 of register `reg`; a count of 0
// is a value the layout does not have.
struct L3D_SHADER_SLOT {
    std::uint8_t reg = 0;
    std::uint8_t first = 0;
    std::uint8_t count = 0;
};

// The values of one layout, each under the name the GLSL reads it by.
struct L3D_SHADER_REGISTERS {
    L3D_SHADER_SLOT one = {};         // ONE: 1
    L3D_SHADER_SLOT fog = {};         // FOG: (fog scale, fog offset)
    L3D_SHADER_SLOT boneScale = {};   // BONE_SCALE: L3D_SHADER_BONE_SCALE
    L3D_SHADER_SLOT light = {};       // LIGHT: the light direction and a float of the type
    L3D_SHADER_SLOT colorA = {};      // COLOR_A: the colour the light scales
    L3D_SHADER_SLOT colorB = {};      // COLOR_B: the ambient colour
    L3D_SHADER_SLOT eye = {};         // EYE: the eye direction and a float of the type
    L3D_SHADER_SLOT fur = {};         // FUR: half the fur vector and 0.5
    L3D_SHADER_SLOT ramp = {};        // RAMP: half the light direction and 0.5
    L3D_SHADER_SLOT firstValue = {};  // FIRST: the option's first float
    L3D_SHADER_SLOT floats = {};      // FLOATS: the option's first and second floats
    L3D_SHADER_SLOT width = {};       // WIDTH: the outline width across and up
    L3D_SHADER_SLOT color = {};       // COLOR: one colour for every vertex
    // TRANSFORM: the first of the four rows of the transposed transform to
    // clip space; the layout ends after them.
    std::uint8_t transform = 0;
};

// The GLSL name of each slot, in the order the defines are written.
struct L3D_SHADER_SLOT_NAME {
    const char* name;
    L3D_SHADER_SLOT L3D_SHADER_REGISTERS::*slot;
};

inline constexpr L3D_SHADER_SLOT_NAME l3dShaderSlotNames[] = {
    {"ONE", &L3D_SHADER_REGISTERS::one},
    {"FOG", &L3D_SHADER_REGISTERS::fog},
    {"BONE_SCALE", &L3D_SHADER_REGISTERS::boneScale},
    {"LIGHT", &L3D_SHADER_REGISTERS::light},
    {"COLOR_A", &L3D_SHADER_REGISTERS::colorA},
    {"COLOR_B", &L3D_SHADER_REGISTERS::colorB},
    {"EYE", &L3D_SHADER_REGISTERS::eye},
    {"FUR", &L3D_SHADER_REGISTERS::fur},
    {"RAMP", &L3D_SHADER_REGISTERS::ramp},
    {"FIRST", &L3D_SHADER_REGISTERS::firstValue},
    {"FLOATS", &L3D_SHADER_REGISTERS::floats},
    {"WIDTH", &L3D_SHADER_REGISTERS::width},
    {"COLOR", &L3D_SHADER_REGISTERS::color},
};

namespace l3d_shader_slots {

// A whole register, and `count` components of one from `first` on.
constexpr L3D_SHADER_SLOT Whole(std::uint8_t reg)
{
    return {reg, 0, 4};
}

constexpr L3D_SHADER_SLOT Components(std::uint8_t reg, std::uint8_t first, std::uint8_t count)
{
    return {reg, first, count};
}

// Without weights the part's matrix is folded into the transform.
inline constexpr L3D_SHADER_REGISTERS kRigid[L3D_SHADER_TYPE_COUNT] = {
    // normal
    {.fog = Components(3, 0, 2), .light = Whole(0), .colorA = Whole(1), .colorB = Whole(2), .transform = 4},
    // highlight
    {.fog = Components(4, 0, 2), .light = Whole(0), .colorA = Whole(1), .colorB = Whole(2), .eye = Whole(3),
     .transform = 5},
    // furlight
    {.fog = Components(4, 0, 2), .light = Whole(0), .colorA = Whole(1), .colorB = Whole(2), .fur = Whole(3),
     .transform = 5},
    // texlight
    {.fog = Components(1, 1, 2), .ramp = Whole(0), .firstValue = Components(1, 0, 1), .transform = 2},
    // texhighlight
    {.fog = Components(3, 0, 2), .light = Whole(0), .eye = Whole(2), .ramp = Whole(1), .transform = 4},
    // texfurlight
    {.fog = Components(2, 2, 2), .fur = Whole(1), .ramp = Whole(0), .floats = Components(2, 0, 2), .transform = 3},
    // edge
    {.fog = Components(2, 0, 2), .width = Components(0, 0, 2), .color = Whole(1), .transform = 3},
    // line
    {.fog = Components(0, 0, 2), .transform = 1},
    // linecolor
    {.fog = Components(0, 0, 2), .color = Whole(1), .transform = 2},
    // nolight
    {.fog = Components(0, 0, 2), .transform = 1},
};

// With weights every type starts with c0 = (1, fog scale, fog offset, bone
// scale); the transform is the view-projection, the part's matrix and the
// palette bones follow it.
constexpr L3D_SHADER_REGISTERS Skinned(L3D_SHADER_REGISTERS registers)
{
    registers.one = Components(0, 0, 1);
    registers.fog = Components(0, 1, 2);
    registers.boneScale = Components(0, 3, 1);
    return registers;
}

inline constexpr L3D_SHADER_REGISTERS kSkinned[L3D_SHADER_TYPE_COUNT] = {
    // normal
    Skinned({.light = Whole(1), .colorA = Whole(2), .colorB = Whole(3), .transform = 4}),
    // highlight
    Skinned({.light = Whole(1), .colorA = Whole(2), .colorB = Whole(3), .eye = Whole(4), .transform = 5}),
    // furlight
    Skinned({.light = Whole(1), .colorA = Whole(2), .colorB = Whole(3), .fur = Whole(4), .transform = 5}),
    // texlight
    Skinned({.ramp = Whole(1), .firstValue = Components(2, 0, 1), .transform = 3}),
    // texhighlight
    Skinned({.light = Whole(1), .eye = Whole(3), .ramp = Whole(2), .transform = 4}),
    // texfurlight
    Skinned({.fur = Whole(2), .ramp = Whole(1), .floats = Components(3, 0, 2), .transform = 4}),
    // edge
    Skinned({.width = Components(1, 0, 2), .color = Whole(2), .transform = 3}),
    // line
    Skinned({.transform = 1}),
    // linecolor
    Skinned({.color = Whole(1), .transform = 2}),
    // nolight
    Skinned({.transform = 1}),
};

} // namespace l3d_shader_slots

// The layout of a type drawn with `weights` blend weights.
constexpr const L3D_SHADER_REGISTERS& l3dShaderRegisters(std::uint32_t type, std::uint32_t weights)
{
    return weights == 0 ? l3d_shader_slots::kRigid[type] : l3d_shader_slots::kSkinned[type];
}

// The registers of a layout: its values and the four rows of its transform.
constexpr std::int32_t l3dShaderRegisterCount(const L3D_SHADER_REGISTERS& registers)
{
    return registers.transform + 4;
}

// The registers a type reads without bones (c0, its vectors and the
// view-projection): the part's matrix and the palette bones start here.
inline constexpr std::array<std::int32_t, L3D_SHADER_TYPE_COUNT> l3dShaderBaseRegisters = [] {
    std::array<std::int32_t, L3D_SHADER_TYPE_COUNT> bases{};
    for (std::uint32_t type = 0; type < L3D_SHADER_TYPE_COUNT; ++type)
        bases[type] = l3dShaderRegisterCount(l3d_shader_slots::kSkinned[type]);
    return bases;
}();

// Every slot lies within one register below the layout's transform and
// shares no component with another, and every layout fits in `registers`
// registers (at most 16).
constexpr bool l3dShaderLayoutsFit(std::uint32_t registers)
{
    for (std::uint32_t type = 0; type < L3D_SHADER_TYPE_COUNT; ++type) {
        for (const L3D_SHADER_REGISTERS& layout : {l3d_shader_slots::kRigid[type], l3d_shader_slots::kSkinned[type]}) {
            if (static_cast<std::uint32_t>(l3dShaderRegisterCount(layout)) > registers)
                return false;
            std::uint64_t taken = 0;
            for (const L3D_SHADER_SLOT_NAME& named : l3dShaderSlotNames) {
                const L3D_SHADER_SLOT& slot = layout.*named.slot;
                if (slot.count == 0)
                    continue;
                if (slot.first + slot.count > 4 || slot.reg >= layout.transform)
                    return false;
                const std::uint64_t components = ((std::uint64_t{1} << slot.count) - 1) << (slot.reg * 4 + slot.first);
                if (taken & components)
                    return false;
                taken |= components;
            }
        }
    }
    return true;
}
