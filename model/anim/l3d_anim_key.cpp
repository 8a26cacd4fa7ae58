/*
 * Turns a track's keys into runtime segments and evaluates one segment per call. l3dAnimBuildKeys
 * lines the keys up in the scratch pointer array, puts a neutral rest key in front when the track
 * does not start at frame 0, and adds two entries after the last key so every segment sees its
 * next key and the one after it. For each segment it stores either start and delta values or cubic
 * coefficients and squad controls. l3dAnimEvaluateKey reads those at t and builds the pose and its
 * local matrix.
 */
#include "model/anim/l3d_anim_key.h"

#include "base/lerr/lerr.h"
#include "model/anim/l3d_anim_quat.h"

namespace {

// Frames are unsigned; a difference that would be negative counts as 0.
std::uint32_t FrameDiff(std::uint32_t later, std::uint32_t earlier)
{
    return later > earlier ? later - earlier : 0;
}

LVec3 Add(const LVec3& a, const LVec3& b)
{
    return LVec3{a.x + b.x, a.y + b.y, a.z + b.z};
}

// Positions get the pivot added before the per-axis Hermite coefficients are worked out, and scale
// does not. Both squad controls are stored, so evaluation needs no neighbouring keys.
void Cubic(const L3D_ANIMDATA_KEY& prev, const L3D_ANIMDATA_KEY& self, const L3D_ANIMDATA_KEY& next,
           const L3D_ANIMDATA_KEY& next2, const LVec3& pivot, L3D_ANIMINST_KEY& key)
{
    const std::uint32_t a = FrameDiff(self.frame, prev.frame);
    const std::uint32_t b = FrameDiff(next.frame, self.frame);
    const std::uint32_t g = FrameDiff(next2.frame, next.frame);
    const LVec3 pp = Add(prev.position, pivot);
    const LVec3 p0 = Add(self.position, pivot);
    const LVec3 p1 = Add(next.position, pivot);
    const LVec3 p2 = Add(next2.position, pivot);
    const float LVec3::*axes[3] = {&LVec3::x, &LVec3::y, &LVec3::z};
    for (int axis = 0; axis < 3; ++axis) {
        const auto c = axes[axis];
        float coef[4];
        l3dHermiteCoef(a, b, coef, pp.*c, p0.*c, p1.*c, p2.*c, g);
        for (int i = 0; i < 4; ++i)
            key.position[i * 3 + axis] = coef[i];
        l3dHermiteCoef(a, b, coef, prev.scale.*c, self.scale.*c, next.scale.*c, next2.scale.*c, g);
        for (int i = 0; i < 4; ++i)
            key.scale[i * 3 + axis] = coef[i];
    }
    l3dQuatSquadControl(next.rotation, prev.rotation, key.rotation[0], self.rotation);
    l3dQuatSquadControl(next2.rotation, self.rotation, key.rotation[1], next.rotation);
    key.rotation[2] = next.rotation;
    key.rotation[3] = self.rotation;
}

void Linear(const L3D_ANIMDATA_KEY& self, const L3D_ANIMDATA_KEY& next, const LVec3& pivot, L3D_ANIMINST_KEY& key)
{
    const LVec3 p0 = Add(self.position, pivot);
    const LVec3 p1 = Add(next.position, pivot);
    // Entries 0..2 are the start and entries 3..5 the delta to the next key, so evaluation is
    // start + delta * t.
    const float base[6] = {p0.x, p0.y, p0.z, p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const float scale[6] = {self.scale.x, self.scale.y, self.scale.z, next.scale.x - self.scale.x,
                            next.scale.y - self.scale.y, next.scale.z - self.scale.z};
    for (int i = 0; i < 6; ++i) {
        key.position[i] = base[i];
        key.scale[i] = scale[i];
    }
    key.rotation[0] = self.rotation;
    key.rotation[1] = next.rotation;
}

// Horner form of the layout Cubic writes: index axis holds t^3, 3+axis holds t^2, 6+axis holds t
// and 9+axis the constant.
float Cubic(const float* c, int axis, float t)
{
    return ((c[axis] * t + c[3 + axis]) * t + c[6 + axis]) * t + c[9 + axis];
}

} // namespace

bool l3dAnimBuildKeys(L3D_ANIMINST_KEYS& out, L3D_ANIMDATA_MOT& track, std::uint32_t endFrame,
                      std::uint32_t loopFrame, dbtl::DBuffer<L3D_ANIMDATA_KEY*, 128>& scratch)
{
    const LVec3 pivot = out.pivot ? *out.pivot : LVec3{0.0f, 0.0f, 0.0f};
    out.pivotMat = kLMatIdentity;
    out.pivotMat.m[3][0] = -pivot.x;
    out.pivotMat.m[3][1] = -pivot.y;
    out.pivotMat.m[3][2] = -pivot.z;
    out.keyCount = 0;
    out.loopKey = 0;
    // Cleared before the empty check, so a track without keys leaves keyCount 0 and no keys.
    out.keys.Release();
    auto& keys = track.keys;
    const std::uint32_t fileKeys = keys.GetCount();
    if (fileKeys == 0)
        return false;
    // Room for the rest key, every file key and the two appended entries.
    scratch.Reserve(static_cast<std::size_t>(fileKeys) + 3);

    // The rest key and the two entries after the last key live only here.
    L3D_ANIMDATA_KEY rest{0, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    L3D_ANIMDATA_KEY extra[2];
    std::uint32_t n = 0;
    // The head exists because of the empty check above; the rest key makes the first segment move
    // from the neutral pose to the first file key.
    if (keys.GetHead()->frame != 0)
        scratch[n++] = &rest;
    L3D_ANIMDATA_KEY* afterLoop = nullptr;
    L3D_ANIMDATA_KEY* afterThat = nullptr;
    for (auto at = keys.GetHeadPosition(); at != keys.GetEndPosition(); at = keys.GetNextPosition(at)) {
        L3D_ANIMDATA_KEY* key = keys.GetAt(at).Get();
        // Tested before afterLoop is set, so afterThat is the key right after afterLoop and not
        // afterLoop itself.
        if (afterLoop && !afterThat)
            afterThat = key;
        if (!afterLoop && key->frame > loopFrame)
            afterLoop = key;
        scratch[n++] = key;
    }
    const std::uint32_t loopLength = FrameDiff(endFrame, loopFrame);
    // With no key past the loop frame, both extras repeat the last key, so the final segment holds
    // that pose; the frames 60 and 120 past the end only give it a length.
    if (!afterLoop) {
        extra[0] = *scratch[n - 1];
        extra[1] = *scratch[n - 1];
        extra[0].frame = endFrame + 60;
        extra[1].frame = endFrame + 120;
    } else {
        // The extras are the first keys past the loop frame, moved on by the loop length. Example:
        // keys 0, 10, 20, end 30, loop 0 give copies of keys 10 and 20 at frames 40 and 50; the
        // last segment lasts 20 frames and loopKey comes out as 1.
        extra[0] = *afterLoop;
        extra[0].frame = afterLoop->frame + loopLength;
        extra[1] = afterThat ? *afterThat : *afterLoop;
        extra[1].frame = afterThat ? afterThat->frame + loopLength : afterLoop->frame + 2 * loopLength;
    }
    scratch[n] = &extra[0];
    scratch[n + 1] = &extra[1];

    // One runtime key per entry but the extras; for the last entry, scratch[i + 2] is the second
    // extra.
    out.keys.Alloc(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        L3D_ANIMINST_KEY& key = out.keys[i];
        const L3D_ANIMDATA_KEY& self = *scratch[i];
        const L3D_ANIMDATA_KEY& next = *scratch[i + 1];
        // Equal or falling frames give 0; the fallback is the rest of the animation, then 1, so
        // durations are never 0.
        key.duration = FrameDiff(next.frame, self.frame);
        if (key.duration == 0)
            key.duration = FrameDiff(endFrame, self.frame);
        if (key.duration == 0)
            key.duration = 1;
        key.flags = self.flags;
        // The first entry is its own previous key, a zero gap that makes l3dHermiteCoef start on
        // the chord.
        if (self.flags & L3D_ANIMKEY_CUBIC)
            Cubic(*scratch[i == 0 ? 0 : i - 1], self, next, *scratch[i + 2], pivot, key);
        else
            Linear(self, next, pivot, key);
    }
    out.keyCount = n;
    out.loopKey = n - 1;
    // The last segment already ends on this key's pose, so playback goes on from its segment.
    for (std::uint32_t i = 0; i < n; ++i) {
        if (loopFrame < scratch[i]->frame) {
            out.loopKey = i;
            break;
        }
    }
    return true;
}

void l3dAnimEvaluateKey(const L3D_ANIMINST_KEYS* slot, std::uint32_t index, const LVec3& statePivot, float t,
                        L3D_ANIM_POSE& pose)
{
    if (!slot)
        lErrFatal("[L3DPartInstance::_calcInterpolatedKey] モーションがない");
    if (index >= slot->keyCount)
        lErrFatal("[L3DPartInstance::_calcInterpolatedKey] モーションキーが異常(%u/%u)", index, slot->keyCount);
    const L3D_ANIMINST_KEY& key = slot->keys[index];
    // rotation[3] and [2] are the start and end rotations, [0] and [1] their squad controls.
    if (key.flags & L3D_ANIMKEY_CUBIC) {
        pose.translation = LVec3{Cubic(key.position, 0, t), Cubic(key.position, 1, t), Cubic(key.position, 2, t)};
        l3dQuatSquad(key.rotation[3], key.rotation[2], pose.rotation, key.rotation[0], key.rotation[1], t);
        pose.scale = LVec3{Cubic(key.scale, 0, t), Cubic(key.scale, 1, t), Cubic(key.scale, 2, t)};
    } else {
        const float* p = key.position;
        const float* s = key.scale;
        pose.translation = LVec3{p[0] + p[3] * t, p[1] + p[4] * t, p[2] + p[5] * t};
        l3dQuatSlerp(key.rotation[0], key.rotation[1], pose.rotation, t);
        pose.scale = LVec3{s[0] + s[3] * t, s[1] + s[4] * t, s[2] + s[5] * t};
    }
    // The local matrix combines the move by the negated pivot, then scale, rotation and the
    // translation, which holds position plus pivot.
    LMat scale = kLMatIdentity;
    scale.m[0][0] = pose.scale.x;
    scale.m[1][1] = pose.scale.y;
    scale.m[2][2] = pose.scale.z;
    LMat rotation;
    l3dMatRotationQuat(rotation, pose.rotation);
    LMat translation = kLMatIdentity;
    translation.m[3][0] = pose.translation.x;
    translation.m[3][1] = pose.translation.y;
    translation.m[3][2] = pose.translation.z;
    l3dMatMultiply(slot->pivotMat, scale, pose.local);
    l3dMatMultiply(pose.local, rotation, pose.local);
    l3dMatMultiply(pose.local, translation, pose.local);
    // Only the stored translation becomes relative to statePivot; the matrix above used the full
    // one.
    pose.translation.x -= statePivot.x;
    pose.translation.y -= statePivot.y;
    pose.translation.z -= statePivot.z;
}
