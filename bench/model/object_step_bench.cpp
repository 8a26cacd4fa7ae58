// ForwardAnimFrame of 64 object instances of a model of 40 bones (four
// chains of ten) playing linear or cubic tracks, on a renderer on the fake
// graphics back end, beside the same per-bone work written plainly with glm
// in the same run. Each iteration times both; the counters give the fastest
// time of each, their ratio (ours / peer) and the allocations the warm
// steps made.
#include "base/dbtl/ddata.h"
#include "glm_bone_peer.h"
#include "model/instance/l3d_object_instance.h"
#include "render/renderer/l3d_renderer.h"
#include "tools/effect/effect_renderer.h"
#include "tools/l3do/l3do_writer.h"

#include "paired_timing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kObjects = 64;
constexpr int kChains = 4;
constexpr int kChainLength = 10;
constexpr int kBones = kChains * kChainLength;
constexpr std::uint32_t kEnd = 60;
constexpr std::uint32_t kKeys = 5;

tools::l3do::Quat AboutAxis(float angle, int axis)
{
    const float s = std::sin(angle / 2);
    return {axis == 0 ? s : 0.0f, axis == 1 ? s : 0.0f, axis == 2 ? s : 0.0f, std::cos(angle / 2)};
}

tools::l3do::Anim Animation(const char* name, bool cubic)
{
    tools::l3do::Anim anim;
    anim.name = name;
    anim.endFrame = kEnd;
    anim.tracks.push_back({1, 0, {}, {}});
    for (int bone = 0; bone < kBones; ++bone) {
        tools::l3do::Track track{1, static_cast<std::uint32_t>(bone + 1), {}, {}};
        for (std::uint32_t k = 0; k < kKeys; ++k) {
            const float f = static_cast<float>(k + static_cast<std::uint32_t>(bone));
            track.keys.push_back({k * (kEnd / kKeys), cubic ? L3D_ANIMKEY_CUBIC : 0u, {f * 0.1f, 1.0f, 0.0f},
                                  AboutAxis(0.3f * f, bone % 3), {1.0f, 1.0f + 0.01f * f, 1.0f}});
        }
        anim.tracks.push_back(track);
    }
    return anim;
}

// One part whose bones form four chains of ten, numbered in pre-order.
dbtl::rcptr<L3DObjectData> Model()
{
    tools::l3do::Model model;
    model.name = "chains";
    tools::l3do::Part part;
    part.name = "Body";
    for (int c = 0; c < kChains; ++c) {
        tools::l3do::Bone top;
        tools::l3do::Bone* bone = &top;
        for (int d = 0; d < kChainLength; ++d) {
            bone->name = "b" + std::to_string(c * kChainLength + d);
            bone->pivot = {0.0f, static_cast<float>(d), 0.0f};
            if (d + 1 < kChainLength) {
                bone->children.resize(1);
                bone = &bone->children[0];
            }
        }
        part.bones.push_back(top);
    }
    model.parts = {part};
    model.anims = {Animation("Linear", false), Animation("Cubic", true)};
    const std::string file = tools::l3do::WriteModel(model, tools::l3do::kLatestVersion);
    dbtl::rcptr<unsigned char> block;
    block.Alloc(file.size());
    std::memcpy(block.Get(), file.data(), file.size());
    dbtl::DData stream;
    stream.OpenMemory("chains.dgo", block, static_cast<std::int64_t>(file.size()), dbtl::DData::kRead);
    dbtl::rcptr<L3DObjectData> data;
    data.Create();
    data->Load(stream);
    return data;
}

// The peer's bones of one instance, in the order of its slots (pre-order:
// each bone after its parent).
std::vector<glm_peer::PlainBone> PlainObject(const L3DAnimInstance& anim)
{
    std::vector<glm_peer::PlainBone> bones;
    for (std::uint32_t i = 0; i < anim.motionCount; ++i)
        bones.push_back(glm_peer::FromKeys(anim.motions[i].keys, *anim.motions[i].keys.pivot));
    return bones;
}

void ForwardAgainstGlm(benchmark::State& state)
{
    const bool cubic = state.range(0) != 0;
    tools::effect::HeadlessRenderer headless;
    const dbtl::rcptr<L3DObjectData> data = Model();
    std::vector<dbtl::rcptr<L3DObjectInstance>> objects(kObjects);
    std::vector<dbtl::rcptr<L3DAnimInstance>> anims;
    for (dbtl::rcptr<L3DObjectInstance>& object : objects) {
        headless.Get().CreateObjectInstance(object, data, L3D_OBJINST_LOADCONTEXT{});
        anims.push_back(object->CreateAnim(cubic ? "Cubic" : "Linear"));
        object->SetAnim(anims.back(), true);
    }
    std::vector<std::vector<glm_peer::PlainBone>> plain;
    for (const dbtl::rcptr<L3DAnimInstance>& anim : anims)
        plain.push_back(PlainObject(*anim));
    const glm::mat4 plainWorld(1);

    TimeAgainstPeer(
        state, "step_us",
        [&] {
            for (dbtl::rcptr<L3DObjectInstance>& object : objects)
                object->ForwardAnimFrame();
        },
        [&] {
            for (std::vector<glm_peer::PlainBone>& bones : plain)
                glm_peer::StepChains(bones, kBones, kChainLength, plainWorld, cubic);
            benchmark::DoNotOptimize(plain.data());
        });
    objects.clear();
}

BENCHMARK(ForwardAgainstGlm)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
