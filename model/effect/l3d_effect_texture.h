#pragma once

#include "base/dbtl/rcptr.h"

#include <cstdint>

class L3DRenderer;
class L3DTexture;

// How the definition file's textures are found: the renderer's texture
// lookup (name, pack, mipmap flag), installed by whoever provides it. With
// none installed every texture is absent (an empty reference), and the
// images that use one draw without a texture.
using L3DEffectTextureGetter = void (*)(dbtl::rcptr<L3DTexture>& out, L3DRenderer& renderer, const char* name,
                                        std::int32_t pack, std::uint32_t mipmap);

// Null uninstalls.
void l3dSetEffectTextureGetter(L3DEffectTextureGetter getter);
// Installs the renderer's own lookup, L3DRenderer::GetTexture, which loads
// each texture once per pack and name and shares it: what the game uses.
void l3dInstallRendererTextureGetter();
void l3dEffectGetTexture(dbtl::rcptr<L3DTexture>& out, L3DRenderer& renderer, const char* name, std::int32_t pack,
                         std::uint32_t mipmap);
