// An object instance's frame: setting an animation, stepping it and its timelines, the bounds.
#include "base/lerr/lerr.h"
#include "model/anim/l3d_mat_placement.h"
#include "model/effect/l3d_effect_manager.h"
#include "model/instance/l3d_object_instance.h"
#include "model/se/l3d_se_manager.h"
#include "render/renderer/l3d_renderer.h"

#include <algorithm>
#include <cmath>

namespace {

// Detaches a part from its motion slot and clears its bone tree; the pending-rest mark makes
// SetAnim reset the part's vertices and pivot.
void ClearMotion(L3DPartInstance& part)
{
    part.motion.flags |= L3D_MOTION_REST_PENDING;
    part.motion.motion = nullptr;
    l3dMotionClearTree(part.bones.Get(), part.boneCount);
}

// Points each overridden material at the slot's active material; a slot with keys or morph groups
// then becomes the motion of its bone, or of its part when it has no bone.
void BindSlot(L3D_ANIMINST_MOT& slot)
{
    for (std::uint32_t i = 0; i < slot.materialCount; ++i) {
        L3D_ANIMINST_MOTMAT& override = slot.materials[i];
        L3D_PARTINST_MAT& mat = *override.partMat;
        // A texture that an event put in place stays through the change.
        if (mat.baseTexture == mat.active->textures[0])
            mat.baseTexture = override.material.textures[0];
        mat.active = override.active;
    }
    // A slot without keys or morph groups only swaps materials and leaves the node's motion
    // untouched.
    if (slot.keys.keyCount == 0 && slot.morphGroupCount == 0)
        return;
    L3D_PARTINST_MOTION& node = slot.bone ? slot.bone->motion : slot.part->motion;
    // Only a change of slot sets the pending-rest mark; binding the slot already in place leaves
    // the node running as it is.
    if (node.motion != &slot) {
        node.motion = &slot;
        node.flags |= L3D_MOTION_REST_PENDING;
    }
}

} // namespace

void L3DObjectInstance::SetAnim(const dbtl::rcptr<L3DAnimInstance>& anim, bool restart)
{
    if (anim && anim->owner.Get() != this)
        lErrFatal("[L3DObjectInstance::SetAnim] アニメーション\"%s\"は別のオブジェクトのもの",
                  anim->data ? anim->data->name.Text() : "");
    // The animation timeline is dropped first and set again only when the new animation has
    // events.
    animEvents = nullptr;
    // Clearing to no animation always does the full reset, as restart does.
    if (restart || !anim) {
        texAnims.clear();
        _ResetCollGroups();
        residentEvents.Reset();
        if (renderer) {
            if (LSeManager* se = l3dGetSeManager(*renderer))
                se->ReleaseKey(this);
            if (L3DEffectManager* effects = l3dGetEffectManager(*renderer))
                effects->ReleaseKey(this);
        }
    }
    if (!anim) {
        // With no animation, each part loses its motion and each material returns to its own
        // material and first texture, with its UVs restored.
        currentPartGroup.Release();
        for (L3DPartInstance* part : partTable) {
            ClearMotion(*part);
            for (std::uint32_t i = 0; i < part->matGroupCount; ++i) {
                L3D_PARTINST_MAT& mat = part->matGroups[i];
                mat.active = &mat.material;
                mat.baseTexture = mat.material.textures[0];
            }
            part->_RestoreUV();
        }
    } else {
        // Without restart, parts keep their motions, and BindSlot marks only those whose slot
        // changes.
        if (restart) {
            for (L3DPartInstance* part : partTable)
                ClearMotion(*part);
        }
        currentPartGroup.Release();
        // The part group whose data the animation names becomes current; with no name or no match,
        // the instance runs without one.
        const L3DPartGroupData* wanted = anim->data->partGroup.Get();
        for (auto at = partGroups.GetHeadPosition(); at != partGroups.GetEndPosition() && wanted;
             at = partGroups.GetNextPosition(at)) {
            if (partGroups.GetAt(at)->group.Get() == wanted) {
                currentPartGroup = partGroups.GetAt(at);
                break;
            }
        }
        for (std::uint32_t i = 0; i < anim->motionCount; ++i)
            BindSlot(anim->motions[i]);
        if (anim->events.count != 0) {
            anim->events.Reset();
            animEvents = &anim->events;
        }
    }
    // Marked parts get their vertices reset and their slot's pivot, or kL3dNoPivot when they have
    // no slot or the slot has no pivot.
    for (L3DPartInstance* part : partTable) {
        if (!(part->motion.flags & L3D_MOTION_REST_PENDING))
            continue;
        part->_ResetVertices();
        const L3D_ANIMINST_MOT* slot = part->motion.motion;
        part->motion.pivot = slot && slot->keys.pivot ? *slot->keys.pivot : kL3dNoPivot;
    }
    for (L3DPartInstance* part : partTable)
        l3dMotionSetRestPose(part->motion, part->bones.Get(), part->boneCount);
}

void L3DObjectInstance::ResetAnimFrame()
{
    for (L3DPartInstance* part : partTable) {
        part->_ResetVertices();
        l3dMotionReset(part->motion);
        l3dMotionResetTree(part->bones.Get(), part->boneCount);
    }
    residentEvents.Reset();
    if (animEvents)
        animEvents->Reset();
    texAnims.clear();
}

void L3DObjectInstance::ForwardAnimFrame()
{
    // The placement's matrix is the parent of parts without a parent and the transform of the
    // fixed spheres.
    LMat world;
    l3dMatFromPlacement(world, placement);
    if (!currentPartGroup) {
        for (L3DPartInstance* part : partTable)
            part->ForwardFrame(world, placement);
    } else {
        // Parts are stepped level by level, so a parent part or bone has this frame's matrix and
        // placement before its children read them.
        for (const auto& level : currentPartGroup->levels) {
            for (const L3D_PARTGROUPINST_DATA& bind : level) {
                if (!bind.parentPart)
                    bind.part->ForwardFrame(world, placement);
                else if (bind.parentBone)
                    bind.part->ForwardFrame(bind.parentBone->motion.world, bind.parentBone->motion.placement);
                else
                    bind.part->ForwardFrame(bind.parentPart->motion.world, bind.parentPart->motion.placement);
            }
        }
    }
    // Spheres not on bones move with the instance alone: their data centre is carried into world
    // space every frame.
    for (std::uint32_t i = 0; i < fixedSphereCount; ++i) {
        L3D_COLLINST_SPHERE& sphere = *fixedSpheres[i];
        l3dVec3TransformCoord(sphere.centre, sphere.sphere->centre, world);
    }
    // Events run after parts and spheres are placed, the resident timeline before the animation's;
    // bounds follow the events, so a SETCOLL switch counts in the same frame.
    _StepTimeline(residentEvents);
    if (animEvents)
        _StepTimeline(*animEvents);
    for (L3D_OBJINST_TEXANIM& running : texAnims)
        _StepTexAnim(running);
    _UpdateBounds();
    // Vertex buffers are updated last, after texture sets and texture animations have written
    // material vertices.
    for (L3DPartInstance* part : partTable)
        part->UpdateVBuffers();
}

void L3DObjectInstance::_StepTimeline(L3D_OBJINST_EVENTSET& timeline)
{
    const L3D_OBJINST_EVENT* events = timeline.events.Get();
    // The step reads each event's frame and runs due events through _workEvent with no delay; a
    // true return hands it the jump target.
    l3dTimelineStep(
        timeline.position, timeline.count, timeline.jumpPlan, [events](std::uint32_t i) { return events[i].frame; },
        [this, events](std::uint32_t i, std::int32_t& target) { return _workEvent(target, events[i], 0); });
}

// Per collision type, the centre is the middle of the box around its enabled spheres and the
// radius the farthest sphere surface from it; spheres at x=0 and x=10 of radius 1 give box -1 to
// 11, centre 5, radius 6.
void L3DObjectInstance::_UpdateBounds()
{
    LVec3 low[L3D_COLLTYPE_COUNT];
    LVec3 high[L3D_COLLTYPE_COUNT];
    bool seen[L3D_COLLTYPE_COUNT] = {};
    const auto eachSphere = [this](auto&& visit) {
        for (auto at = collGroups.GetHeadPosition(); at != collGroups.GetEndPosition();
             at = collGroups.GetNextPosition(at)) {
            const L3DCollGroupInstance& group = *collGroups.GetAt(at);
            if (!(group.flags & L3D_COLLINST_ENABLED) || group.data->type >= L3D_COLLTYPE_COUNT)
                continue;
            for (std::uint32_t i = 0; i < group.sphereCount; ++i)
                visit(group.data->type, group.spheres[i]);
        }
    };
    eachSphere([&](std::uint32_t type, const L3D_COLLINST_SPHERE& sphere) {
        const LVec3 lo{sphere.centre.x - sphere.radius, sphere.centre.y - sphere.radius,
                       sphere.centre.z - sphere.radius};
        const LVec3 hi{sphere.centre.x + sphere.radius, sphere.centre.y + sphere.radius,
                       sphere.centre.z + sphere.radius};
        if (!seen[type]) {
            seen[type] = true;
            low[type] = lo;
            high[type] = hi;
            return;
        }
        low[type] = LVec3{std::min(low[type].x, lo.x), std::min(low[type].y, lo.y), std::min(low[type].z, lo.z)};
        high[type] = LVec3{std::max(high[type].x, hi.x), std::max(high[type].y, hi.y), std::max(high[type].z, hi.z)};
    });
    // A type with no enabled sphere gets centre zero and radius zero.
    for (std::uint32_t t = 0; t < L3D_COLLTYPE_COUNT; ++t) {
        bounds[t].centre = seen[t] ? LVec3{(low[t].x + high[t].x) * 0.5f, (low[t].y + high[t].y) * 0.5f,
                                           (low[t].z + high[t].z) * 0.5f}
                                   : LVec3{0.0f, 0.0f, 0.0f};
        bounds[t].radius = 0.0f;
    }
    eachSphere([&](std::uint32_t type, const L3D_COLLINST_SPHERE& sphere) {
        const float dx = sphere.centre.x - bounds[type].centre.x;
        const float dy = sphere.centre.y - bounds[type].centre.y;
        const float dz = sphere.centre.z - bounds[type].centre.z;
        const float reach = std::sqrt(dx * dx + dy * dy + dz * dz) + sphere.radius;
        bounds[type].radius = std::max(bounds[type].radius, reach);
    });
}
