#pragma once

#include "model/effect/l3d_effect_data.h"
#include "model/effect/l3d_effect_jump_marks.h"
#include "model/effect/l3d_effect_pool.h"
#include "model/effect/l3d_effect_work.h"

#include <cstdint>

class L3DRenderer;
class LSeManager;

// The work parts of the playing effects and their trail samplers, from pools
// that only grow until Clear. A root's parts lie in two chains: its
// children (newest first) and, once a part shows an image, the draw order
// (ascending priority, the part placed last first among equals). A part
// placed during a step waits in a chain of its own until the root's step
// ends, and those waiting are then sorted and merged in at once: placing
// each at once cost a walk of the whole order, so a root of n drawn parts
// cost n^2 when they were all new. The root part is the root's own and
// never pooled. Main thread only.
class L3DEffectParts {
public:
    static constexpr std::uint32_t kPartBlock = 256;
    static constexpr std::uint32_t kTrackerBlock = 256;
    // The most work parts alive at once; a spawn beyond it is skipped.
    static constexpr std::uint32_t kMaxLiveParts = 65536;

    // Keeps the renderer, whose sound-effect manager plays the parts'
    // sounds, without counting it.
    void Create(L3DRenderer& owner);
    // Frees the pools' blocks and the jump marks' table and forgets the
    // renderer.
    void Clear();

    // Sets every field the step reads; a part other than the root part goes
    // first in the root's children.
    void InitPart(L3D_EFFECT_WORKPART* part, L3D_EFFECT_WORKROOT* root, const L3D_EFFECT_PARTDEF* def,
                  std::int32_t basePriority);
    L3D_EFFECT_WORKPART* CreatePart(L3D_EFFECT_WORKROOT* root, const L3D_EFFECT_PARTDEF* def,
                                    std::int32_t basePriority);
    // Stops the part's sounds and takes it out of its chains; a released
    // part is left alone.
    void ReleasePart(L3D_EFFECT_WORKPART* part);
    // Places the part in its root's draw order at the root's next
    // SettleDrawOrder; the same priority again leaves a drawn part where it
    // is.
    void SetPartPriority(L3D_EFFECT_WORKPART* part, std::int32_t priority);
    // Moves the root's waiting parts into its draw order.
    void SettleDrawOrder(L3D_EFFECT_WORKROOT* root);

    L3DEffectPool<L3D_EFFECT_WORKPART, kPartBlock> pool;
    L3DEffectPool<L3D_EFFECT_TRACKER, kTrackerBlock> trackers;
    // The roots' marks of the kinds they jump, kept while parts of the kind
    // live: taking and freeing a part of a jumped kind counts it.
    L3DEffectJumpMarks jumpMarks;
    // Work parts taken from the pool and not yet freed.
    std::uint32_t liveCount = 0;
    // What keeping the draw order has cost so far, for tests to bound: one
    // for each part placed and each part passed or compared on the way.
    std::uint64_t drawOrderWork = 0;

private:
    // The renderer's sound-effect manager, or null.
    LSeManager* _GetSeManager() const;
    // Takes a drawn part out of the draw order or the waiting chain.
    void _UnlinkDraw(L3D_EFFECT_WORKPART* part);
    L3D_EFFECT_WORKPART* _SortByPriority(L3D_EFFECT_WORKPART* chain);
    L3D_EFFECT_WORKPART* _MergeByPriority(L3D_EFFECT_WORKPART* first, L3D_EFFECT_WORKPART* second);

    L3DRenderer* renderer_ = nullptr;
};
