#pragma once

#include "base/dbtl/darray.h"
#include "base/dbtl/dbuffer.h"
#include "base/dbtl/rcptr.h"
#include "model/effect/l3d_effect_data.h"
#include "model/effect/l3d_effect_draw.h"
#include "model/effect/l3d_effect_files.h"
#include "model/effect/l3d_effect_interpreter.h"
#include "model/effect/l3d_effect_parts.h"
#include "model/effect/l3d_effect_pool.h"
#include "model/effect/l3d_effect_work.h"
#include "render/renderer/l3d_renderer_seams.h"

#include <cstdint>

class L3DRenderer;

// The effects of one renderer: its effect files, and the playing effects,
// whose roots come from a pool that only grows until the manager ends and
// whose parts the interpreter steps. Task steps every playing effect once a
// frame; Draw hands them to the drawer. Main thread only.
class L3DEffectManager : public L3DRendererEffects {
public:
    static constexpr std::uint32_t kRootBlock = 128;
    // The most effects playing at once; a Play beyond it starts nothing.
    static constexpr std::uint32_t kMaxLiveRoots = 65536;

    L3DEffectManager() = default;
    ~L3DEffectManager() override;
    L3DEffectManager(const L3DEffectManager&) = delete;
    L3DEffectManager& operator=(const L3DEffectManager&) = delete;

    // Keeps the renderer as its context, without counting it.
    void Create(L3DRenderer& owner);
    void _Release();
    // Ends every playing effect, unloads every effect file (marking it
    // unloaded) and empties the definition tables.
    void _ReleaseAll();

    // Definition file and effect files (names without the extension "dat");
    // a new definition file first ends what _ReleaseAll ends.
    void SetProp(std::int32_t pack, const char* name);
    dbtl::rcptr<L3D_EFFECT_DATA> LoadData(const L3D_RENDERER_NNID* nnid, std::int32_t pack, const char* name);
    void SetSeGroups(L3D_EFFECT_DATA* data, const dbtl::DArray<LSeGroupHandle>& groups);
    dbtl::rcptr<L3D_EFFECT_DATA> GetHeadData();
    dbtl::rcptr<L3D_EFFECT_DATA> GetData(const L3D_RENDERER_NNID* nnid);

    // Starts root `number` of `data`. The follow record and the trail ends
    // belong to the caller, who keeps them alive until it releases `owner`
    // or the effect ends.
    void Play(L3D_EFFECT_DATA* data, std::uint32_t number, std::uint32_t delay, std::uint32_t life,
              const LVec3& position, const LQuat& rotation, const LVec3& scale, const void* owner,
              const L3D_PLACEMENT* follow, const L3D_PLACEMENT* trailA, const L3D_PLACEMENT* trailB);
    void PlayNoTrail(L3D_EFFECT_DATA* data, std::uint32_t number, std::uint32_t life, const LVec3& position,
                     const LQuat& rotation, const LVec3& scale, const void* owner, const L3D_PLACEMENT* follow);
    // The owner gives up its effects: they forget its placements; owned
    // roots end, the others lose their owned parts and play on.
    void ReleaseKey(const void* owner);
    void _KillRoot(L3D_EFFECT_WORKROOT* root);
    void KillAllRoots() override;
    // Every playing root waits `frames` steps of Task.
    void HoldAll(std::uint32_t frames);
    void Task();
    // Queues every playing effect's draw list in the renderer's depth-sorted
    // queue (see L3DEffectDrawer).
    void Draw();

    L3DRenderer* renderer = nullptr;

    L3DEffectFiles files;
    L3DEffectParts parts;
    L3DEffectInterpreter interpreter{files, parts};
    L3DEffectDrawer drawer{files};

    L3D_EFFECT_WORKROOT* activeHead = nullptr; // newest first
    L3DEffectPool<L3D_EFFECT_WORKROOT, kRootBlock> roots;
    // Work roots taken from the pool and not yet freed.
    std::uint32_t liveRootCount = 0;

    std::uint32_t keyCount = 0;
    dbtl::DBuffer<L3D_EFFECT_KEY, 64> keys;

private:
    void _Unlink(L3D_EFFECT_WORKROOT* root);
    void _UnlinkKey(L3D_EFFECT_WORKROOT* root);

    // The first play refused at the cap is logged at level 0, which the
    // game's log keeps; only the first, until the effects are released.
    bool playCapWarned_ = false;
};

// The effect manager of a renderer, or null when it has none.
L3DEffectManager* l3dGetEffectManager(const L3DRenderer& renderer);
