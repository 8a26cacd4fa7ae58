// An animation's materials: the shader options that match each one and their textures.
#include "render/renderer/l3d_renderer_part.h"

#include "base/dbtl/dstring.h"
#include "base/lerr/lerr.h"
#include "render/device/l3dtexture.h"
#include "render/renderer/l3d_copy_name.h"
#include "render/renderer/l3d_renderer.h"

namespace {

// An empty filter matches every name.
bool FilterMatches(const L3D_NAMEREF& filter, const char* name)
{
    char copied[L3D_NAME_SIZE];
    l3dCopyName(copied, filter);
    // The filter is unquoted before comparing, and case is ignored. A null name compares as empty,
    // which only the empty filter matches, and that filter has already returned true.
    return copied[0] == '\0' || dbtl::DString::CompareNoCase(copied, name ? name : "") == 0;
}

void Load(dbtl::rcptr<L3DTexture>& out, const L3D_OBJINST_LOADCONTEXT& context, const char* name,
          std::uint32_t mipmap)
{
    // Cleared first, so with no callback, or a callback that sets nothing, the slot ends empty
    // rather than keeping an older texture.
    out.Release();
    if (context.textureCallback)
        context.textureCallback(out, context, name, mipmap);
}

void LoadNamed(dbtl::rcptr<L3DTexture>& out, const L3D_OBJINST_LOADCONTEXT& context, const L3D_NAMEREF& name)
{
    char copied[L3D_NAME_SIZE];
    // Names in options are L3D_NAMEREFs into loaded data, so they are copied into a terminated,
    // unquoted buffer; these loads pass mipmap 0, where the material's own texture passes 1.
    l3dCopyName(copied, name);
    Load(out, context, copied, 0);
}

} // namespace

bool L3D_ANIMINST_MAT::Create(dbtl::DList<L3D_RENDERER_SHADEROPT>& options, const L3D_OBJINST_LOADCONTEXT& context,
                              const char* textureName, const char* partName, const char* materialName)
{
    // The first option in list order whose part and material filters both match wins, so an
    // earlier, broader option hides later ones. With no match this returns false and leaves option
    // and textures as they were.
    for (auto position = options.GetHeadPosition(); position != options.GetEndPosition();
         position = options.GetNextPosition(position)) {
        const dbtl::rcptr<L3D_RENDERER_SHADEROPT> candidate = options.GetAt(position);
        if (!FilterMatches(candidate->partFilter, partName) || !FilterMatches(candidate->materialFilter, materialName))
            continue;
        // An unknown kind is fatal before anything is assigned, so option and textures are never
        // left half set.
        if (candidate->kind > L3D_RENDERER_SHADEROPT_TEXFURLIGHT::kKind) {
            lErrFatal("[L3D_ANIMINST_MAT::Create] 認識できないシェーダタイプ(%d)",
                      static_cast<int>(candidate->kind));
        }
        option = candidate;
        // Every slot is emptied before loading, so textures from an earlier match do not linger in
        // slots the new kind leaves unused.
        for (dbtl::rcptr<L3DTexture>& texture : textures)
            texture.Release();
        // Slot 0 always takes the material's own texture; a null name is loaded as the empty name.
        Load(textures[0], context, textureName ? textureName : "", 1);
        // HIGHLIGHT, FURLIGHT and TEXLIGHT fill slot 1, while TEXHIGHLIGHT and TEXFURLIGHT fill
        // slots 1 and 2. Every other kind, the default NORMAL among them, uses slot 0 alone.
        switch (candidate->kind) {
        case L3D_RENDERER_SHADEROPT_HIGHLIGHT::kKind:
            // The downcasts rest on kind, which each option type reports through its kKind.
            LoadNamed(textures[1], context, static_cast<const L3D_RENDERER_SHADEROPT_HIGHLIGHT&>(*candidate).texture);
            break;
        case L3D_RENDERER_SHADEROPT_FURLIGHT::kKind:
            LoadNamed(textures[1], context, static_cast<const L3D_RENDERER_SHADEROPT_FURLIGHT&>(*candidate).texture);
            break;
        case L3D_RENDERER_SHADEROPT_TEXLIGHT::kKind:
            LoadNamed(textures[1], context, static_cast<const L3D_RENDERER_SHADEROPT_TEXLIGHT&>(*candidate).texture1);
            break;
        case L3D_RENDERER_SHADEROPT_TEXHIGHLIGHT::kKind: {
            const auto& tex = static_cast<const L3D_RENDERER_SHADEROPT_TEXHIGHLIGHT&>(*candidate);
            LoadNamed(textures[1], context, tex.texture1);
            LoadNamed(textures[2], context, tex.texture2);
            break;
        }
        case L3D_RENDERER_SHADEROPT_TEXFURLIGHT::kKind: {
            const auto& tex = static_cast<const L3D_RENDERER_SHADEROPT_TEXFURLIGHT&>(*candidate);
            LoadNamed(textures[1], context, tex.texture1);
            LoadNamed(textures[2], context, tex.texture2);
            break;
        }
        default:
            break;
        }
        return true;
    }
    return false;
}

void L3D_ANIMINST_MAT::CreateDefault(L3DRenderer& renderer)
{
    // The option is a member of the renderer, wrapped with Unowned rather than counted on its own;
    // slot 0 is left empty too, as no texture is loaded.
    option = dbtl::rcptr<L3D_RENDERER_SHADEROPT>::Unowned(&renderer.defaultShaderOpt);
    for (dbtl::rcptr<L3DTexture>& texture : textures)
        texture.Release();
}
