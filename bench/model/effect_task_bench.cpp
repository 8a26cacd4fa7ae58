// One Task of the effect manager over 500 playing effects of 8 parts each
// (moves, spins, colour ramps, image sequences) beside the same per-part
// matrix work written plainly with glm over 4,000 parts, in the same run;
// and one Draw of such effects drawn as quads or billboards into the
// renderer's queue beside the same corner transforms (billboards turned to
// face the camera) and colour packing written plainly with glm. Each
// iteration times both; the counters give the fastest time of each, their
// ratio (ours / peer) and the allocations the warm steps made.
#include "tests/model/fuzz/effect_fuzz_support.h"
#include "render/device/l3ddevice.h"
#include "render/renderer/l3d_renderer.h"
#include "tools/effect/effect_renderer.h"
#include "tools/effect/effect_writer.h"

#include "paired_timing.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr int kRoots = 500;
constexpr int kPartsPerRoot = 8;

// Every part moves, spins, ramps its colour and runs an image sequence; the
// root part spawns the other seven.
std::string BusyEffects(std::int32_t model = 0)
{
    using tools::effect::Event;
    const std::vector<Event> busy = {
        {0, 4, {0, 7, 300, static_cast<double>(model), 0}},
        {0, 8, {1, 1, 1, 1}},
        {0, 9, {-0.0001, 0, 0, -0.0001}},
        {0, 14, {0.01, 0.02, 0}},
        {0, 24, {0, 1, 1, 2}},
        {0x7FFFFFFF, 0, {}},
    };
    tools::effect::Root root;
    root.rootPart.events = busy;
    for (int p = 0; p < kPartsPerRoot - 1; ++p)
        root.rootPart.events.push_back({0, 2, {0}});
    root.parts = {{PART_ATTACHED, busy}};
    tools::effect::EffectFile file;
    file.roots = {root};
    return tools::effect::WriteEffects(file);
}

struct PlainPart {
    glm::vec3 translation{0};
    glm::vec3 translationStep{0.01f, 0.02f, 0};
    glm::quat rotation{1, 0, 0, 0};
    glm::quat spin = glm::angleAxis(glm::radians(2.0f), glm::normalize(glm::vec3(0, 1, 1)));
    glm::vec3 scale{1};
    glm::vec4 color{1};
    glm::vec4 colorStep{-0.0001f, 0, 0, -0.0001f};
    int image = 0;
    int imageTimer = 0;
    glm::mat4 parent{1};
    glm::mat4 world{1};
};

// What a billboard is turned and sized by besides its effect's scale; kept
// apart so that quads read no more than they did.
struct PlainTurn {
    glm::mat4 rotationMatrix{1};
    glm::mat4 scaleMatrix{1};
};

void PlainStep(std::vector<PlainPart>& parts)
{
    for (PlainPart& part : parts) {
        if (--part.imageTimer <= 0) {
            part.imageTimer = 300;
            part.image = std::min(part.image + 1, 7);
        }
        part.color = glm::clamp(part.color + part.colorStep, 0.0f, 1.0f);
        part.translation += part.translationStep;
        part.rotation = part.rotation * part.spin;
        const glm::mat4 local = glm::translate(glm::mat4(1), part.translation) * glm::mat4_cast(part.rotation) *
                                glm::scale(glm::mat4(1), part.scale);
        part.world = part.parent * local;
    }
}

void TaskAgainstGlm(benchmark::State& state)
{
    effect_fuzz::World world;
    world.Put("effdef.dat", effect_fuzz::Definition());
    world.Put("effdata.dat", BusyEffects());
    L3DEffectManager& manager = world.manager;
    manager.SetProp(world.packNumber, "effdef");
    const dbtl::rcptr<L3D_EFFECT_DATA> data = manager.LoadData(world.renderer.systemName, world.packNumber, "effdata");
    for (int r = 0; r < kRoots; ++r)
        manager.Play(data.Get(), 0, 0, L3D_EFFECT_LIFE_UNLIMITED, LVec3{static_cast<float>(r), 0, 0},
                     LQuat{0, 0, 0, 1}, LVec3{1, 1, 1}, nullptr, nullptr, nullptr, nullptr);
    manager.Task();
    if (manager.livePartCount != kRoots * (kPartsPerRoot - 1))
        state.SkipWithError("the effects did not spawn their parts");
    std::vector<PlainPart> plain(kRoots * kPartsPerRoot);

    TimeAgainstPeer(
        state, "task_us",
        [&] {
            manager.Task();
        },
        [&] {
            PlainStep(plain);
            benchmark::DoNotOptimize(plain.data());
        });
}

BENCHMARK(TaskAgainstGlm)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The vertex the plain peer writes, as large as the renderer's.
struct PlainVertex {
    glm::vec3 position;
    float unused[8];
    std::uint32_t color;
    float u;
    float v;
};
static_assert(sizeof(PlainVertex) == 56);

std::uint32_t PlainByte(float c)
{
    return c >= 1.0f ? 255u : c > 0.0f ? static_cast<std::uint32_t>(c * 255.0f + 0.5f) : 0u;
}

// The matrix that takes a billboard's corners into view space: turned and
// sized by the part and its effect, facing the camera (the view's turn
// undone, then the view), at the part's position in view space.
glm::mat4 PlainBillboard(const PlainPart& part, const PlainTurn& turn, const glm::mat4& rootScale,
                         const glm::mat4& view, const glm::mat4& facingView)
{
    glm::mat4 m = facingView * turn.rotationMatrix * turn.scaleMatrix * rootScale;
    m[3] = view * glm::vec4(glm::vec3(part.world[3]) / part.world[3].w, 1);
    return m;
}

// Four corners of each part through its world matrix times the view (or,
// for billboards, through its facing matrix), each with the packed colour:
// what the draw does for a quad, without the queue. Each effect's scale
// serves its kPartsPerRoot parts.
template <bool kBillboards>
void PlainDraw(const std::vector<PlainPart>& parts, const std::vector<PlainTurn>& turns,
               const std::vector<glm::mat4>& rootScales, const glm::mat4& view, std::vector<PlainVertex>& out)
{
    const glm::vec4 corners[4] = {{-0.5f, 0.5f, 0, 1}, {-0.5f, -0.5f, 0, 1}, {0.5f, 0.5f, 0, 1}, {0.5f, -0.5f, 0, 1}};
    const glm::mat4 facingView = view * glm::mat4(glm::transpose(glm::mat3(view)));
    std::size_t n = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const PlainPart& part = parts[i];
        glm::mat4 m;
        if constexpr (kBillboards)
            m = PlainBillboard(part, turns[i], rootScales[i / kPartsPerRoot], view, facingView);
        else
            m = view * part.world;
        const std::uint32_t color = PlainByte(part.color.a) << 24 | PlainByte(part.color.r) << 16 |
                                    PlainByte(part.color.g) << 8 | PlainByte(part.color.b);
        for (const glm::vec4& corner : corners) {
            const glm::vec4 p = m * corner;
            PlainVertex& vertex = out[n++];
            vertex.position = glm::vec3(p) / p.w;
            vertex.color = color;
            vertex.u = corner.x + 0.5f;
            vertex.v = 0.5f - corner.y;
        }
    }
}

// state.range(0): the parts' model, -1 quads or -4 billboards; the peer
// turns billboards to face the camera as the draw does.
void DrawAgainstGlm(benchmark::State& state)
{
    lErrSetMessageBoxHook(&model_fuzz::Quiet);
    lLogSetThreshold(0);
    lfmTerm();
    dbtl::rcptr<MemoryPack> files;
    files.Create();
    files->files["effdef.dat"] = effect_fuzz::Definition();
    files->files["effdata.dat"] = BusyEffects(static_cast<std::int32_t>(state.range(0)));
    lfmRegistOverride(files);
    const int pack = lfmRegistPack("");
    {
        tools::effect::HeadlessRenderer headless;
        L3DRenderer& renderer = headless.Get();
        L3DEffectManager& manager = *l3dGetEffectManager(renderer);
        manager.SetProp(pack, "effdef");
        const dbtl::rcptr<L3D_EFFECT_DATA> data = manager.LoadData(renderer.systemName, pack, "effdata");
        for (int r = 0; r < kRoots; ++r)
            manager.Play(data.Get(), 0, 0, L3D_EFFECT_LIFE_UNLIMITED, LVec3{static_cast<float>(r), 0, 0},
                         LQuat{0, 0, 0, 1}, LVec3{1, 1, 1}, nullptr, nullptr, nullptr, nullptr);
        const LMat view{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-250, 0, 300, 1}}};
        renderer.SetViewProj(view, view);
        manager.Task();
        manager.Draw();
        renderer.device->device->BeginScene();
        renderer.DrawZSD();
        std::vector<PlainPart> plain(kRoots * kPartsPerRoot);
        const std::vector<PlainTurn> turns(plain.size());
        const std::vector<glm::mat4> rootScales(kRoots, glm::mat4(1));
        const bool billboards = state.range(0) == -4;
        std::vector<PlainVertex> vertices(plain.size() * 4);
        const glm::mat4 plainView = glm::translate(glm::mat4(1), glm::vec3(-250, 0, 300));

        double ours = std::numeric_limits<double>::max();
        double peer = std::numeric_limits<double>::max();
        double frame = std::numeric_limits<double>::max();
        std::uint64_t warmAllocations = 0;
        for (auto _ : state) {
            const std::uint64_t before = allocations.load();
            const double start = Seconds();
            manager.Task();
            const double stepped = Seconds();
            manager.Draw();
            const double drawn = Seconds();
            warmAllocations += allocations.load() - before;
            if (billboards)
                PlainDraw<true>(plain, turns, rootScales, plainView, vertices);
            else
                PlainDraw<false>(plain, turns, rootScales, plainView, vertices);
            benchmark::DoNotOptimize(vertices.data());
            const double end = Seconds();
            renderer.DrawZSD();
            ours = std::min(ours, drawn - stepped);
            peer = std::min(peer, end - drawn);
            frame = std::min(frame, drawn - start);
        }
        renderer.device->device->EndScene();
        state.counters["draw_us"] = ours * 1e6;
        state.counters["glm_us"] = peer * 1e6;
        state.counters["time_ratio"] = ours / peer;
        state.counters["task_draw_us"] = frame * 1e6;
        state.counters["allocations"] = static_cast<double>(warmAllocations);
    }
    lfmTerm();
}

BENCHMARK(DrawAgainstGlm)->Arg(-1)->Arg(-4)->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace
