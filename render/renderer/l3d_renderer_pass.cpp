#include "render/renderer/l3d_renderer.h"

#include "base/lerr/lerr.h"
#include "render/device/l3ddevice.h"
#include "render/device/l3dtexture.h"
#include "render/renderer/l3d_renderer_constants.h"

#include <algorithm>

namespace {

const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Source and destination factors of blend modes 1 to 6.
constexpr std::uint32_t kBlendFactors[6][2] = {
    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},     {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
    {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA},          {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
    {D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCALPHA}, {D3DBLEND_DESTCOLOR, D3DBLEND_ONE},
};

// What a pass draws with: the shader type, and the colours of a "normal"
// pass.
struct Pass {
    std::uint32_t type;
    const float* colorA;
    const float* colorB;
};

// The values of an option that the constants read, whatever its kind.
struct OptionValues {
    const float* colorA = kWhite;
    const float* colorB = kWhite;
    float specular = 0;
    LVec3 fur{};
    float first = 0;
    float second = 0;
};

OptionValues ValuesOf(const L3D_RENDERER_SHADEROPT& option)
{
    OptionValues values;
    switch (option.kind) {
    case L3D_RENDERER_SHADEROPT_NORMAL::kKind: {
        const auto& normal = static_cast<const L3D_RENDERER_SHADEROPT_NORMAL&>(option);
        values.colorA = normal.colorA;
        values.colorB = normal.colorB;
        break;
    }
    case L3D_RENDERER_SHADEROPT_HIGHLIGHT::kKind: {
        const auto& highlight = static_cast<const L3D_RENDERER_SHADEROPT_HIGHLIGHT&>(option);
        values.colorA = highlight.colorA;
        values.colorB = highlight.colorB;
        values.specular = highlight.specular;
        break;
    }
    case L3D_RENDERER_SHADEROPT_FURLIGHT::kKind: {
        const auto& furlight = static_cast<const L3D_RENDERER_SHADEROPT_FURLIGHT&>(option);
        values.colorA = furlight.colorA;
        values.colorB = furlight.colorB;
        values.specular = furlight.specular;
        values.fur = LVec3{furlight.fur[0], furlight.fur[1], furlight.fur[2]};
        break;
    }
    case L3D_RENDERER_SHADEROPT_TEXLIGHT::kKind:
        values.first = static_cast<const L3D_RENDERER_SHADEROPT_TEXLIGHT&>(option).value1;
        break;
    case L3D_RENDERER_SHADEROPT_TEXHIGHLIGHT::kKind: {
        const auto& tex = static_cast<const L3D_RENDERER_SHADEROPT_TEXHIGHLIGHT&>(option);
        values.first = tex.value1;
        values.second = tex.value2;
        break;
    }
    case L3D_RENDERER_SHADEROPT_TEXFURLIGHT::kKind: {
        const auto& tex = static_cast<const L3D_RENDERER_SHADEROPT_TEXFURLIGHT&>(option);
        values.first = tex.value1;
        values.second = tex.value2;
        values.fur = LVec3{tex.fur[0], tex.fur[1], tex.fur[2]};
        break;
    }
    default:
        break;
    }
    return values;
}

// The pass of an option's kind on a device with `units` texture units.
Pass PassOf(const L3D_RENDERER_SHADEROPT& option, const OptionValues& values, std::uint32_t units)
{
    const Pass normal{L3D_SHADER_NORMAL, values.colorA, values.colorB};
    const Pass white{L3D_SHADER_NORMAL, kWhite, kWhite};
    switch (option.kind) {
    case L3D_RENDERER_SHADEROPT_NORMAL::kKind:
        return normal;
    case L3D_RENDERER_SHADEROPT_HIGHLIGHT::kKind:
        return units >= 2 ? Pass{L3D_SHADER_HIGHLIGHT, values.colorA, values.colorB} : normal;
    case L3D_RENDERER_SHADEROPT_FURLIGHT::kKind:
        return units >= 2 ? Pass{L3D_SHADER_FURLIGHT, values.colorA, values.colorB} : normal;
    case L3D_RENDERER_SHADEROPT_TEXLIGHT::kKind:
        return units >= 2 ? Pass{L3D_SHADER_TEXLIGHT, kWhite, kWhite} : white;
    case L3D_RENDERER_SHADEROPT_TEXHIGHLIGHT::kKind:
        return units >= 3 ? Pass{L3D_SHADER_TEXHIGHLIGHT, kWhite, kWhite}
               : units == 2 ? Pass{L3D_SHADER_TEXLIGHT, kWhite, kWhite}
                            : white;
    case L3D_RENDERER_SHADEROPT_TEXFURLIGHT::kKind:
        return units >= 3 ? Pass{L3D_SHADER_TEXFURLIGHT, kWhite, kWhite}
               : units == 2 ? Pass{L3D_SHADER_TEXLIGHT, kWhite, kWhite}
                            : white;
    default:
        lErrFatal("[L3DRenderer::_SetShaderPass] サポートしていない形式");
    }
}

IDirect3DBaseTexture9* D3DTextureOf(const L3DTexture* texture)
{
    return texture ? texture->texture : nullptr;
}

} // namespace

const L3D_RENDERER_SHADEROPT& L3DRenderer::_OptionOf(const L3D_RENDERER_MATGROUP& group) const
{
    if (group.material && group.material->option)
        return *group.material->option;
    return defaultShaderOpt;
}

bool L3DRenderer::_SetShaderPass(std::uint32_t pass, L3DRendererPart& part, const L3D_RENDERER_MATGROUP& group,
                                 std::uint32_t flag)
{
    if (pass != 0)
        return false;
    const L3D_RENDERER_SHADEROPT& option = _OptionOf(group);
    const OptionValues values = ValuesOf(option);
    const std::uint32_t units = device->caps.MaxSimultaneousTextures;
    const Pass chosen = PassOf(option, values, units);

    device->ResetState();
    _SetFogStates();
    if (option.flag >= 1 && option.flag <= 6) {
        device->SetStateRender(D3DRS_ZWRITEENABLE, 0);
        device->SetStateRender(D3DRS_ALPHABLENDENABLE, 1);
        device->SetStateRender(D3DRS_SRCBLEND, kBlendFactors[option.flag - 1][0]);
        device->SetStateRender(D3DRS_DESTBLEND, kBlendFactors[option.flag - 1][1]);
    }
    _SelectVShader(chosen.type, group.weights);

    if (!(flag & 1)) {
        device->SetStateTexture(0, D3DTextureOf(group.texture));
        if (group.flags & L3D_MATGROUP_WRAP) {
            device->SetStateSampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
            device->SetStateSampler(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        }
    }
    const L3D_ANIMINST_MAT* material = group.material;
    const auto materialTexture = [material](std::uint32_t i) {
        return material ? D3DTextureOf(material->textures[i].Get()) : nullptr;
    };
    switch (chosen.type) {
    case L3D_SHADER_HIGHLIGHT:
    case L3D_SHADER_FURLIGHT:
        device->SetStateTexture(1, D3DTextureOf(group.texture2));
        device->SetStateTexStage(1, D3DTSS_COLOROP, D3DTOP_ADD);
        device->SetStateTexStage(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        break;
    case L3D_SHADER_TEXLIGHT:
        device->SetStateTexture(1, materialTexture(1));
        device->SetStateTexStage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetStateTexStage(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        break;
    case L3D_SHADER_TEXHIGHLIGHT:
    case L3D_SHADER_TEXFURLIGHT:
        device->SetStateTexture(1, materialTexture(1));
        device->SetStateTexture(2, materialTexture(2));
        device->SetStateTexStage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetStateTexStage(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetStateTexStage(2, D3DTSS_COLOROP, D3DTOP_ADD);
        device->SetStateTexStage(2, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        break;
    default:
        break;
    }

    std::uint32_t matrixCount = 0;
    const LMat* matrices = part._GetMatrices(matrixCount);
    L3DConstantBlock block;
    if (group.weights != 0) {
        const std::int32_t base = baseRegisters[chosen.type];
        _CheckPaletteRoom(part, group, base);
        const LVec3& light = lightDirection;
        block.Set(0, 1.0f, fogScale, fogOffset, L3D_SHADER_BONE_SCALE);
        switch (chosen.type) {
        case L3D_SHADER_NORMAL:
            block.Set(1, light, 0.0f);
            block.Set(2, chosen.colorA);
            block.Set(3, chosen.colorB);
            break;
        case L3D_SHADER_HIGHLIGHT:
            block.Set(1, light, values.specular);
            block.Set(2, chosen.colorA);
            block.Set(3, chosen.colorB);
            block.Set(4, _EyeDirection(), 0.5f);
            break;
        case L3D_SHADER_FURLIGHT:
            block.Set(1, light, values.specular);
            block.Set(2, chosen.colorA);
            block.Set(3, chosen.colorB);
            block.Set(4, l3dHalf(values.fur), 0.5f);
            break;
        case L3D_SHADER_TEXLIGHT:
            block.Set(1, l3dHalf(light), 0.5f);
            block.Set(2, values.first, 0.0f, 0.0f, 0.0f);
            break;
        case L3D_SHADER_TEXHIGHLIGHT:
            block.Set(1, light, values.first);
            block.Set(2, l3dHalf(light), 0.5f);
            block.Set(3, _EyeDirection(), values.second);
            break;
        default: // texfurlight
            block.Set(1, l3dHalf(light), 0.5f);
            block.Set(2, l3dHalf(values.fur), 0.5f);
            block.Set(3, values.first, values.second, 0.0f, 0.0f);
            break;
        }
        block.SetRows(static_cast<std::uint32_t>(base - 4), viewProjTransposed, 4);
        block.Send(*device, 0, static_cast<std::uint32_t>(base));
        _SetBoneConstants(group, base);
        return true;
    }

    // Without weights the part's matrix is folded into the transform and the
    // vectors are carried into the part's own space.
    const L3D_OBJECT_SPACE space = l3dObjectSpace(matrices[0], viewProj, lightDirection, values.fur);
    const LVec3& light = space.light;
    switch (chosen.type) {
    case L3D_SHADER_NORMAL:
        block.Set(0, light, 0.0f);
        block.Set(1, chosen.colorA);
        block.Set(2, chosen.colorB);
        block.Set(3, fogScale, fogOffset, 0.0f, 0.0f);
        block.SetRows(4, space.transform, 4);
        block.Send(*device, 0, 8);
        break;
    case L3D_SHADER_HIGHLIGHT:
    case L3D_SHADER_FURLIGHT:
        block.Set(0, light, values.specular);
        block.Set(1, chosen.colorA);
        block.Set(2, chosen.colorB);
        if (chosen.type == L3D_SHADER_HIGHLIGHT)
            block.Set(3, space.eye, 0.5f);
        else
            block.Set(3, l3dHalf(space.fur), 0.5f);
        block.Set(4, fogScale, fogOffset, 0.0f, 0.0f);
        block.SetRows(5, space.transform, 4);
        block.Send(*device, 0, 9);
        break;
    case L3D_SHADER_TEXLIGHT:
        block.Set(0, l3dHalf(light), 0.5f);
        block.Set(1, values.first, fogScale, fogOffset, 0.0f);
        block.SetRows(2, space.transform, 4);
        block.Send(*device, 0, 6);
        break;
    case L3D_SHADER_TEXHIGHLIGHT:
        block.Set(0, light, values.first);
        block.Set(1, l3dHalf(light), 0.5f);
        block.Set(2, space.eye, values.second);
        block.Set(3, fogScale, fogOffset, 0.0f, 0.0f);
        block.SetRows(4, space.transform, 4);
        block.Send(*device, 0, 8);
        break;
    default: // texfurlight
        block.Set(0, l3dHalf(light), 0.5f);
        block.Set(1, l3dHalf(space.fur), 0.5f);
        block.Set(2, values.first, values.second, fogScale, fogOffset);
        block.SetRows(3, space.transform, 4);
        block.Send(*device, 0, 7);
        break;
    }
    return true;
}
