#pragma once

#include "base/dbtl/darray.h"
#include "base/dbtl/ddata.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/dpath.h"
#include "base/dbtl/rcptr.h"
#include "model/effect/l3d_effect_data.h"

#include <cstdint>

class L3DRenderer;
class LSeManager;

// The effect files of one renderer: the definition file's tables (textures,
// images, small models) and the loaded effect files, whose events name only
// images and models of those tables. Broken files are fatal engine errors.
// Main thread only.
class L3DEffectFiles {
public:
    // Keeps the renderer, whose texture lookup and sound-effect manager the
    // files use, without counting it.
    void Create(L3DRenderer& owner);
    // Unloads every effect file (marking it unloaded) and empties the
    // definition tables.
    void UnloadAll();
    // Forgets the effect files and the renderer.
    void Release();

    // Definition file and effect files (names without the extension "dat").
    // The definition file replaces the tables only once it has been read
    // whole; callers unload the effect files first.
    void LoadProp(std::int32_t pack, const char* name);
    dbtl::rcptr<L3D_EFFECT_DATA> LoadData(const L3D_RENDERER_NNID* nnid, std::int32_t pack, const char* name);
    void SetSeGroups(L3D_EFFECT_DATA* data, const dbtl::DArray<LSeGroupHandle>& groups);
    dbtl::rcptr<L3D_EFFECT_DATA> GetHeadData();
    dbtl::rcptr<L3D_EFFECT_DATA> GetData(const L3D_RENDERER_NNID* nnid);

    std::int32_t propPack = 0;
    char propName[dbtl::kPathSize] = {};
    std::uint32_t textureCount = 0;
    dbtl::rcptr<L3D_EFFECT_TEXTURE> textures;
    std::uint32_t imageCount = 0;
    dbtl::rcptr<L3D_EFFECT_IMAGE> images;
    std::uint32_t modelCount = 0;
    dbtl::rcptr<L3D_EFFECT_MODEL> models;

    dbtl::DList<L3D_EFFECT_DATA> dataList;

private:
    void _ReadProp(dbtl::DData& stream, std::int32_t pack, const char* name, const char* fileName);
    void _LoadData(L3D_EFFECT_DATA& data);
    void _LoadDataPart(L3D_EFFECT_PARTDEF& part, dbtl::DData& stream, const L3D_EFFECT_DATA& data,
                       std::uint32_t rootNumber, std::int32_t partNumber);
    void _CheckImage(std::int32_t value, const L3D_EFFECT_DATA& data, std::uint32_t rootNumber,
                     std::int32_t partNumber, std::uint32_t eventNumber) const;
    void _CheckModel(std::int32_t value, const L3D_EFFECT_DATA& data, std::uint32_t rootNumber,
                     std::int32_t partNumber, std::uint32_t eventNumber) const;
    void _UnloadData(L3D_EFFECT_DATA& data);
    // The renderer's sound-effect manager, or null.
    LSeManager* _GetSeManager() const;

    L3DRenderer* renderer_ = nullptr;
};
