#pragma once

// The peer of the animation benchmarks: the per-bone work of a frame step
// (key interpolation, scale x rotation x translation, the parent product and
// the pivot) written plainly with glm over the same runtime keys.
#include "model/anim/l3d_anim_key.h"

#define GLM_ENABLE_EXPERIMENTAL
// Without it, a larger translation unit left glm's operators out of line and
// the peer ran ten times slower than the same code elsewhere.
#define GLM_FORCE_INLINE
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <vector>

namespace glm_peer {

struct PlainKey {
    std::uint32_t duration;
    glm::vec3 p[4]; // linear: base, delta; cubic: t^3, t^2, t, 1
    glm::vec3 s[4];
    glm::quat q[4]; // linear: start, end; cubic: start, end, control start, control end
};

struct PlainBone {
    std::vector<PlainKey> keys;
    std::uint32_t loopKey = 0;
    std::uint32_t key = 0;
    std::uint32_t remaining = 0;
    glm::vec3 pivot{0};
    glm::mat4 world{1};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 position{0};
    glm::vec3 previous{0};
};

inline glm::quat Glm(const LQuat& q)
{
    return glm::quat(q.w, q.x, q.y, q.z);
}

// The same keys as glm values.
inline PlainBone FromKeys(const L3D_ANIMINST_KEYS& keys, const LVec3& pivot)
{
    PlainBone bone;
    bone.pivot = glm::vec3(pivot.x, pivot.y, pivot.z);
    bone.loopKey = keys.loopKey;
    for (std::uint32_t k = 0; k < keys.keyCount; ++k) {
        const L3D_ANIMINST_KEY& key = keys.keys[k];
        PlainKey plain{key.duration, {}, {}, {}};
        for (int i = 0; i < 4; ++i) {
            plain.p[i] = glm::vec3(key.position[i * 3], key.position[i * 3 + 1], key.position[i * 3 + 2]);
            plain.s[i] = glm::vec3(key.scale[i * 3], key.scale[i * 3 + 1], key.scale[i * 3 + 2]);
        }
        // Ours holds the start control, the end control, the end and the
        // start of a cubic key.
        static constexpr int kCubicOrder[4] = {3, 2, 0, 1};
        const bool isCubic = (key.flags & L3D_ANIMKEY_CUBIC) != 0;
        for (int i = 0; i < 4; ++i)
            plain.q[i] = Glm(key.rotation[isCubic ? kCubicOrder[i] : i]);
        bone.keys.push_back(plain);
    }
    bone.remaining = bone.keys.empty() ? 0 : bone.keys[0].duration;
    return bone;
}

// One frame of one bone under its parent.
inline void Step(PlainBone& bone, const glm::mat4& parentWorld, const glm::quat& parentRotation, bool cubic)
{
    std::uint32_t frames = 1;
    while (bone.remaining < frames) {
        frames -= bone.remaining;
        if (++bone.key >= bone.keys.size())
            bone.key = bone.loopKey;
        bone.remaining = bone.keys[bone.key].duration;
    }
    bone.remaining -= frames;
    const PlainKey& key = bone.keys[bone.key];
    const float t = 1.0f - (static_cast<float>(bone.remaining) + 1.0f) / static_cast<float>(key.duration);
    glm::vec3 position;
    glm::vec3 scale;
    glm::quat rotation;
    if (cubic) {
        position = ((key.p[0] * t + key.p[1]) * t + key.p[2]) * t + key.p[3];
        scale = ((key.s[0] * t + key.s[1]) * t + key.s[2]) * t + key.s[3];
        rotation = glm::squad(key.q[0], key.q[1], key.q[2], key.q[3], t);
    } else {
        position = key.p[0] + key.p[1] * t;
        scale = key.s[0] + key.s[1] * t;
        rotation = glm::slerp(key.q[0], key.q[1], t);
    }
    const glm::mat4 local = glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation) *
                            glm::scale(glm::mat4(1), scale) * glm::translate(glm::mat4(1), -bone.pivot);
    bone.world = parentWorld * local;
    bone.rotation = parentRotation * rotation;
    bone.previous = bone.position;
    bone.position = glm::vec3(bone.world * glm::vec4(bone.pivot, 1.0f));
}

// Steps the first `count` bones, laid out as chains of `chainLength`: each
// chain's first bone under `parentWorld`, every other after the bone before
// it.
inline void StepChains(std::vector<PlainBone>& bones, int count, int chainLength, const glm::mat4& parentWorld,
                       bool cubic)
{
    for (int b = 0; b < count; ++b) {
        const bool root = b % chainLength == 0;
        Step(bones[b], root ? parentWorld : bones[b - 1].world, root ? glm::quat(1, 0, 0, 0) : bones[b - 1].rotation,
             cubic);
    }
}

} // namespace glm_peer
