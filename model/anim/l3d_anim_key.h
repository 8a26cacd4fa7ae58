#pragma once

#include "base/dbtl/dbuffer.h"
#include "base/dbtl/rcptr.h"
#include "model/data/l3d_animdata.h"
#include "render/math/l3dmath.h"

#include <cstdint>

// Flag of a key whose segment is cubic.
constexpr std::uint32_t L3D_ANIMKEY_CUBIC = 2;

// One segment of a track, with everything the per-frame step needs worked
// out in advance. Linear: position/scale hold base (0..2) and delta (3..5),
// rotation holds start and end. Cubic: position/scale hold the t^3, t^2, t
// and constant coefficients per axis (x, y, z each), rotation holds the
// start control, the end control, the end and the start rotation.
// Positions already contain the track's pivot.
struct L3D_ANIMINST_KEY {
    std::uint32_t duration; // frames to the next key, never 0
    std::uint32_t flags;
    float position[12];
    LQuat rotation[4];
    float scale[12];
};

// The runtime keys of one track and what their evaluation needs.
struct L3D_ANIMINST_KEYS {
    const LVec3* pivot = nullptr; // the bone's or the part-group entry's pivot
    LMat pivotMat{};              // translation by the negated pivot
    std::uint32_t keyCount = 0;
    std::uint32_t loopKey = 0; // where playback continues after the last key
    dbtl::rcptr<L3D_ANIMINST_KEY> keys;
};

// A pose: translation, rotation, scale and the local matrix they make.
struct L3D_ANIM_POSE {
    LVec3 translation;
    LQuat rotation;
    LVec3 scale;
    LMat local;
};

// Builds the runtime keys of `track` for an animation ending at `endFrame`
// that loops back to `loopFrame`; `scratch` is the shared pointer array.
// False (and no keys) for a track without keys.
bool l3dAnimBuildKeys(L3D_ANIMINST_KEYS& out, L3D_ANIMDATA_MOT& track, std::uint32_t endFrame,
                      std::uint32_t loopFrame, dbtl::DBuffer<L3D_ANIMDATA_KEY*, 128>& scratch);

// Evaluates key `index` at t in [0, 1); the pose's translation is left
// relative to `statePivot`. Fatal for a missing slot or a key out of range.
void l3dAnimEvaluateKey(const L3D_ANIMINST_KEYS* slot, std::uint32_t index, const LVec3& statePivot, float t,
                        L3D_ANIM_POSE& pose);
