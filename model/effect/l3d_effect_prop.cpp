// Reading the effect definition file: the tables of textures, images and models the effects use.
#include "base/dbtl/dtext.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "base/pack/lfm_codec.h"
#include "model/effect/l3d_effect_files.h"
#include "model/effect/l3d_effect_texture.h"
#include "model/load/l3d_load_fields.h"

#include <cstdio>
#include <new>

namespace {

// Fewest bytes of a model: its vertex and index counts.
constexpr std::uint32_t kMinimumModelBytes = 8;

// Every index of the model names one of its vertices.
void CheckIndices(const L3D_EFFECT_MODEL& model, std::uint32_t number, std::int32_t pack, const char* fileName)
{
    for (std::uint32_t i = 0; i < model.indexCount; ++i) {
        if (model.indices[i] >= model.vertexCount) {
            char path[dbtl::kPathSize];
            lfmGetPackFileName(pack, path, fileName);
            lErrFatal("[L3DEffectManager::SetProp] システム定義ファイル \"%s\" のモデル%uの頂点番号が異常(%u/%u)", path,
                      number, static_cast<unsigned>(model.indices[i]), model.vertexCount);
        }
    }
}

} // namespace

// The tables are built aside and kept only once the whole file has been
// read, so a refused file leaves the tables empty. A file whose counts fit
// its bytes may still want more memory than there is: it is refused as a
// file that cannot be read.
void L3DEffectFiles::LoadProp(std::int32_t pack, const char* name)
{
    propPack = pack;
    dbtl::DStrCopy(propName, name);
    lLogFile(3, "[L3DEffectManager::_LoadProp] load define prop \"%s\"", pack, name);
    char fileName[dbtl::kPathSize];
    dbtl::DPathMake("", name, "dat", fileName);
    if (!lfmIsPackDataExist(pack, fileName)) {
        lLogFile(3, "[L3DEffectManager::_LoadProp] \"%s\" isn't exist.", pack, name);
        return;
    }
    dbtl::DData stream;
    lfmOpenPackData(pack, stream, fileName);
    try {
        _ReadProp(stream, pack, name, fileName);
    } catch (const std::bad_alloc&) {
        l3dLoadDamaged(stream);
    }
}

void L3DEffectFiles::_ReadProp(dbtl::DData& stream, std::int32_t pack, const char* name, const char* fileName)
{
    if (lfmReadU32(stream) != L3D_EFFECT_PROP_MAGIC)
        lErrFatalFile("[L3DEffectManager::SetProp] システム定義ファイル \"%s\" のヘッダが異常", pack, fileName);
    if (lfmReadU32(stream) != L3D_EFFECT_PROP_VERSION)
        lErrFatalFile("[L3DEffectManager::SetProp] システム定義ファイル \"%s\" のバージョンが異常", pack, fileName);

    // A texture takes one byte here but a table entry and a texture of its
    // own: a count no real definition reaches is refused before the table.
    const std::uint32_t newTextureCount = l3dLoadCount(stream, 1);
    if (newTextureCount > L3D_EFFECT_MAX_TEXTURES) {
        char path[dbtl::kPathSize];
        lfmGetPackFileName(pack, path, fileName);
        lErrFatal("[L3DEffectManager::SetProp] システム定義ファイル \"%s\" のテクスチャ数が多すぎる(%u/%u)", path,
                  newTextureCount, L3D_EFFECT_MAX_TEXTURES);
    }
    dbtl::rcptr<L3D_EFFECT_TEXTURE> newTextures;
    newTextures.Alloc(newTextureCount);
    for (std::uint32_t i = 0; i < newTextureCount; ++i) {
        const std::uint8_t mipmap = lfmReadU8(stream);
        char textureName[dbtl::kPathSize];
        std::snprintf(textureName, sizeof textureName, "%s%u", name, i);
        L3D_EFFECT_TEXTURE& texture = newTextures[i];
        l3dEffectGetTexture(texture.texture, *renderer_, textureName, pack, mipmap);
        IDirect3DTexture9* direct3d = texture.texture ? texture.texture->texture : nullptr;
        for (std::uint32_t blend = 0; blend < L3D_EFFECT_BLEND_COUNT; ++blend)
            texture.states[blend] = L3D_EFFECT_DRAWSTATE{blend, direct3d};
    }

    dbtl::rcptr<L3D_EFFECT_IMAGE> newImages;
    const std::uint32_t newImageCount = l3dLoadArray(stream, newImages);

    const std::uint32_t newModelCount = l3dLoadCount(stream, kMinimumModelBytes);
    dbtl::rcptr<L3D_EFFECT_MODEL> newModels;
    newModels.Alloc(newModelCount);
    for (std::uint32_t m = 0; m < newModelCount; ++m) {
        L3D_EFFECT_MODEL& model = newModels[m];
        model.vertexCount = l3dLoadArray(stream, model.vertices);
        model.indexCount = l3dLoadCount(stream, 4);
        model.indices.Alloc(model.indexCount);
        for (std::uint32_t i = 0; i < model.indexCount; ++i)
            model.indices[i] = static_cast<std::uint16_t>(lfmReadU32(stream));
        CheckIndices(model, m, pack, fileName);
    }

    textureCount = newTextureCount;
    textures = std::move(newTextures);
    imageCount = newImageCount;
    images = std::move(newImages);
    modelCount = newModelCount;
    models = std::move(newModels);
}
