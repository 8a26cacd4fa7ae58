// A battle on headless OpenGL whose stage plays an effect that grows to as
// many drawn parts as may live: it holds memory within what those parts take
// beyond the plain battle, and every frame, the work between two looks at a
// stop request, stays bounded, so that a stop is seen within that work.
#include "tests/base/heap_in_use.h"
#include "tests/battle/battle_engine_fixture.h"

#include "base/lerr/lexcept_game.h"
#include "model/effect/l3d_effect_manager.h"
#include "tools/effect/effect_writer.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

using battletest::BattleFixture;
using battletest::TestBattle;

namespace fx = tools::effect;

fx::Event Ev(std::int32_t frame, std::uint32_t type, std::vector<double> params = {})
{
    return fx::Event{frame, type, std::move(params)};
}

// One image, drawn untextured.
fx::Definition OneImage()
{
    fx::Definition definition;
    definition.images.resize(1);
    return definition;
}

// The root starts part 0 at its frame 3; part 0 shows a quad, starts two
// more of itself and goes back to its frame 0, for as long as the root lives.
fx::EffectFile SelfSpawning()
{
    fx::Root root;
    root.rootPart.events = {Ev(3, 2, {0}), Ev(1000000, 0)};
    root.parts.resize(1);
    root.parts[0].events = {Ev(0, 3, {0, -1, 0}), Ev(0, 2, {0}), Ev(1, 2, {0}), Ev(2, 1, {0, -1})};
    fx::EffectFile file;
    file.roots = {root};
    return file;
}

// The stage with its animation "start" playing root 0 of its own effects.
tools::l3do::Model EffectStage()
{
    tools::l3do::Model model = battletest::StageModel();
    tools::l3do::Event event;
    event.kind = 3;
    event.rotation = {0, 0, 0, 1};
    event.scale = {1, 1, 1};
    model.anims[1].events = {event};
    return model;
}

// What a battle shows of its effects each frame: the heap in use, and the
// steps and events run and vertices queued since the last frame began. A
// frame begins right after the frame loop looked for a stop request.
struct FrameWork {
    std::size_t peakHeap = 0;
    std::uint64_t maxWork = 0;
    std::uint64_t maxVertices = 0;
    std::optional<std::uint64_t> work;
    std::optional<std::uint64_t> vertices;

    void sample(const L3DEffectManager& effects)
    {
        peakHeap = std::max(peakHeap, heaptest::heapInUse());
        if (work)
            maxWork = std::max(maxWork, effects.interpreter.workCount - *work);
        if (vertices)
            maxVertices = std::max(maxVertices, effects.drawer.queuedVertices - *vertices);
        work = effects.interpreter.workCount;
        vertices = effects.drawer.queuedVertices;
    }
};

class BattleEffectCap : public BattleFixture {
protected:
    BattleEffectCap() : BattleFixture(spritetest::Backend::Gl) {}

    void SetUp() override
    {
        BattleFixture::SetUp();
        if (!ready)
            return;
        putFile("system/effect/effdef.dat", fx::WriteDefinition(OneImage()));
    }

    L3DEffectManager& effects() { return *l3dGetEffectManager(*system->renderer()); }

    void useSelfSpawningStage()
    {
        putFile("stage/main.dgo", tools::l3do::WriteModel(EffectStage(), tools::l3do::kLatestVersion));
        putFile("stage/effdata.dat", fx::WriteEffects(SelfSpawning()));
    }

    // A battle of one view, drawn every frame.
    TestBattle& start()
    {
        ab::EngineSetup setup = twoPlayers();
        setup.drawTargets = {true, false};
        return make(setup);
    }

    // The battle run for `frames`, sampled as each frame begins.
    FrameWork play(int frames)
    {
        FrameWork work;
        start().beforeFrame = [&](TestBattle&, int) { work.sample(effects()); };
        runFrames(frames);
        return work;
    }
};

// Each Task may step every part that lives and make as many again, each
// with its events: four units of work per part that may live. A Draw
// queues at most its share of vertices.
constexpr std::uint64_t kMaxWorkPerFrame = 4ull * L3DEffectParts::kMaxLiveParts;
constexpr std::uint64_t kMaxVerticesPerFrame = L3DEffectDrawer::kMaxVerticesPerDraw;
constexpr int kFrames = 20;

TEST_F(BattleEffectCap, AtThePartCapTheHeapAndTheWorkOfAFrameStayBounded)
{
    const std::size_t plainPeak = play(kFrames).peakHeap;
    battle.reset();

    useSelfSpawningStage();
    const FrameWork capped = play(kFrames);
    ASSERT_EQ(effects().parts.liveCount, L3DEffectParts::kMaxLiveParts);
    EXPECT_GT(capped.maxVertices, 0u);
    EXPECT_LE(capped.maxVertices, kMaxVerticesPerFrame);
    EXPECT_LE(capped.maxWork, kMaxWorkPerFrame);
    // The parts themselves, and a little for drawing those that are drawn.
    constexpr std::size_t kPartBytes = std::size_t{L3DEffectParts::kMaxLiveParts} * sizeof(L3D_EFFECT_WORKPART);
    constexpr std::size_t kDrawBytes = 16u << 20;
    EXPECT_LE(capped.peakHeap, plainPeak + kPartBytes + kDrawBytes)
        << "plain " << plainPeak << ", at the cap " << capped.peakHeap;
}

// A stop asked for in a frame at the cap ends the run when the next frame
// looks for it, after no more than one frame's bounded work.
TEST_F(BattleEffectCap, AStopAtThePartCapIsSeenAfterOneFramesWork)
{
    useSelfSpawningStage();
    constexpr int kStopAt = kFrames - 1;
    std::uint64_t workAtStop = 0;
    std::uint64_t verticesAtStop = 0;
    TestBattle& stopped = start();
    stopped.beforeFrame = [&](TestBattle&, int frame) {
        if (frame != kStopAt)
            return;
        workAtStop = effects().interpreter.workCount;
        verticesAtStop = effects().drawer.queuedVertices;
        system->requestQuit();
    };
    EXPECT_THROW(runFrames(kFrames + 10), LExceptGame);
    EXPECT_EQ(stopped.frame, kStopAt + 1);
    EXPECT_EQ(effects().parts.liveCount, L3DEffectParts::kMaxLiveParts);
    EXPECT_LE(effects().interpreter.workCount - workAtStop, kMaxWorkPerFrame);
    EXPECT_LE(effects().drawer.queuedVertices - verticesAtStop, kMaxVerticesPerFrame);
}

} // namespace
