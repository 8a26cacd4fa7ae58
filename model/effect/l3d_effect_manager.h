#pragma once

#include "base/dbtl/darray.h"
#include "base/dbtl/ddata.h"
#include "base/dbtl/dbuffer.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/dpath.h"
#include "base/dbtl/rcptr.h"
#include "model/anim/l3d_jump_plan.h"
#include "model/effect/l3d_effect_data.h"
#include "model/effect/l3d_effect_draw.h"
#include "model/effect/l3d_effect_pool.h"
#include "model/effect/l3d_effect_work.h"
#include "render/renderer/l3d_renderer_seams.h"

#include <cstdint>
#include <optional>

class L3DRenderer;
class LSeManager;

// The effects of one renderer: the definition tables (textures, images,
// small models), the loaded effect files, and the playing effects, whose
// roots, parts and trail samplers come from pools that only grow until the
// manager ends. Task steps every playing effect once a frame. Broken files
// and broken scripts are fatal engine errors. Main thread only.
class L3DEffectManager : public L3DRendererEffects {
public:
    static constexpr std::uint32_t kRootBlock = 128;
    static constexpr std::uint32_t kPartBlock = 256;
    static constexpr std::uint32_t kTrackerBlock = 256;
    // The most work parts alive at once; a spawn beyond it is skipped.
    static constexpr std::uint32_t kMaxLiveParts = 65536;
    // The most effects playing at once; a Play beyond it starts nothing.
    static constexpr std::uint32_t kMaxLiveRoots = 65536;
    // How deeply parts spawned by parts step at once inside one step.
    static constexpr std::uint32_t kMaxSpawnDepth = 16;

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

    // Definition file and effect files (names without the extension "dat").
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
    // queue, one group per effect at its root part, in view space of the
    // renderer's camera. Once the records have grown nothing is allocated.
    void Draw();
    // The queue's callback for the effects' elements: blending by the
    // image's kind, the vertices as they are in view space.
    static void _DrawCallback(L3DRenderer& renderer, const L3D_RENDERER_VERTEX* vertices, std::uint32_t vertexCount,
                              const std::uint16_t* indices, std::uint32_t indexCount, void* user);

    void _InitPart(L3D_EFFECT_WORKPART* part, L3D_EFFECT_WORKROOT* root, const L3D_EFFECT_PARTDEF* def,
                   std::int32_t basePriority);
    L3D_EFFECT_WORKPART* _CreatePart(L3D_EFFECT_WORKROOT* root, const L3D_EFFECT_PARTDEF* def,
                                     std::int32_t basePriority);
    void _ReleasePart(L3D_EFFECT_WORKPART* part);
    void _SetPartPriority(L3D_EFFECT_WORKPART* part, std::int32_t priority);
    // Steps one part a frame; true when it ended (and was released).
    bool _TaskPart(L3D_EFFECT_WORKPART* part);
    // A real in [0, 1) from the renderer's generator.
    float _Random();

    // The renderer's sound-effect manager, or null.
    LSeManager* _GetSeManager() const;

    L3DRenderer* renderer = nullptr;

    std::int32_t propPack = 0;
    char propName[dbtl::kPathSize] = {};
    std::uint32_t textureCount = 0;
    dbtl::rcptr<L3D_EFFECT_TEXTURE> textures;
    std::uint32_t imageCount = 0;
    dbtl::rcptr<L3D_EFFECT_IMAGE> images;
    std::uint32_t modelCount = 0;
    dbtl::rcptr<L3D_EFFECT_MODEL> models;

    dbtl::DList<L3D_EFFECT_DATA> dataList;
    L3D_EFFECT_WORKROOT* activeHead = nullptr; // newest first

    L3DEffectPool<L3D_EFFECT_WORKROOT, kRootBlock> roots;
    L3DEffectPool<L3D_EFFECT_WORKPART, kPartBlock> parts;
    L3DEffectPool<L3D_EFFECT_TRACKER, kTrackerBlock> trackers;

    std::uint32_t keyCount = 0;
    dbtl::DBuffer<L3D_EFFECT_KEY, 64> keys;

    // Work parts taken from the pool and not yet freed.
    std::uint32_t livePartCount = 0;
    // Work roots taken from the pool and not yet freed.
    std::uint32_t liveRootCount = 0;

    // The draw's element records, made in blocks, each listed in the order
    // made.
    std::uint32_t zsdPartCount = 0;
    dbtl::DBuffer<_L3D_EFFECT_ZSDPART*, 64> zsdParts;
    dbtl::DList<_L3D_EFFECT_ZSDPART_ALLOC> zsdBlocks;

private:
    void _LoadProp(std::int32_t pack, const char* name);
    void _ReadProp(dbtl::DData& stream, std::int32_t pack, const char* name, const char* fileName);
    void _LoadData(L3D_EFFECT_DATA& data);
    void _LoadDataPart(L3D_EFFECT_PARTDEF& part, dbtl::DData& stream, const L3D_EFFECT_DATA& data,
                       std::uint32_t rootNumber, std::int32_t partNumber);
    void _CheckImage(std::int32_t value, const L3D_EFFECT_DATA& data, std::uint32_t rootNumber,
                     std::int32_t partNumber, std::uint32_t eventNumber) const;
    void _CheckModel(std::int32_t value, const L3D_EFFECT_DATA& data, std::uint32_t rootNumber,
                     std::int32_t partNumber, std::uint32_t eventNumber) const;
    void _UnloadData(L3D_EFFECT_DATA& data);

    void _Unlink(L3D_EFFECT_WORKROOT* root);
    void _UnlinkKey(L3D_EFFECT_WORKROOT* root);
    void _AddToKey(L3D_EFFECT_WORKROOT* root, const void* owner);

    // What one step of a part has seen so far.
    struct StepState {
        bool changed = false; // the image or the colour: the draw colour is due
        bool ended = false;
        bool leave = false; // the event loop stops for this step
        std::uint32_t firstBegin = 0; // the first event the step looked at
        std::optional<L3DJumpWalk> walk; // from the step's first jump of the part itself
    };

    void _RunEvent(L3D_EFFECT_WORKPART* part, const L3D_EFFECT_EVENT& event, StepState& step);
    void _Spawn(L3D_EFFECT_WORKPART* part, std::uint32_t number);
    void _Jump(L3D_EFFECT_WORKPART* part, std::uint32_t frame, std::int32_t target, StepState& step);
    void _StartTrail(L3D_EFFECT_WORKPART* part, std::int32_t life, std::int32_t interval);
    void _PlaySound(L3D_EFFECT_WORKPART* part, std::uint32_t group, std::uint32_t number);
    // The channel steps after the events.
    void _StepChannels(L3D_EFFECT_WORKPART* part, StepState& step);
    void _StepPlacement(L3D_EFFECT_WORKPART* part);
    void _StepDrawColor(L3D_EFFECT_WORKPART* part);
    void _StepTrail(L3D_EFFECT_WORKPART* part);
    // A random rotation (identity below the thresholds).
    LQuat _RandomTurn(const LVec3& axisA, const LVec3& axisB, float angleA, float angleB);
    // a + r w for each of n interleaved pairs (a, w) from slot `first`.
    void _RandomPairs(const L3D_EFFECT_EVENT& event, std::uint32_t first, std::uint32_t n, float* out);

    _L3D_EFFECT_ZSDPART& _TakeZsdPart();
    // A new block of 64 records.
    void _GrowZsdParts();
    L3D_EFFECT_DRAWSTATE* _DrawStateOf(const L3D_EFFECT_IMAGE& image);
    void _DrawModel(_L3D_EFFECT_ZSDPART& record, const L3D_EFFECT_MODEL& model, const L3D_EFFECT_IMAGE& image,
                    const L3D_EFFECT_WORKPART& part, const LMat& m);

    std::uint32_t zsdUsed_ = 0;
    // The pairs of images whose texture is not in the table.
    L3D_EFFECT_DRAWSTATE untexturedStates_[L3D_EFFECT_BLEND_COUNT] = {
        {0, nullptr}, {1, nullptr}, {2, nullptr}, {3, nullptr}, {4, nullptr}, {5, nullptr}};
    std::uint32_t spawnDepth_ = 0;
    bool spawnCapWarned_ = false;
    bool playCapWarned_ = false;
};

// The effect manager of a renderer, or null when it has none.
L3DEffectManager* l3dGetEffectManager(const L3DRenderer& renderer);
