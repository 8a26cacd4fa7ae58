#pragma once

#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"
#include "model/anim/l3d_anim_events.h"
#include "model/anim/l3d_anim_slot.h"
#include "model/data/l3d_animdata.h"

#include <cstdint>

class L3DObjectInstance;
class L3DPartInstance;
class L3DPartInfoData;
struct L3D_PARTINST_BONE;

// One animation of a model made playable for one object instance: a motion
// slot for every part and bone the animation moves, morphs or dresses in
// other materials, and its event timeline. Built once, never rebuilt.
class L3DAnimInstance : public dbtl::DObject {
public:
    ~L3DAnimInstance() override { _Release(); }

    // Builds the slots of `anim` (an animation of the owner's model; fatal
    // otherwise, and for a part or bone without a track) and its timeline.
    void _Create(const dbtl::rcptr<L3DAnimData>& anim, L3DObjectInstance& owner);
    void _Release();

    dbtl::rcptr<L3DAnimData> GetData() const { return data; }
    dbtl::rcptr<L3D_ANIMINST_MOT> GetMotions() const { return motions; }

    dbtl::rcptr<L3DObjectInstance> owner; // not counted
    dbtl::rcptr<L3DAnimData> data;
    std::uint32_t motionCount = 0;
    dbtl::rcptr<L3D_ANIMINST_MOT> motions; // room for every part and bone
    L3D_OBJINST_EVENTSET events;

private:
    void _CreateBoneMotions(const dbtl::rcptr<L3DPartInstance>& part, const dbtl::rcptr<L3D_PARTINST_BONE>& bones,
                            std::uint32_t count);
    bool _CreateMotion(L3D_ANIMINST_MOT& slot, L3DPartInfoData* entry);
    bool _CreateMats(L3D_ANIMINST_MOT& slot, L3DPartInfoData* entry);
    bool _CreateKeys(L3D_ANIMINST_MOT& slot);
    bool _CreateMorphs(L3D_ANIMINST_MOT& slot);
};
