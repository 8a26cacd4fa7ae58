/*
 * Keeps the effect files of one renderer: the definition file's texture, image and model tables
 * with their counts, and a list of loaded effect data. Create must run first, because it binds the
 * renderer whose sound-effect manager unloading and SetSeGroups go through. UnloadAll unloads each
 * listed data before emptying the list and tables, while Release only drops the list and the
 * renderer. GetData and GetHeadData return shared handles, so an unloaded data can outlive the
 * list but stays marked unloaded.
 */
#include "model/effect/l3d_effect_files.h"

#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "model/se/l3d_se_manager.h"
#include "render/renderer/l3d_renderer.h"

void L3DEffectFiles::Create(L3DRenderer& owner)
{
    renderer_ = &owner;
    textureCount = imageCount = modelCount = 0;
    propName[0] = '\0';
    // The definition file's pack defaults to whichever pack is current at this call.
    propPack = lfmCurrentPack;
}

void L3DEffectFiles::UnloadAll()
{
    // The walk runs only when the list is in use; RemoveAll below still runs either way.
    if (dataList.IsInUse()) {
        for (auto at = dataList.GetHeadPosition(); at != dataList.GetEndPosition(); at = dataList.GetNextPosition(at))
            _UnloadData(*dataList.GetAt(at));
    }
    dataList.RemoveAll();
    propPack = lfmCurrentPack;
    propName[0] = '\0';
    textureCount = imageCount = modelCount = 0;
    textures.Release();
    images.Release();
    models.Release();
}

void L3DEffectFiles::Release()
{
    dataList.RemoveAll();
    renderer_ = nullptr;
}

void L3DEffectFiles::_UnloadData(L3D_EFFECT_DATA& data)
{
    if (LSeManager* se = _GetSeManager())
        se->UnloadGroups(data.seGroups.items.Get(), data.seGroups.count);
    data.seGroups = dbtl::DArray<LSeGroupHandle>();
    // Clearing loaded makes a later SetSeGroups on a handle still held elsewhere log and return
    // instead of loading groups.
    data.loaded = false;
    data.rootCount = 0;
    data.roots.Release();
}

LSeManager* L3DEffectFiles::_GetSeManager() const
{
    return renderer_ ? l3dGetSeManager(*renderer_) : nullptr;
}

void L3DEffectFiles::SetSeGroups(L3D_EFFECT_DATA* data, const dbtl::DArray<LSeGroupHandle>& groups)
{
    if (!data)
        lErrFatal("[L3DEffectManager::Play] 無効なエフェクトデータ");
    if (!data->loaded) {
        lLog(1, "[L3DEffectManager::SetSeGroups] 解放済みのエフェクトデータ \"%s\"", data->name);
        return;
    }
    // The manager may be null here when no renderer is kept.
    lseReplaceGroupLoads(_GetSeManager(), data->seGroups, groups);
}

dbtl::rcptr<L3D_EFFECT_DATA> L3DEffectFiles::GetHeadData()
{
    if (dataList.GetCount() == 0)
        return {};
    return dataList.GetHead();
}

dbtl::rcptr<L3D_EFFECT_DATA> L3DEffectFiles::GetData(const L3D_RENDERER_NNID* nnid)
{
    if (!dataList.IsInUse())
        return {};
    for (auto at = dataList.GetHeadPosition(); at != dataList.GetEndPosition(); at = dataList.GetNextPosition(at)) {
        dbtl::rcptr<L3D_EFFECT_DATA> data = dataList.GetAt(at);
        // Matches by pointer identity, not contents; the first match in list order wins.
        if (data->nnid == nnid)
            return data;
    }
    return {};
}
