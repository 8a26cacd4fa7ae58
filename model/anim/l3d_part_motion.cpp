/*
 * Drives the motion state of a part and its bone tree: rewinding, clearing bound slots, applying
 * rest poses and advancing each frame. Every function here recurses depth-first over the children.
 * l3dMotionSetRestPose acts only on states whose pending flag was set, by l3dInitMotion or by
 * l3dMotionClearTree. l3dMotionForward writes world matrices into the shared matrix array through
 * each state's matrix pointer.
 */
#include "model/anim/l3d_part_motion.h"

namespace {

// A bound slot with no keys counts the same as no slot.
bool HasKeys(const L3D_PARTINST_MOTION& state)
{
    return state.motion && state.motion->keys.keyCount != 0;
}

} // namespace

void l3dMotionReset(L3D_PARTINST_MOTION& state)
{
    state.flags |= L3D_MOTION_RESTART;
    // The cursor is rewound even without a slot; a null key set is passed in that case.
    l3dAnimRewindKeys(state.motion ? &state.motion->keys : nullptr, state.cursor);
    state.keyFlags = 0;
    // Morph groups belong to the slot, so without one nothing more needs rewinding.
    if (!state.motion)
        return;
    for (std::uint32_t i = 0; i < state.motion->morphGroupCount; ++i)
        l3dAnimRewindMorph(state.motion->morphGroups[i]);
}

void l3dMotionResetTree(L3D_PARTINST_BONE* bones, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        l3dMotionReset(bones[i].motion);
        l3dMotionResetTree(bones[i].children.Get(), bones[i].childCount);
    }
}

// Only bone states are cleared; the part's own state is left to the caller.
void l3dMotionClearTree(L3D_PARTINST_BONE* bones, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        bones[i].motion.flags |= L3D_MOTION_REST_PENDING;
        bones[i].motion.motion = nullptr;
        l3dMotionClearTree(bones[i].children.Get(), bones[i].childCount);
    }
}

void l3dMotionSetRestPose(L3D_PARTINST_MOTION& state, L3D_PARTINST_BONE* bones, std::uint32_t count)
{
    if (state.flags & L3D_MOTION_REST_PENDING) {
        state.flags &= ~L3D_MOTION_REST_PENDING;
        const std::uint32_t keys = state.motion ? state.motion->keys.keyCount : 0;
        // With two or more keys the pose is left alone, because the next forward step evaluates it
        // from the cursor. With a single key, that key is evaluated once here at time 0, and
        // forward never evaluates it again.
        if (keys == 0) {
            state.pose.translation = LVec3{0.0f, 0.0f, 0.0f};
            state.pose.rotation = LQuat{0.0f, 0.0f, 0.0f, 1.0f};
            state.pose.scale = LVec3{1.0f, 1.0f, 1.0f};
            state.pose.local = kLMatIdentity;
        } else if (keys == 1) {
            l3dAnimEvaluateKey(&state.motion->keys, 0, state.pivot, 0.0f, state.pose);
        }
        // Resetting after the pose makes the next forward step restart the placement history from
        // the first key.
        l3dMotionReset(state);
    }
    // Children are visited whether or not this state had a pending rest pose.
    for (std::uint32_t i = 0; i < count; ++i)
        l3dMotionSetRestPose(bones[i].motion, bones[i].children.Get(), bones[i].childCount);
}

bool l3dMotionForward(L3D_PARTINST_MOTION& state, std::uint32_t frames, const LMat& parentWorld,
                      const L3D_PLACEMENT& parentPlacement, L3D_PARTINST_BONE* bones, std::uint32_t count,
                      bool own)
{
    L3D_ANIMINST_MOT* slot = state.motion;
    // With fewer than two keys the state keeps the rest pose set earlier.
    if (slot && slot->keys.keyCount >= 2) {
        const float t = l3dAnimAdvanceKeys(slot->keys, state.cursor, frames);
        l3dAnimEvaluateKey(&slot->keys, state.cursor.keyIndex, state.pivot, t, state.pose);
    }
    l3dMatMultiply(state.pose.local, parentWorld, state.world);
    LVec3 p;
    // The placement follows the pivot's world position, with the parent placement's rotation
    // composed before the state's own.
    l3dVec3TransformCoord(p, state.pivot, state.world);
    LQuat q;
    l3dQuatMultiply(q, parentPlacement.rotation, state.pose.rotation);
    l3dPlacementFollow(state.placement, (state.flags & L3D_MOTION_RESTART) != 0, p, q);
    // The restart flag affects exactly one step.
    state.flags &= ~L3D_MOTION_RESTART;

    state.keyFlags = 0;
    if (HasKeys(state)) {
        state.keyFlags = slot->keys.keys[state.cursor.keyIndex].flags;
        // Bone states drop the hidden flag, so only a part's own keys can hide it.
        if (!own)
            state.keyFlags &= ~L3D_ANIMKEY_HIDDEN;
    }
    bool morphed = false;
    if (slot) {
        for (std::uint32_t i = 0; i < slot->morphGroupCount; ++i)
            morphed = l3dAnimPlayMorph(slot->morphGroups[i], frames) || morphed;
    }
    for (std::uint32_t i = 0; i < state.sphereCount; ++i) {
        L3D_COLLINST_SPHERE& sphere = *state.spheres[i];
        l3dVec3TransformCoord(sphere.centre, sphere.sphere->centre, state.world);
    }
    *state.matrix = state.world;
    for (std::uint32_t i = 0; i < count; ++i)
        l3dMotionForward(bones[i].motion, frames, state.world, state.placement, bones[i].children.Get(),
                         bones[i].childCount, false);
    return morphed;
}
