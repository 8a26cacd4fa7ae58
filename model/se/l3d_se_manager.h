#pragma once

#include "base/dbtl/rcptr.h"
#include "model/data/l3d_placement.h"
#include "render/renderer/l3d_renderer_seams.h"
#include "sound/lse_manager.h"

#include <cstddef>

class L3DRenderer;

// The renderer's sound-effect manager: the renderer reaches it through its
// seam to stop every voice; the model and effect code play through it.
class L3DSeManager : public L3DRendererSounds {
public:
    L3DSeManager(const dbtl::rcptr<dbtl::DsndManager>& sound, float frameRate);
    void StopAllVoices() override;

    dbtl::rcptr<dbtl::DsndManager> soundManager;
    LSeManager manager;
};

// The sound-effect manager of a renderer, or null when it has none.
LSeManager* l3dGetSeManager(const L3DRenderer& renderer);

// The 3D source of a sound started from a placement: the source record is
// the placement's first nine floats.
inline const LSePositionSource* l3dSeSource(const L3D_PLACEMENT& placement)
{
    static_assert(offsetof(L3D_PLACEMENT, position) == offsetof(LSePositionSource, position));
    static_assert(offsetof(L3D_PLACEMENT, delta) == offsetof(LSePositionSource, velocity));
    return reinterpret_cast<const LSePositionSource*>(&placement);
}
