/*
 * Chooses and applies the one pass a material group is drawn with. _SetShaderPass takes the
 * group's option (its material's, or the renderer's default), turns it through l3dRendererPassOf
 * into a shader type fitted to the device's texture units plus the colours and values the
 * constants need, and then has _SetPassStates reset the device and set fog, blending, vertex
 * shader and textures. Last, the skinned or rigid constants are sent, chosen by whether the group
 * has blend weights. Only pass 0 exists: any other pass number returns false.
 */
#include "render/renderer/l3d_renderer_pass.h"

#include "base/lerr/lerr.h"
#include "render/device/l3ddevice.h"
#include "render/device/l3dtexture.h"
#include "render/renderer/l3d_renderer.h"

namespace {

// Both lit colours of the ramp kinds, which have no colours of their own; when RampType falls back
// to "normal" with one unit, the group is drawn in this white.
const float kPassWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Source and destination factors of blend modes 1 to 6.
constexpr std::uint32_t kPassBlendFactors[6][2] = {
    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},     {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
    {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA},          {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
    {D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCALPHA}, {D3DBLEND_DESTCOLOR, D3DBLEND_ONE},
};

// Only the type and colours are set; specular, fur, first and second start at zero, and that zero
// is what kinds without those values leave in the constants.
L3D_RENDERER_PASS LitPass(std::uint32_t type, const float* colorA, const float* colorB)
{
    return L3D_RENDERER_PASS{type, colorA, colorB, 0.0f, LVec3{}, 0.0f, 0.0f};
}

// A lit kind needs the second texture unit for its shade; without it the
// group is drawn as "normal" with the option's colours.
std::uint32_t LitType(std::uint32_t wanted, std::uint32_t units)
{
    // Example: a highlight option on a one-unit device gets L3D_SHADER_NORMAL; its specular is
    // still copied into the pass, but the normal setter does not read it.
    return units >= 2 ? wanted : L3D_SHADER_NORMAL;
}

// A ramp kind needs a unit per texture: with two units only the ramp of
// "texlight" is drawn, with one only the diffuse colour, in white.
std::uint32_t RampType(std::uint32_t wanted, std::uint32_t units)
{
    // Example: texhighlight with two units becomes TEXLIGHT, so only the ramp (material texture 1)
    // is bound and value1 is sent; value2 stays in the pass, unread. With one unit it becomes
    // NORMAL, with kPassWhite as both colours.
    return units >= 3 ? wanted : units == 2 ? L3D_SHADER_TEXLIGHT : L3D_SHADER_NORMAL;
}

LVec3 FurOf(const float (&fur)[3])
{
    return LVec3{fur[0], fur[1], fur[2]};
}

// A null texture binds no texture to the stage.
IDirect3DBaseTexture9* D3DTextureOf(const L3DTexture* texture)
{
    return texture ? texture->texture : nullptr;
}

// Index 1 is the material's ramp and index 2 its highlight or fur shade; with no material the
// stage gets no texture.
IDirect3DBaseTexture9* MaterialTexture(const L3D_ANIMINST_MAT* material, std::uint32_t index)
{
    return material ? D3DTextureOf(material->textures[index].Get()) : nullptr;
}

// Blend modes 1 to 6 draw over what is there without writing depth.
void SetPassBlendStates(L3DDevice& device, std::uint32_t blendMode)
{
    // Mode 0, or any mode above 6, leaves blending and depth writes as ResetState left them.
    if (blendMode < 1 || blendMode > 6)
        return;
    device.SetStateRender(D3DRS_ZWRITEENABLE, 0);
    device.SetStateRender(D3DRS_ALPHABLENDENABLE, 1);
    // Example: mode 2 reads row 1, giving SRCALPHA and ONE, an additive blend.
    device.SetStateRender(D3DRS_SRCBLEND, kPassBlendFactors[blendMode - 1][0]);
    device.SetStateRender(D3DRS_DESTBLEND, kPassBlendFactors[blendMode - 1][1]);
}

// Texture 0, the group's, with its addressing.
void BindGroupTexture(L3DDevice& device, const L3D_RENDERER_MATGROUP& group)
{
    device.SetStateTexture(0, D3DTextureOf(group.texture));
    // Without the flag, unit 0 keeps the addressing that ResetState set.
    if (group.flags & L3D_MATGROUP_WRAP) {
        device.SetStateSampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device.SetStateSampler(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    }
}

// The highlight or fur shade in stage 1, added to the lit colour.
void BindShadeTexture(L3DDevice& device, const L3D_RENDERER_MATGROUP& group)
{
    device.SetStateTexture(1, D3DTextureOf(group.texture2));
    device.SetStateTexStage(1, D3DTSS_COLOROP, D3DTOP_ADD);
    // The alpha is modulated by the shade texture's alpha, never added.
    device.SetStateTexStage(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

// The material's ramp in stage 1, scaling the colour.
void BindRampTexture(L3DDevice& device, const L3D_ANIMINST_MAT* material)
{
    device.SetStateTexture(1, MaterialTexture(material, 1));
    device.SetStateTexStage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device.SetStateTexStage(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

// The material's ramp in stage 1 and its highlight or fur shade in stage 2.
void BindRampAndShadeTextures(L3DDevice& device, const L3D_ANIMINST_MAT* material)
{
    device.SetStateTexture(1, MaterialTexture(material, 1));
    device.SetStateTexture(2, MaterialTexture(material, 2));
    device.SetStateTexStage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device.SetStateTexStage(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device.SetStateTexStage(2, D3DTSS_COLOROP, D3DTOP_ADD);
    device.SetStateTexStage(2, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

// The textures past the group's that the shader type reads.
void BindPassTextures(L3DDevice& device, std::uint32_t type, const L3D_RENDERER_MATGROUP& group)
{
    // The type is the one after fallback, so a highlight option on a one-unit device binds nothing
    // past unit 0; "normal" never binds more than unit 0.
    switch (type) {
    case L3D_SHADER_HIGHLIGHT:
    case L3D_SHADER_FURLIGHT:
        BindShadeTexture(device, group);
        break;
    case L3D_SHADER_TEXLIGHT:
        BindRampTexture(device, group.material);
        break;
    case L3D_SHADER_TEXHIGHLIGHT:
    case L3D_SHADER_TEXFURLIGHT:
        BindRampAndShadeTextures(device, group.material);
        break;
    default:
        break;
    }
}

} // namespace

// Each case reads the subclass's fields through static_cast on kind alone, so an option's kind
// must match the class it was made as.
L3D_RENDERER_PASS l3dRendererPassOf(const L3D_RENDERER_SHADEROPT& option, std::uint32_t textureUnits)
{
    switch (option.kind) {
    case L3D_RENDERER_SHADEROPT_NORMAL::kKind: {
        const auto& normal = static_cast<const L3D_RENDERER_SHADEROPT_NORMAL&>(option);
        return LitPass(L3D_SHADER_NORMAL, normal.colorA, normal.colorB);
    }
    case L3D_RENDERER_SHADEROPT_HIGHLIGHT::kKind: {
        const auto& highlight = static_cast<const L3D_RENDERER_SHADEROPT_HIGHLIGHT&>(option);
        L3D_RENDERER_PASS pass =
            LitPass(LitType(L3D_SHADER_HIGHLIGHT, textureUnits), highlight.colorA, highlight.colorB);
        // The specular value is copied even when LitType has fallen back to "normal".
        pass.specular = highlight.specular;
        return pass;
    }
    case L3D_RENDERER_SHADEROPT_FURLIGHT::kKind: {
        const auto& furlight = static_cast<const L3D_RENDERER_SHADEROPT_FURLIGHT&>(option);
        L3D_RENDERER_PASS pass = LitPass(LitType(L3D_SHADER_FURLIGHT, textureUnits), furlight.colorA, furlight.colorB);
        pass.specular = furlight.specular;
        pass.fur = FurOf(furlight.fur);
        return pass;
    }
    case L3D_RENDERER_SHADEROPT_TEXLIGHT::kKind: {
        const auto& texlight = static_cast<const L3D_RENDERER_SHADEROPT_TEXLIGHT&>(option);
        // Only value1 is carried; the ramp texture itself is bound by BindRampTexture from the
        // material.
        L3D_RENDERER_PASS pass = LitPass(RampType(L3D_SHADER_TEXLIGHT, textureUnits), kPassWhite, kPassWhite);
        pass.first = texlight.value1;
        return pass;
    }
    case L3D_RENDERER_SHADEROPT_TEXHIGHLIGHT::kKind: {
        const auto& texhighlight = static_cast<const L3D_RENDERER_SHADEROPT_TEXHIGHLIGHT&>(option);
        L3D_RENDERER_PASS pass = LitPass(RampType(L3D_SHADER_TEXHIGHLIGHT, textureUnits), kPassWhite, kPassWhite);
        pass.first = texhighlight.value1;
        pass.second = texhighlight.value2;
        return pass;
    }
    case L3D_RENDERER_SHADEROPT_TEXFURLIGHT::kKind: {
        const auto& texfurlight = static_cast<const L3D_RENDERER_SHADEROPT_TEXFURLIGHT&>(option);
        // value2 and the fur are copied whatever RampType chose; a simpler type's setter does not
        // read them.
        L3D_RENDERER_PASS pass = LitPass(RampType(L3D_SHADER_TEXFURLIGHT, textureUnits), kPassWhite, kPassWhite);
        pass.first = texfurlight.value1;
        pass.second = texfurlight.value2;
        pass.fur = FurOf(texfurlight.fur);
        return pass;
    }
    default:
        lErrFatal("[L3DRenderer::_SetShaderPass] サポートしていない形式");
    }
}

const L3D_RENDERER_SHADEROPT& L3DRenderer::_OptionOf(const L3D_RENDERER_MATGROUP& group) const
{
    // A group without a material, or with a material that has no option, is drawn with the
    // renderer's default option.
    if (group.material && group.material->option)
        return *group.material->option;
    return defaultShaderOpt;
}

void L3DRenderer::_SetPassStates(const L3D_RENDERER_SHADEROPT& option, std::uint32_t type,
                                 const L3D_RENDERER_MATGROUP& group, std::uint32_t flag)
{
    // The reset comes first so that the previous group's blending, wrap addressing and stage
    // operations do not carry over; each later call sets only what this pass needs.
    device->ResetState();
    _SetFogStates();
    SetPassBlendStates(*device, option.flag);
    _SelectVShader(type, group.weights);
    // Bit 0 of flag skips binding the group's texture and its wrap addressing, leaving unit 0 as
    // it stands after the reset.
    if (!(flag & 1))
        BindGroupTexture(*device, group);
    BindPassTextures(*device, type, group);
}

bool L3DRenderer::_SetShaderPass(std::uint32_t pass, L3DRendererPart& part, const L3D_RENDERER_MATGROUP& group,
                                 std::uint32_t flag)
{
    // There is a single pass; any later pass number ends the caller's loop.
    if (pass != 0)
        return false;
    const L3D_RENDERER_SHADEROPT& option = _OptionOf(group);
    // The device's count of simultaneous textures decides how far the option's kind falls back.
    const L3D_RENDERER_PASS chosen = l3dRendererPassOf(option, device->caps.MaxSimultaneousTextures);
    _SetPassStates(option, chosen.type, group, flag);

    // Groups with blend weights take the bone palette path; groups without them take the part's
    // own matrix 0.
    if (group.weights != 0)
        _SetSkinnedPassConstants(part, group, chosen);
    else
        _SetRigidPassConstants(part, chosen);
    return true;
}
