// The shader constants of each pass, by shader type.
#include "render/renderer/l3d_renderer.h"
#include "render/renderer/l3d_renderer_constants.h"
#include "render/renderer/l3d_renderer_pass.h"

namespace {

// The directions a pass's constants carry, in the space its transform takes
// vertices from.
struct PassDirections {
    // Skinned passes receive the renderer's lightDirection as it is; rigid passes receive it
    // carried into the part's space.
    LVec3 light;
    // The option's fur vector; zero for kinds that have none.
    LVec3 fur;
    // Zero in skinned passes whose registers have no eye register, since the direction is then
    // never computed.
    LVec3 eye;
};

using PassValuesSetter = void (*)(L3DConstantBlock& block, const L3D_SHADER_REGISTERS& registers,
                                  const L3D_RENDERER_PASS& pass, const PassDirections& directions);

void SetLitColors(L3DConstantBlock& block, const L3D_SHADER_REGISTERS& registers, const L3D_RENDERER_PASS& pass)
{
    block.Set(registers.colorA, pass.colorA);
    block.Set(registers.colorB, pass.colorB);
}

void SetNormalValues(L3DConstantBlock& block, const L3D_SHADER_REGISTERS& registers, const L3D_RENDERER_PASS& pass,
                     const PassDirections& directions)
{
    // The w of the light register is 0, because "normal" has no specular.
    block.Set(registers.light, directions.light, 0.0f);
    SetLitColors(block, registers, pass);
}

void SetHighlightValues(L3DConstantBlock& block, const L3D_SHADER_REGISTERS& registers,
                        const L3D_RENDERER_PASS& pass, const PassDirections& directions)
{
    // The specular value travels in the w of the light register.
    block.Set(registers.light, directions.light, pass.specular);
    SetLitColors(block, registers, pass);
    // A constant 0.5 goes in the eye register's w.
    block.Set(registers.eye, directions.eye, 0.5f);
}

void SetFurlightValues(L3DConstantBlock& block, const L3D_SHADER_REGISTERS& registers, const L3D_RENDERER_PASS& pass,
                       const PassDirections& directions)
{
    block.Set(registers.light, directions.light, pass.specular);
    SetLitColors(block, registers, pass);
    // The fur register's w is a constant 0.5.
    block.Set(registers.fur, l3dHalf(directions.fur), 0.5f);
}

void SetTexlightValues(L3DConstantBlock& block, const L3D_SHADER_REGISTERS& registers, const L3D_RENDERER_PASS& pass,
                       const PassDirections& directions)
{
    // Texlight sends no light register, only the ramp register built from the light direction.
    block.Set(registers.ramp, l3dHalf(directions.light), 0.5f);
    block.Set(registers.firstValue, {pass.first});
}

void SetTexhighlightValues(L3DConstantBlock& block, const L3D_SHADER_REGISTERS& registers,
                           const L3D_RENDERER_PASS& pass, const PassDirections& directions)
{
    // Value1 sits in the light register's w, where highlight puts its specular, and value2 in the
    // eye register's w.
    block.Set(registers.light, directions.light, pass.first);
    block.Set(registers.ramp, l3dHalf(directions.light), 0.5f);
    block.Set(registers.eye, directions.eye, pass.second);
}

void SetTexfurlightValues(L3DConstantBlock& block, const L3D_SHADER_REGISTERS& registers,
                          const L3D_RENDERER_PASS& pass, const PassDirections& directions)
{
    block.Set(registers.ramp, l3dHalf(directions.light), 0.5f);
    block.Set(registers.fur, l3dHalf(directions.fur), 0.5f);
    // Texfurlight packs both of its values into a single register.
    block.Set(registers.floats, {pass.first, pass.second});
}

// By the pass's shader type, one of the six the options choose.
constexpr PassValuesSetter kPassValuesSetters[] = {
    SetNormalValues,   SetHighlightValues,    SetFurlightValues,
    SetTexlightValues, SetTexhighlightValues, SetTexfurlightValues,
};

} // namespace

void L3DRenderer::_SetSkinnedPassConstants(L3DRendererPart& part, const L3D_RENDERER_MATGROUP& group,
                                           const L3D_RENDERER_PASS& pass)
{
    // pass.type indexes both baseRegisters and the setter table, so it must be one of the six
    // types l3dRendererPassOf returns.
    const std::int32_t base = baseRegisters[pass.type];
    _CheckPaletteRoom(part, group, base);
    const L3D_SHADER_REGISTERS& registers = l3dShaderRegisters(pass.type, group.weights);
    // The eye only where the type reads it: it costs an inverse per camera.
    const LVec3 eye = registers.eye.count != 0 ? _EyeDirection() : LVec3{};
    L3DConstantBlock block;
    _SetSkinnedHeader(block, registers);
    // The directions go in unchanged: the light direction as the renderer holds it and the fur
    // from the pass.
    kPassValuesSetters[pass.type](block, registers, pass, PassDirections{lightDirection, pass.fur, eye});
    _SendSkinnedConstants(block, registers, group, base);
}

void L3DRenderer::_SetRigidPassConstants(L3DRendererPart& part, const L3D_RENDERER_PASS& pass)
{
    std::uint32_t matrixCount = 0;
    // Only entry 0, the part's world matrix, is read; the part promises at least one entry.
    const LMat* matrices = part._GetMatrices(matrixCount);
    // The part's matrix is folded into the transform and the vectors are
    // carried into the part's own space.
    const L3D_OBJECT_SPACE space = l3dObjectSpace(matrices[0], viewProj, lightDirection, pass.fur);
    // Rigid passes always use the register layout of zero weights.
    const L3D_SHADER_REGISTERS& registers = l3dShaderRegisters(pass.type, 0);
    L3DConstantBlock block;
    kPassValuesSetters[pass.type](block, registers, pass, PassDirections{space.light, space.fur, space.eye});
    // Fog is written here together with the transform, because rigid passes have no header.
    _SendRigidConstants(block, registers, space.transform);
}

void L3DRenderer::_SetSkinnedHeader(L3DConstantBlock& block, const L3D_SHADER_REGISTERS& registers) const
{
    // The header holds the constant one, the fog scale and offset, and the bone scale; only
    // skinned passes write it.
    block.Set(registers.one, {1.0f});
    block.Set(registers.fog, {fogScale, fogOffset});
    block.Set(registers.boneScale, {L3D_SHADER_BONE_SCALE});
}

void L3DRenderer::_SendSkinnedConstants(L3DConstantBlock& block, const L3D_SHADER_REGISTERS& registers,
                                        const L3D_RENDERER_MATGROUP& group, std::int32_t base)
{
    // The transposed view-projection fills four rows; the bones are not in this block and are set
    // after it is sent.
    block.SetRows(registers.transform, viewProjTransposed, 4);
    // The block is sent from register 0, covering as many registers as the layout counts.
    block.Send(*device, 0, static_cast<std::uint32_t>(l3dShaderRegisterCount(registers)));
    // The bone constants go out only after the block, starting at the type's base register.
    _SetBoneConstants(group, base);
}

void L3DRenderer::_SendRigidConstants(L3DConstantBlock& block, const L3D_SHADER_REGISTERS& registers,
                                      const LMat& transform)
{
    block.Set(registers.fog, {fogScale, fogOffset});
    block.SetRows(registers.transform, transform, 4);
    block.Send(*device, 0, static_cast<std::uint32_t>(l3dShaderRegisterCount(registers)));
}
