// The motion step of 64 objects of 40 bones (four chains of ten) with linear
// or cubic tracks, beside the same per-bone work written plainly with glm
// (interpolation, scale x rotation x translation, the parent product and the
// pivot), in the same run. Each iteration times both; the counters give the
// fastest time of each, their ratio (ours / peer) and the allocations the
// warm steps made.
#include "model/anim/l3d_part_motion.h"
#include "tests/model/anim_test_support.h"

#include "glm_bone_peer.h"

#include "paired_timing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

constexpr int kObjects = 64;
constexpr int kChains = 4;
constexpr int kChainLength = 10;
constexpr int kBones = kChains * kChainLength;
constexpr std::uint32_t kEnd = 60;
constexpr std::uint32_t kKeys = 5;

LQuat AboutAxis(float angle, int axis)
{
    const float s = std::sin(angle / 2);
    return LQuat{axis == 0 ? s : 0.0f, axis == 1 ? s : 0.0f, axis == 2 ? s : 0.0f, std::cos(angle / 2)};
}

dbtl::rcptr<L3D_ANIMDATA_MOT> BoneTrack(int bone, bool cubic)
{
    std::vector<KeySpec> keys;
    for (std::uint32_t k = 0; k < kKeys; ++k) {
        const float f = static_cast<float>(k + bone);
        keys.push_back({k * (kEnd / kKeys), cubic ? L3D_ANIMKEY_CUBIC : 0u, {f * 0.1f, 1.0f, 0.0f},
                        AboutAxis(0.3f * f, bone % 3), {1.0f, 1.0f + 0.01f * f, 1.0f}});
    }
    return Track(keys);
}

// One object as the engine holds it: the part's own state and four chains.
struct Object {
    std::vector<LMat> matrices = std::vector<LMat>(kBones + 1);
    L3D_PARTINST_MOTION own;
    dbtl::rcptr<L3D_PARTINST_BONE> roots;
    std::vector<L3D_ANIMINST_MOT> slots = std::vector<L3D_ANIMINST_MOT>(kBones);
    std::vector<LVec3> pivots = std::vector<LVec3>(kBones);
};

void BuildObject(Object& object, bool cubic, dbtl::DBuffer<L3D_ANIMDATA_KEY*, 128>& scratch)
{
    object.own.matrix = &object.matrices[0];
    object.own.flags = L3D_MOTION_REST_PENDING;
    object.roots.Alloc(kChains);
    int bone = 0;
    for (int c = 0; c < kChains; ++c) {
        L3D_PARTINST_BONE* record = &object.roots[c];
        for (int d = 0; d < kChainLength; ++d, ++bone) {
            object.pivots[bone] = LVec3{0.0f, static_cast<float>(d), 0.0f};
            record->motion.pivot = object.pivots[bone];
            record->motion.matrix = &object.matrices[bone + 1];
            L3D_ANIMINST_MOT& slot = object.slots[bone];
            slot.keys.pivot = &object.pivots[bone];
            l3dAnimBuildKeys(slot.keys, *BoneTrack(bone, cubic), kEnd, 0, scratch);
            record->motion.motion = &slot;
            record->motion.flags = L3D_MOTION_REST_PENDING;
            if (d + 1 < kChainLength) {
                record->childCount = 1;
                record->children.Alloc(1);
                record = &record->children[0];
            }
        }
    }
    l3dMotionSetRestPose(object.own, object.roots.Get(), kChains);
}

std::vector<glm_peer::PlainBone> PlainObject(const Object& object)
{
    std::vector<glm_peer::PlainBone> bones;
    for (int b = 0; b < kBones; ++b)
        bones.push_back(glm_peer::FromKeys(object.slots[b].keys, object.pivots[b]));
    return bones;
}

void StepAgainstGlm(benchmark::State& state)
{
    const bool cubic = state.range(0) != 0;
    dbtl::DBuffer<L3D_ANIMDATA_KEY*, 128> scratch;
    std::vector<Object> objects(kObjects);
    std::vector<std::vector<glm_peer::PlainBone>> plain;
    for (Object& object : objects) {
        BuildObject(object, cubic, scratch);
        plain.push_back(PlainObject(object));
    }
    const LMat world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    L3D_PLACEMENT placement{};
    placement.rotation = LQuat{0, 0, 0, 1};
    const glm::mat4 plainWorld(1);

    TimeAgainstPeer(
        state, "step_us",
        [&] {
            for (Object& object : objects)
                l3dMotionForward(object.own, 1, world, placement, object.roots.Get(), kChains, true);
        },
        [&] {
            for (std::vector<glm_peer::PlainBone>& bones : plain)
                glm_peer::StepChains(bones, kBones, kChainLength, plainWorld, cubic);
            benchmark::DoNotOptimize(plain.data());
        });
}

BENCHMARK(StepAgainstGlm)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
