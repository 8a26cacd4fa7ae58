// Scoretips in a battle: kinds from the system script's definitions, tokens
// spawned from erase lists on the battle's generator, moved and collected by
// the battle step, and ended by redefinitions and kind-count changes.
#include "tests/battle/action_battle_fixture.h"
#include "tests/battle/battle_state_hash.h"
#include "tests/battle/battle_script_support.h"

#include "battle/bullet/ab_bullet_manager.h"
#include "battle/scoretip/ab_scoretip_manager.h"

#include "base/kov/kovrand.h"
#include "base/lerr/lexcept_game.h"
#include "game/engine/engine_random.h"
#include "model/effect/l3d_effect_manager.h"
#include "render/renderer/l3d_renderer.h"
#include "tools/effect/effect_writer.h"

#include <set>
#include <time.h>

namespace {

using battletest::Pairs;
using battletest::TestBattle;
using PairVector = std::vector<std::pair<int32_t, int32_t>>;

class Scoretips : public battletest::ActionBattleFixture {
protected:
    // A battle past its set-up and first frame, idle, for direct calls.
    TestBattle& started(const ab::EngineSetup& setup)
    {
        TestBattle& battle = make(setup);
        runFrames(1);
        return battle;
    }

    std::vector<std::u16string> errors() const
    {
        std::vector<std::u16string> out;
        for (const Report& report : reports())
            if (report.level == KOV_REPORT_ERROR)
                out.push_back(report.text);
        return out;
    }
};

TEST_F(Scoretips, KindsTakeTheirTablesOrTheDefaults)
{
    TestBattle& battle = started(twoPlayers());
    const ab::ScoretipManager& tips = battle.scoretips();
    ASSERT_EQ(tips.kindCount(), 4u);

    // (0, {}): no model, no tokens, no notify list, every step value 0.
    const ab::ScoretipKind& bare = tips.kind(0);
    EXPECT_EQ(bare.count, 0);
    EXPECT_TRUE(bare.notify.entries.empty());
    EXPECT_TRUE(bare.pools[0].empty() && bare.pools[1].empty());
    EXPECT_EQ(bare.motion.scatterFrames, 0);
    EXPECT_EQ(bare.motion.scatterSpeed, 0.0f);
    EXPECT_EQ(bare.motion.riseMin, 0.0f);
    EXPECT_EQ(bare.motion.riseSpan, 0.0f);
    EXPECT_EQ(bare.motion.waitFrames, 0);
    EXPECT_EQ(bare.motion.homingSpeed, 0.0f);

    // [3, 10, 4]: one pair and the terminator.
    EXPECT_EQ(Pairs(tips.kind(1).notify), (PairVector{{3, 10}, {-1, 0}}));

    const ab::ScoretipKind& tip = tips.kind(2);
    EXPECT_EQ(tip.count, 3);
    EXPECT_EQ(Pairs(tip.notify), (PairVector{{0, 5}, {1, -7}, {-1, 0}}));
    EXPECT_EQ(tip.motion.scatterFrames, 2);
    EXPECT_EQ(tip.motion.scatterSpeed, 0.5f);
    EXPECT_EQ(tip.motion.riseMin, 0.5f);
    EXPECT_EQ(tip.motion.riseSpan, 1.0f);
    EXPECT_EQ(tip.motion.waitFrames, 3);
    EXPECT_EQ(tip.motion.homingSpeed, 0.25f);
    // One model for both pools, an instance per token.
    std::set<const L3DObjectInstance*> instances;
    for (const std::vector<ab::ScoretipToken>& pool : tip.pools) {
        ASSERT_EQ(pool.size(), 3u);
        for (const ab::ScoretipToken& token : pool) {
            EXPECT_EQ(token.model.data, tip.pools[0][0].model.data);
            instances.insert(token.model.instance.Get());
        }
    }
    EXPECT_EQ(instances.size(), 6u);
    EXPECT_EQ(tip.active, (std::array<int32_t, 2>{0, 0}));
}

TEST_F(Scoretips, SpawnsDrawThreeValuesEachUntilThePoolIsFull)
{
    TestBattle& battle = started(twoPlayers());
    ab::ScoretipManager& tips = battle.scoretips();
    KOVRA_RAND twin = *battle.random();
    const ab::Vec3i at{1024, 2048, -512};
    for (int i = 0; i < 5; ++i)
        tips.spawn(2, 1, at);
    const ab::ScoretipKind& kind = tips.kind(2);
    EXPECT_EQ(kind.active, (std::array<int32_t, 2>{0, 3}));
    for (const ab::ScoretipToken& token : kind.pools[1]) {
        const float r1 = engineRandomValue(&twin);
        const float r2 = engineRandomValue(&twin);
        const float r3 = engineRandomValue(&twin);
        const LVec3 velocity = ab::scatterVelocity(kind.motion, r1, r2, r3);
        EXPECT_EQ(token.velocity.x, velocity.x);
        EXPECT_EQ(token.velocity.y, velocity.y);
        EXPECT_EQ(token.velocity.z, velocity.z);
        EXPECT_EQ(token.position.x, 1.0f);
        EXPECT_EQ(token.position.y, 2.0f);
        EXPECT_EQ(token.position.z, -0.5f);
        EXPECT_EQ(token.phase, ab::ScoretipPhase::scatter);
        EXPECT_EQ(token.counter, 0);
    }
    // The surplus, a pool of size 0, kinds and players outside the tables:
    // nothing spawns and nothing is drawn.
    tips.spawn(0, 0, at);
    tips.spawn(4, 0, at);
    tips.spawn(-1, 0, at);
    tips.spawn(2, 2, at);
    EXPECT_EQ(kovRandNext(&twin), kovRandNext(battle.random()));

    // An erase list: (kind, count) pairs up to the terminator; an unknown
    // kind spawns nothing, a count beyond the pool fills it.
    const ab::PairList erase{{{3, 2}, {9, 1}, {2, 5}, {ab::PAIR_LIST_END, 0}, {3, 1}}};
    tips.spawnErased(erase, 0, at);
    EXPECT_EQ(tips.kind(3).active[0], 2);
    EXPECT_EQ(tips.kind(2).active[0], 3);
}

// The thread's processor time in seconds: the load of other programs does
// not count.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

TEST_F(Scoretips, ACancelledBulletsEraseListSpawnsNoMoreThanThePoolsHold)
{
    // Through the spawner the battle gives its bullets: a count near 2^31
    // fills the pool of 3 and stops there, instead of trying every one.
    TestBattle& battle = started(twoPlayers());
    KOVRA_RAND twin = *battle.random();
    const ab::PairList erase{{{2, 0x7FFFFFFF}, {3, 1}, {2, 0x7FFFFFFF}, {ab::PAIR_LIST_END, 0}}};
    const double before = threadSeconds();
    battle.bullets()->spawnScoretips(1, erase, {0, 0, 0});
    EXPECT_LT(threadSeconds() - before, 0.5);
    EXPECT_EQ(battle.scoretips().kind(2).active, (std::array<int32_t, 2>{0, 3}));
    EXPECT_EQ(battle.scoretips().kind(3).active, (std::array<int32_t, 2>{0, 1}));
    // Three draws for each of the four tokens, none for the counts left over.
    for (int i = 0; i < 4 * 3; ++i)
        kovRandNext(&twin);
    EXPECT_EQ(kovRandNext(&twin), kovRandNext(battle.random()));
}

TEST_F(Scoretips, ACollectedTokenChangesPlacesWithTheLastActiveOne)
{
    TestBattle& battle = started(twoPlayers());
    ab::ScoretipManager& tips = battle.scoretips();
    ab::Player& player = *battle.player(0);
    player.damageTarget = {0, 0, 0};
    // Kind 3 neither scatters nor waits and homes at 0.25 a frame.
    tips.spawn(3, 0, {512, 0, 0});
    tips.spawn(3, 0, {10240, 0, 0});
    tips.spawn(3, 0, {0, 0, 20480});
    const ab::ScoretipKind& kind = tips.kind(3);
    const L3DObjectInstance* first = kind.pools[0][0].model.instance.Get();
    const L3DObjectInstance* last = kind.pools[0][2].model.instance.Get();
    tips.update();
    tips.update();
    EXPECT_EQ(kind.active[0], 3);
    EXPECT_EQ(kind.pools[0][0].phase, ab::ScoretipPhase::homing);

    const int32_t life = player.combat.parameters[0].value;
    tips.update();
    // The first token, 0.5 away, is collected; the last takes its place and
    // still moves in the same step.
    ASSERT_EQ(kind.active[0], 2);
    const ab::ScoretipToken& moved = kind.pools[0][0];
    EXPECT_EQ(moved.model.instance.Get(), last);
    EXPECT_EQ(moved.position.z, 19.75f);
    EXPECT_EQ(last->placement.position.z, 19.75f);
    EXPECT_EQ(last->placement.delta.z, moved.position.z - last->placement.previousPosition.z);
    EXPECT_EQ(kind.pools[0][1].position.x, 9.75f);
    EXPECT_EQ(kind.pools[0][2].model.instance.Get(), first);
    // A kind without a notify list changes no parameter.
    EXPECT_EQ(player.combat.parameters[0].value, life);
}

TEST_F(Scoretips, TheCollectorTakesTheNotifyList)
{
    TestBattle& battle = started(twoPlayers());
    ab::ScoretipManager& tips = battle.scoretips();
    ab::Player& collector = *battle.player(1);
    collector.damageTarget = {0, 0, 0};
    tips.spawn(2, 1, {0, 0, 0});
    int frames = 0;
    while (tips.kind(2).active[1] > 0 && frames < 60) {
        tips.update();
        ++frames;
    }
    EXPECT_EQ(tips.kind(2).active[1], 0);
    // Two scatter frames and three waiting ones come first.
    EXPECT_GT(frames, 5);
    // 10 + 5 within [0, 100]; parameter 1 has no range and keeps -7.
    EXPECT_EQ(collector.combat.parameters[0].value, 15);
    EXPECT_EQ(collector.combat.parameters[1].value, -7);
    EXPECT_EQ(collector.combat.parameters[2].value, 50);
    EXPECT_EQ(battle.player(0)->combat.parameters[0].value, 10);
}

TEST_F(Scoretips, TheTokensOfAnAbsentPlayerStandStill)
{
    ab::EngineSetup setup = twoPlayers();
    setup.players[1].clear();
    TestBattle& battle = started(setup);
    ab::ScoretipManager& tips = battle.scoretips();
    tips.spawn(3, 0, {});
    tips.spawn(3, 1, {});
    tips.update();
    EXPECT_EQ(tips.kind(3).pools[0][0].phase, ab::ScoretipPhase::wait);
    EXPECT_EQ(tips.kind(3).pools[1][0].phase, ab::ScoretipPhase::scatter);
    EXPECT_EQ(tips.kind(3).active[1], 1);
}

TEST_F(Scoretips, RedefinitionsAndCountChangesEndTheTokensOnTheField)
{
    TestBattle& battle = make(twoPlayers());
    std::vector<std::array<int32_t, 3>> seen;
    battle.beforeFrame = [](TestBattle& b, int frame) {
        if (frame == 0) {
            b.scoretips().spawn(2, 0, {});
            b.scoretips().spawn(2, 1, {});
            b.scoretips().spawn(3, 0, {});
        }
        // A live kind redefined, then two kinds, then none.
        const int orders[] = {0, 5, 1, 6};
        if (frame > 0)
            order(b.systemScript(), orders[frame]);
    };
    battle.afterFrame = [&](TestBattle& b, int) {
        const ab::ScoretipManager& tips = b.scoretips();
        const int32_t kinds = static_cast<int32_t>(tips.kindCount());
        const int32_t second = kinds > 2 ? tips.kind(2).active[0] + tips.kind(2).active[1] : -1;
        const int32_t third = kinds > 3 ? tips.kind(3).active[0] : -1;
        seen.push_back({kinds, second, third});
    };
    runFrames(4);
    const std::vector<std::array<int32_t, 3>> expected = {{4, 2, 1}, {4, 0, 1}, {2, -1, -1}, {0, -1, -1}};
    EXPECT_EQ(seen, expected);
}

TEST_F(Scoretips, ARedefinedKindTakesItsNewTable)
{
    TestBattle& battle = make(twoPlayers());
    battle.beforeFrame = [](TestBattle& b, int frame) {
        if (frame == 0)
            order(b.systemScript(), 5);
    };
    runFrames(1);
    const ab::ScoretipKind& kind = battle.scoretips().kind(2);
    EXPECT_EQ(kind.count, 1);
    EXPECT_EQ(kind.pools[0].size(), 1u);
    EXPECT_EQ(Pairs(kind.notify), (PairVector{{0, 1}, {-1, 0}}));
    EXPECT_EQ(kind.motion.waitFrames, 0);
}

TEST_F(Scoretips, BadDefinitionsAreReportedAndLeaveTheKindsWhole)
{
    struct Case {
        int order;
        std::u16string error;
    };
    // A kind outside the table, a pool beyond the limit, a model that does
    // not load, a notify list that is no array, too many kinds.
    const std::vector<Case> cases = {{2, u"[] Script Error: index out of range(9)"},
                                     {3, u"[] Script Error: index out of range(4097)"},
                                     {4, u""},
                                     {7, u""},
                                     {8, u"[] Script Error: index out of range(4097)"}};
    for (const Case& c : cases) {
        reports().clear();
        TestBattle& battle = make(twoPlayers());
        battle.beforeFrame = [&c](TestBattle& b, int frame) {
            if (frame == 0)
                order(b.systemScript(), c.order);
        };
        EXPECT_THROW(runFrames(2), LExceptGame) << c.order;
        const std::vector<std::u16string> texts = errors();
        ASSERT_FALSE(texts.empty()) << c.order;
        if (!c.error.empty()) {
            EXPECT_EQ(texts.back(), c.error);
        }
        const ab::ScoretipManager& tips = battle.scoretips();
        ASSERT_EQ(tips.kindCount(), 4u);
        EXPECT_EQ(tips.kind(0).count, 0) << c.order;
        EXPECT_TRUE(tips.kind(0).pools[0].empty()) << c.order;
        EXPECT_EQ(tips.kind(2).count, 3) << c.order;
    }
}

TEST_F(Scoretips, EffectsKeyedToATokenEndWithIt)
{
    tools::effect::EffectFile file;
    file.roots.resize(1);
    file.roots[0].flags = EFFECT_KEYED | EFFECT_OWNED;
    putFile("system/effect/effdef.dat", tools::effect::WriteDefinition({}));
    putFile("system/effect/effdata.dat", tools::effect::WriteEffects(file));
    TestBattle& battle = started(twoPlayers());
    ab::ScoretipManager& tips = battle.scoretips();
    battle.player(0)->damageTarget = {0, 0, 0};
    tips.spawn(3, 0, {512, 0, 0});
    tips.spawn(3, 0, {10240, 0, 0});
    L3DEffectManager& effects = *l3dGetEffectManager(*system->renderer());
    L3D_EFFECT_DATA* data = effects.GetHeadData().Get();
    ASSERT_NE(data, nullptr);
    for (const ab::ScoretipToken& token : tips.kind(3).pools[0]) {
        L3DObjectInstance* instance = token.model.instance.Get();
        effects.PlayNoTrail(data, 0, L3D_EFFECT_LIFE_UNLIMITED, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}, instance,
                            &instance->placement);
    }
    auto playing = [&effects] {
        size_t n = 0;
        for (const L3D_EFFECT_WORKROOT* root = effects.activeHead; root; root = root->next)
            ++n;
        return n;
    };
    EXPECT_EQ(playing(), 3u);
    for (int i = 0; i < 3; ++i)
        tips.update();
    // The first token was collected; the second ends with the clear; the
    // third was never spawned, so nothing ends its effect.
    EXPECT_EQ(tips.kind(3).active[0], 1);
    EXPECT_EQ(playing(), 2u);
    tips.clear();
    EXPECT_EQ(playing(), 1u);
}

TEST_F(Scoretips, DrawingShowsEveryTokenOnTheField)
{
    TestBattle& battle = started(twoPlayers());
    ab::ScoretipManager& tips = battle.scoretips();
    L3DRenderer& renderer = *system->renderer();
    LMat identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    renderer.SetViewProj(identity, identity);
    const ab::Stage& stage = battle.stage();
    auto draws = [&] {
        fake->log.clear();
        tips.draw(renderer, stage.lightDirection, stage.lightColor, stage.ambientColor);
        return fake->log.count("DrawIndexedPrimitive");
    };
    EXPECT_EQ(draws(), 0u);
    tips.spawn(3, 0, {});
    const size_t one = draws();
    EXPECT_GT(one, 0u);
    // Tokens of both pools and of several kinds; cleared ones are gone.
    tips.spawn(3, 1, {});
    tips.spawn(2, 0, {});
    EXPECT_EQ(draws(), 3 * one);
    tips.clear();
    EXPECT_EQ(draws(), 0u);
    EXPECT_EQ(tips.kind(2).count, 3);
}

// Everything the battle's future depends on with scoretips on the field.
uint64_t scoretipStateHash(TestBattle& battle)
{
    battletest::StateHash hash;
    hash.foldBattle(battle);
    const ab::ScoretipManager& tips = battle.scoretips();
    for (size_t k = 0; k < tips.kindCount(); ++k) {
        const ab::ScoretipKind& kind = tips.kind(k);
        for (size_t pool = 0; pool < 2; ++pool) {
            hash.fold(kind.active[pool]);
            for (int32_t i = 0; i < kind.active[pool]; ++i) {
                const ab::ScoretipToken& token = kind.pools[pool][static_cast<size_t>(i)];
                hash.fold(token.position);
                hash.fold(token.velocity);
                hash.fold(token.phase);
                hash.fold(token.counter);
            }
        }
    }
    return hash.value();
}

class ScoretipReplays : public Scoretips {
protected:
    // The per-frame hashes of a battle in which both players walk while
    // input 0 is held and tokens burst out beside them every few frames.
    std::vector<uint64_t> play(const ab::EngineSetup& setup)
    {
        TestBattle& battle = make(setup);
        std::vector<uint64_t> hashes;
        battle.beforeFrame = [&](TestBattle& b, int frame) {
            keyboard.values[0] = (frame / 9) % 2 ? 1.0f : 0.0f;
            if (frame % 6 == 0) {
                const int32_t owner = (frame / 6) % 2;
                const ab::PairList erase{{{2, 2}, {3, 1}, {ab::PAIR_LIST_END, 0}}};
                b.scoretips().spawnErased(erase, owner, b.player(static_cast<size_t>(1 - owner))->position);
            }
        };
        battle.afterFrame = [&](TestBattle& b, int) {
            hashes.push_back(scoretipStateHash(b));
            lives = {b.player(0)->combat.parameters[0].value, b.player(1)->combat.parameters[0].value};
        };
        runFrames(120);
        this->battle.reset();
        return hashes;
    }

    std::array<int32_t, 2> lives{};
};

TEST_F(ScoretipReplays, AReplayReproducesTheTokensFrameByFrame)
{
    plugKeyboard();
    ab::EngineSetup recording = twoPlayers();
    recording.inputHistorySave = path("tips.rep");
    const std::vector<uint64_t> recorded = play(recording);
    ASSERT_EQ(recorded.size(), 120u);
    std::fill(keyboard.values.begin(), keyboard.values.end(), 0.0f);
    ab::EngineSetup replaying = twoPlayers();
    replaying.controllers[0].deviceSlot = -1;
    replaying.inputHistoryReplay = path("tips.rep");
    // Tokens were collected: both players gained from them.
    EXPECT_GT(lives[0], 10);
    EXPECT_GT(lives[1], 10);
    EXPECT_EQ(play(replaying), recorded);
}

} // namespace
