/*
 * Holds the single texture getter that l3dEffectGetTexture calls; it stays null until one of the
 * setters installs one.
 */
#include "model/effect/l3d_effect_texture.h"

#include "render/renderer/l3d_renderer.h"

namespace {

L3DEffectTextureGetter textureGetter = nullptr;

void FromRenderer(dbtl::rcptr<L3DTexture>& out, L3DRenderer& renderer, const char* name, std::int32_t pack,
                  std::uint32_t mipmap)
{
    renderer.GetTexture(out, name, pack, mipmap != 0);
}

} // namespace

void l3dSetEffectTextureGetter(L3DEffectTextureGetter getter)
{
    textureGetter = getter;
}

void l3dInstallRendererTextureGetter()
{
    textureGetter = &FromRenderer;
}

void l3dEffectGetTexture(dbtl::rcptr<L3DTexture>& out, L3DRenderer& renderer, const char* name, std::int32_t pack,
                         std::uint32_t mipmap)
{
    // Released first, so with no getter the caller gets an empty reference, never an old texture.
    out.Release();
    if (textureGetter)
        textureGetter(out, renderer, name, pack, mipmap);
}
