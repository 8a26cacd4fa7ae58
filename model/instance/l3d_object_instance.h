#pragma once

#include "base/dbtl/darray.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/rcptr.h"
#include "model/anim/l3d_anim_events.h"
#include "model/anim/l3d_anim_instance.h"
#include "model/data/l3d_objectdata.h"
#include "model/data/l3d_placement.h"
#include "model/instance/l3d_collgroup_instance.h"
#include "model/instance/l3d_part_instance.h"
#include "model/instance/l3d_partgroup_instance.h"
#include "render/renderer/l3d_renderer_part.h"
#include "render/renderer/l3d_renderer_seams.h"
#include "sound/lse_manager.h"

#include <cstdint>
#include <vector>

class L3DRenderer;
struct L3D_EFFECT_DATA;

// Collision-group types, each with a bounding sphere per frame.
constexpr std::uint32_t L3D_COLLTYPE_COUNT = 7;

// Instance flag: Create runs its first frame (sound events stay silent).
constexpr std::uint32_t L3D_OBJINST_CREATING = 0x1;

struct L3D_OBJINST_BOUND {
    LVec3 centre{};
    float radius = 0;
};

// A running texture animation and the event that started it.
struct L3D_OBJINST_TEXANIM {
    L3D_OBJINST_TSR tsr;
    const L3D_OBJINST_EVENT* event = nullptr;
};

// One placement of a model in the scene: an instance of each of its parts,
// part groups and collision groups, the animations made playable so far,
// the running timelines and texture animations, the placement the game
// moves, the sound-effect groups and the bounding spheres. Made only by the
// renderer, which lists it without counting; the game holds the only
// counted reference.
class L3DObjectInstance : public L3DRendererInstance {
public:
    ~L3DObjectInstance() override { _Release(); }

    // Builds the instance and runs its first frame (resident frame-0
    // events except sounds).
    void Create(L3DRenderer& renderer, const dbtl::rcptr<L3DObjectData>& data,
                const L3D_OBJINST_LOADCONTEXT& context);
    // Releases everything; harmless when run again. Effects and sounds stop
    // following the instance first.
    void _Release() override;

    // Replaces the sound-effect groups (each kept group counts one load).
    void SetSeGroups(const dbtl::DArray<LSeGroupHandle>& groups);

    dbtl::rcptr<L3DObjectData> GetData() const { return data; }
    // The instance of a part of the model; fatal for none.
    dbtl::rcptr<L3DPartInstance> GetPartInstance(const L3DPartData* part) const;
    // The material of a part by names: empty when the model has no such
    // part; fatal when the part has no such material.
    dbtl::rcptr<L3D_PARTINST_MAT> _GetMat(const char* partName, const char* materialName) const;
    // The placement of a part (empty bone name) or of a bone; null when the
    // model lacks either.
    const L3D_PLACEMENT* _GetEventSource(const char* partName, const char* boneName) const;
    // The animation of that name (no case); fatal when the model has none.
    dbtl::rcptr<L3DAnimInstance> CreateAnim(const char* name);
    // The instance's animation for animation data of its model, made once.
    dbtl::rcptr<L3DAnimInstance> CreateAnimFromData(const dbtl::rcptr<L3DAnimData>& anim);
    // Every collision group enabled as its model says.
    void _ResetCollGroups();

    // Makes an animation of this instance current (empty: none); `restart`
    // also resets the resident timeline, ends texture animations and
    // releases this instance's sounds and effects. Fatal for an animation
    // of another instance.
    void SetAnim(const dbtl::rcptr<L3DAnimInstance>& anim, bool restart);
    // Rewinds every part's motion, every stepped timeline, and ends the
    // texture animations.
    void ResetAnimFrame();
    // One frame: parts, fixed spheres, timelines, texture animations,
    // bounds, buffers.
    void ForwardAnimFrame();
    // Runs one event; true (with the target) when it asks the timeline to
    // jump.
    bool _workEvent(std::int32_t& target, const L3D_OBJINST_EVENT& event, std::uint32_t delay);

    // What the renderer draws.
    std::uint32_t _GetPartCount() const override { return static_cast<std::uint32_t>(partTable.size()); }
    L3DRendererPart& _GetPart(std::uint32_t index) override { return *partTable[index]; }

    L3DRenderer* renderer = nullptr; // not counted
    dbtl::rcptr<L3DObjectData> data;
    L3D_OBJINST_LOADCONTEXT context;
    // What the textures made while building the instance and its animations
    // have cost, against the context's budget.
    L3DTextureBudget textureBudget;
    L3D_PLACEMENT placement{};
    dbtl::rcptr<L3D_EFFECT_DATA> sharedEffects; // the renderer's first effect file
    dbtl::rcptr<L3D_EFFECT_DATA> ownEffects;    // the one loaded under the model's NNID
    dbtl::DArray<LSeGroupHandle> seGroups;
    L3D_OBJINST_EVENTSET residentEvents;
    dbtl::DList<L3DPartInstance> parts;
    dbtl::DList<L3DPartGroupInstance> partGroups;
    dbtl::DList<L3DCollGroupInstance> collGroups;
    dbtl::DList<L3DAnimInstance> anims;
    std::uint32_t flags = 0;
    dbtl::rcptr<L3DPartGroupInstance> currentPartGroup;
    std::uint32_t fixedSphereCount = 0;
    dbtl::rcptr<L3D_COLLINST_SPHERE*> fixedSpheres;
    L3D_OBJINST_BOUND bounds[L3D_COLLTYPE_COUNT];
    // The timelines stepped each frame: the resident one, then the current
    // animation's when it has events.
    L3D_OBJINST_EVENTSET* animEvents = nullptr;
    std::vector<L3D_OBJINST_TEXANIM> texAnims;
    // The parts in list order, for the renderer.
    std::vector<L3DPartInstance*> partTable;

private:
    void _CreateParts();
    void _CreateFixedSpheres();
    void _ClearMotions();
    void _StepTimeline(L3D_OBJINST_EVENTSET& timeline);
    void _StepTexAnim(L3D_OBJINST_TEXANIM& running);
    void _StartTexAnim(const L3D_OBJINST_EVENT& event);
    void _UpdateBounds();
};
