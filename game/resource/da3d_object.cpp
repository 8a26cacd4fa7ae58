#include "game/resource/da3d_object.h"

#include "game/report/game_report.h"
#include "game/resource/load_se_group.h"
#include "game/resource/resource_path.h"
#include "game/run/run_globals.h"
#include "game/system/system.h"

#include "base/dbtl/ddata.h"
#include "base/dbtl/dpath.h"
#include "base/kov/kovfile.h"
#include "base/kov/kovpath.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "model/effect/l3d_effect_manager.h"
#include "model/se/l3d_se_manager.h"
#include "render/renderer/l3d_renderer.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr const char* kLoadTag = "Da3dObject::load";
constexpr const char* kTextureExtensions = "dgt:dgi:png:jpg:jpeg:bmp";

// The NNID of the model's directory (with its trailing '/'), registered the
// first time the directory is seen; its effect file is loaded whenever the
// effect manager does not hold it, which is also after a battle's effect
// definitions replaced every loaded file while the name stayed registered.
L3D_RENDERER_NNID* modelDirectoryNnid(L3DRenderer& renderer, const std::string& path)
{
    char directory[dbtl::kPathSize];
    dbtl::DPathSplit(path.c_str(), directory, nullptr, nullptr);
    L3D_RENDERER_NNID* nnid = renderer._FindNnid(directory);
    if (!nnid)
        nnid = renderer.AddNnid(directory);
    L3DEffectManager* effects = l3dGetEffectManager(renderer);
    if (effects && !effects->GetData(nnid)) {
        char effectFile[dbtl::kPathSize];
        dbtl::DPathMake(directory, "effdata", "", effectFile);
        effects->LoadData(nnid, packNumber, effectFile);
    }
    return nnid;
}

dbtl::DArray<LSeGroupHandle> toArray(const std::vector<LSeGroupHandle>& groups)
{
    dbtl::DArray<LSeGroupHandle> array;
    array.count = static_cast<std::uint32_t>(groups.size());
    array.items.Alloc(array.count);
    for (std::uint32_t i = 0; i < array.count; ++i)
        array.items[i] = groups[i];
    return array;
}

// The first of the names the search for `base` tries whose texture the
// renderer already holds: the copies of a model and the models sharing a
// texture find it without looking for its file again, each miss of which
// costs the disk a lookup.
bool heldCandidate(L3DRenderer& renderer, const char* base, char (&found)[dbtl::kPathSize])
{
    return lfmSearchNameExt(found, base, kTextureExtensions,
                            [&renderer](const char* candidate) { return renderer.HoldsTexture(candidate, packNumber); });
}

} // namespace

void Da3dObject::load(const char16_t* name, System& system, const char16_t* seList)
{
    L3DRenderer& renderer = *system.renderer();
    std::array<char16_t, RESOURCE_PATH_CAPACITY> buffer{};
    const size_t length = kovPathMake(nullptr, buffer.size(), buffer.data(), name ? name : u"", u"dgo");
    if (length >= buffer.size())
        gameFatal(u"Error: [%s] path too long(%ls)", kLoadTag, std::u16string(name ? name : u""));
    const std::u16string path(buffer.data(), length);
    if (kovFileExists(path.c_str()) != KOV_OK)
        gameFatal(u"Error: [%s]  Object Data \"%ls\" isn't exist.", kLoadTag, path);
    const std::string narrow = resourceNarrow(path, kLoadTag);

    createData();
    {
        dbtl::DData stream;
        lfmOpenPackData(packNumber, stream, narrow.c_str());
        data->Load(stream);
    }

    L3D_OBJINST_LOADCONTEXT context;
    context.textureCallback = &Da3dObject::resolveTexture;
    context.nnid = modelDirectoryNnid(renderer, narrow);
    context.renderer = &renderer;
    renderer.CreateObjectInstance(instance, data, context);

    if (seList) {
        std::vector<LSeGroupHandle> groups;
        loadSeGroupList(system, seList, groups);
        instance->SetSeGroups(toArray(groups));
        if (LSeManager* se = l3dGetSeManager(renderer))
            se->UnloadGroups(groups.data(), static_cast<std::uint32_t>(groups.size()));
    }
}

void Da3dObject::copyFrom(const Da3dObject& source)
{
    data = source.data;
    const L3D_OBJINST_LOADCONTEXT context = source.instance->context;
    source.instance->renderer->CreateObjectInstance(instance, data, context);
    instance->SetSeGroups(source.instance->seGroups);
}

void Da3dObject::createData()
{
    data.Release();
    data.Create();
}

void Da3dObject::resolveTexture(dbtl::rcptr<L3DTexture>& out, const L3D_OBJINST_LOADCONTEXT& context,
                                const char* name, std::uint32_t mipmap)
{
    if (!name || !*name || !context.renderer)
        return;
    const char* directory = LResManager::GetNnidName(context.nnid);
    char base[dbtl::kPathSize];
    dbtl::DPathMake(directory, name, "", base);
    char found[dbtl::kPathSize];
    if (heldCandidate(*context.renderer, base, found)) {
        context.renderer->GetTexture(out, found, packNumber, mipmap != 0);
        return;
    }
    if (!lfmSearchPackDataExt(found, packNumber, base, kTextureExtensions)) {
        lLog(0, "[Warn] テクスチャファイルが見つからない(%s)", base);
        return;
    }
    context.renderer->GetTexture(out, found, packNumber, mipmap != 0);
}
