#pragma once

#include "model/effect/l3d_effect_data.h"
#include "model/effect/l3d_effect_pool.h"
#include "model/effect/l3d_effect_work.h"

#include <cstdint>

class L3DRenderer;
class LSeManager;

// The work parts of the playing effects and their trail samplers, from pools
// that only grow until Clear. A root's parts lie in two chains: its
// children (newest first) and, once a part shows an image, the draw order
// (ascending priority). The root part is the root's own and never pooled.
// Main thread only.
class L3DEffectParts {
public:
    static constexpr std::uint32_t kPartBlock = 256;
    static constexpr std::uint32_t kTrackerBlock = 256;
    // The most work parts alive at once; a spawn beyond it is skipped.
    static constexpr std::uint32_t kMaxLiveParts = 65536;

    // Keeps the renderer, whose sound-effect manager plays the parts'
    // sounds, without counting it.
    void Create(L3DRenderer& owner);
    // Frees the pools' blocks and forgets the renderer.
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
    // Places the part in its root's draw order.
    void SetPartPriority(L3D_EFFECT_WORKPART* part, std::int32_t priority);

    L3DEffectPool<L3D_EFFECT_WORKPART, kPartBlock> pool;
    L3DEffectPool<L3D_EFFECT_TRACKER, kTrackerBlock> trackers;
    // Work parts taken from the pool and not yet freed.
    std::uint32_t liveCount = 0;

private:
    // The renderer's sound-effect manager, or null.
    LSeManager* _GetSeManager() const;

    L3DRenderer* renderer_ = nullptr;
};
