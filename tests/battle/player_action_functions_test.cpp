// The player natives for effects, attacks and quiescence, in a battle.
#include "tests/battle/action_battle_fixture.h"
#include "tests/battle/battle_script_support.h"

#include "base/lerr/lexcept_game.h"
#include "model/effect/l3d_effect_manager.h"
#include "render/renderer/l3d_renderer.h"
#include "tools/effect/effect_writer.h"

#include <cmath>
#include <map>

namespace {

using battletest::Pairs;
using battletest::TestBattle;
using PairVector = std::vector<std::pair<int32_t, int32_t>>;

// Adds helpers to read a script global as an integer and to find the latest error report.
class PlayerActions : public battletest::ActionBattleFixture {
protected:
    // Reads the named global from the machine's root table as an integer.
    static SQInteger globalOf(ScriptVM* machine, const char16_t* name)
    {
        return scripttest::integerOf(machine->getRootTable().get(name));
    }

    // Keeps overwriting with each error-level report, so the last one wins; the result is empty
    // when none was reported.
    std::u16string lastError() const
    {
        std::u16string text;
        for (const Report& report : reports())
            if (report.level == KOV_REPORT_ERROR)
                text = report.text;
        return text;
    }
};

// Effect files of `roots` empty effects each.
std::string effectFile(size_t roots)
{
    // `roots` default roots, serialized in the effect file format.
    tools::effect::EffectFile file;
    file.roots.resize(roots);
    return tools::effect::WriteEffects(file);
}

// A snapshot of the active effect root taken after a frame: the position is the placement matrix's
// translation row, and the scale is the scale matrix's diagonal.
struct PlayedEffect {
    const L3D_EFFECT_DATA* data;
    const L3D_EFFECT_ROOTDEF* def;
    uint32_t life;
    LVec3 position;
    LQuat rotation;
    LVec3 scale;
};

TEST_F(PlayerActions, ShowEffectPlaysOnTheCurrentModelWithTheTablesSettings)
{
    // The system file holds two roots and player 0's own file holds four, so each expected number
    // below exists in its data.
    putFile("system/effect/effdef.dat", tools::effect::WriteDefinition({}));
    putFile("system/effect/effdata.dat", effectFile(2));
    putFile("player0/effdata.dat", effectFile(4));
    TestBattle& battle = make(twoPlayers());
    std::vector<PlayedEffect> played;
    // Frame n runs order n + 1 in player 0's script, so frames 0 to 4 run orders 1 to 5, one
    // effect call each.
    battle.beforeFrame = [](TestBattle& b, int frame) { order(b.player(0)->script(), frame + 1); };
    // After each frame, records the head of the manager's active list; the asserts stop the test
    // when no effect is playing.
    battle.afterFrame = [&](TestBattle&, int) {
        L3DEffectManager* effects = l3dGetEffectManager(*system->renderer());
        ASSERT_NE(effects, nullptr);
        ASSERT_NE(effects->activeHead, nullptr);
        const L3D_EFFECT_WORKROOT& root = *effects->activeHead;
        played.push_back({root.data, root.def, root.life,
                          {root.placement.m[3][0], root.placement.m[3][1], root.placement.m[3][2]}, root.rotation,
                          {root.scaleMatrix.m[0][0], root.scaleMatrix.m[1][1], root.scaleMatrix.m[2][2]}});
    };
    runFrames(5);
    ASSERT_EQ(played.size(), 5u);
    // The expected data pointers are the current instance's own and shared effect tables.
    const L3DObjectInstance& model = *battle.player(0)->currentInstance();
    // sqrt(0.5) is the sine and cosine of 45 degrees, the half angle of a quarter turn.
    const float s = std::sqrt(0.5f);
    struct Expected {
        const L3D_EFFECT_DATA* data;
        uint32_t number;
        uint32_t life;
        LVec3 position;
        LQuat rotation;
        LVec3 scale;
    };
    const std::vector<Expected> expected = {
        // (3, {}): the model's own effect 3 with every default.
        {model.ownEffects.Get(), 3, L3D_EFFECT_LIFE_UNLIMITED, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}},
        // The system's effects; 450 degrees about a longer y axis is 90.
        {model.sharedEffects.Get(), 1, 30, {1, 2, 0.5f}, {0, s, 0, s}, {2, 3, 4}},
        // -90 degrees is 270.
        {model.ownEffects.Get(), 0, L3D_EFFECT_LIFE_UNLIMITED, {0, 0, 0}, {0, s, 0, -s}, {1, 1, 1}},
        // A quarter turn about x, then one about y.
        {model.ownEffects.Get(), 0, L3D_EFFECT_LIFE_UNLIMITED, {0, 0, 0}, {0.5f, 0.5f, -0.5f, 0.5f}, {1, 1, 1}},
        // A zero axis turns nothing.
        {model.ownEffects.Get(), 0, L3D_EFFECT_LIFE_UNLIMITED, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        const PlayedEffect& got = played[i];
        const Expected& want = expected[i];
        ASSERT_NE(want.data, nullptr);
        EXPECT_EQ(got.data, want.data) << i;
        // The root definition is compared by address: the entry with the expected number inside
        // the expected data.
        EXPECT_EQ(got.def, &want.data->roots[want.number]) << i;
        EXPECT_EQ(got.life, want.life) << i;
        EXPECT_EQ(got.position.x, want.position.x) << i;
        EXPECT_EQ(got.position.y, want.position.y) << i;
        EXPECT_EQ(got.position.z, want.position.z) << i;
        // Rotations go through trigonometry and are compared within 1e-6; positions and scales
        // must match exactly.
        EXPECT_NEAR(got.rotation.x, want.rotation.x, 1e-6f) << i;
        EXPECT_NEAR(got.rotation.y, want.rotation.y, 1e-6f) << i;
        EXPECT_NEAR(got.rotation.z, want.rotation.z, 1e-6f) << i;
        EXPECT_NEAR(got.rotation.w, want.rotation.w, 1e-6f) << i;
        EXPECT_EQ(got.scale.x, want.scale.x) << i;
        EXPECT_EQ(got.scale.y, want.scale.y) << i;
        EXPECT_EQ(got.scale.z, want.scale.z) << i;
    }
}

// Order 10, given in frame 0, defines the attack; player 1's controller status 0 is set before
// every frame of the 12.
TEST_F(PlayerActions, AnAttackDefinedByTheScriptHitsOnceAndSpawnsNoScoretips)
{
    TestBattle& battle = make(twoPlayers());
    battle.beforeFrame = [](TestBattle& b, int frame) {
        b.player(1)->controller()->setStatus(0, true);
        if (frame == 0)
            order(b.player(0)->script(), 10);
    };
    runFrames(12);
    // The script printed exactly one line each for pending, set and cleared.
    EXPECT_EQ(printedStarting("pending "), std::vector<std::string>{"pending 0"});
    EXPECT_EQ(printedStarting("set "), std::vector<std::string>{"set true"});
    EXPECT_EQ(printedStarting("cleared "), std::vector<std::string>{"cleared 0"});
    const ab::Player& attacker = *battle.player(0);
    // One attack, whose notify pair {0, -3} and erase pair {2, 1} are each followed by the -1
    // terminator.
    ASSERT_EQ(attacker.combat.attacks.size(), 1u);
    EXPECT_EQ(Pairs(attacker.combat.attacks[0].notify), (PairVector{{0, -3}, {-1, 0}}));
    EXPECT_EQ(Pairs(attacker.combat.attacks[0].erase), (PairVector{{2, 1}, {-1, 0}}));
    // The handle is no plain list index, and the hit spent it.
    EXPECT_GT(globalOf(attacker.script(), u"attack"), 1);
    EXPECT_EQ(attacker.combat.pendingAttack, 0);
    // The hit left player 1's parameter 0 at 7.
    EXPECT_EQ(battle.player(1)->combat.parameters[0].value, 7);
    // A player's attack keeps its erase list without applying it.
    EXPECT_EQ(battle.scoretips().kind(2).active, (std::array<int32_t, 2>{0, 0}));
}

// Player 1 gets either player 0's handle (order 12) or 1 (order 13). Both are refused with "index
// out of range" naming the refused value, and player 1's pendingAttack stays 0.
TEST_F(PlayerActions, AttackHandlesOfAnotherPlayerOrKindAreRefused)
{
    struct Case {
        // The order player 1 runs after player 0 defined its attack.
        int order;
        bool foreign;
    };
    for (const Case& c : {Case{12, true}, Case{13, false}}) {
        // Cleared per case, so lastError sees only this battle's reports.
        reports().clear();
        TestBattle& battle = make(twoPlayers());
        SQInteger handle = 0;
        battle.beforeFrame = [&](TestBattle& b, int frame) {
            if (frame == 0)
                order(b.player(0)->script(), 10);
            if (frame == 1) {
                // In frame 1, after player 0's order from frame 0 has defined the attack, the
                // handle is copied into player 1's root table as "foreign".
                handle = globalOf(b.player(0)->script(), u"attack");
                b.player(1)->script()->getRootTable().setInteger(u"foreign", handle);
                order(b.player(1)->script(), c.order);
            }
        };
        EXPECT_THROW(runFrames(3), LExceptGame) << c.order;
        // The foreign case names player 0's handle; the other case names 1.
        const SQInteger refused = c.foreign ? handle : 1;
        EXPECT_EQ(lastError(), u"[] Script Error: index out of range(" + kovUtf8ToUtf16(std::to_string(refused)) + u")");
        EXPECT_EQ(battle.player(1)->combat.pendingAttack, 0);
    }
}

// A definition that fails under order 11 throws, reports an error and leaves the attack list
// empty.
TEST_F(PlayerActions, AFailingAttackDefinitionAddsNothing)
{
    TestBattle& battle = make(twoPlayers());
    battle.beforeFrame = [](TestBattle& b, int frame) {
        if (frame == 0)
            order(b.player(0)->script(), 11);
    };
    EXPECT_THROW(runFrames(2), LExceptGame);
    EXPECT_FALSE(lastError().empty());
    EXPECT_TRUE(battle.player(0)->combat.attacks.empty());
}

TEST_F(PlayerActions, QuiescenceRequestsFromTheScript)
{
    struct Case {
        int order;
        // The frames in which player 0 owned the quiescence; player 1's
        // script ran in every other frame.
        std::vector<int> owned;
    };
    // Requested in frame 0: the last request of the frame wins; 0 starts
    // nothing; 1 gives frame 1 only.
    const std::vector<Case> cases = {
        {20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {21, {}},
        {22, {1}},
    };
    // Thirteen frames cover the longest case: frames 1 to 10 owned, then a few frames after it
    // ends.
    constexpr int frames = 13;
    for (const Case& c : cases) {
        reports().clear();
        make(twoPlayers());
        // c is captured by reference; the cases vector outlives every runFrames call.
        battle->beforeFrame = [&c](TestBattle& b, int frame) {
            if (frame == 0)
                order(b.player(0)->script(), c.order);
        };
        runFrames(frames);
        // Player 0 reports in every frame, player 1 after it when it steps:
        // a frame stays in `still` unless player 1 reported in it.
        int frame = -1;
        std::vector<int> owned;
        std::vector<int> still;
        for (const std::string& line : printed()) {
            if (line.starts_with("owner 0 ")) {
                ++frame;
                if (line == "owner 0 true")
                    owned.push_back(frame);
                still.push_back(frame);
            } else if (line.starts_with("owner 1 ") && !still.empty() && still.back() == frame) {
                still.pop_back();
            }
        }
        // Player 0 printed once per frame, so the last index is frames - 1, which is 12.
        EXPECT_EQ(frame, frames - 1) << c.order;
        EXPECT_EQ(owned, c.owned) << c.order;
        // still equal to owned means player 1 reported in exactly the frames player 0 did not own.
        EXPECT_EQ(still, c.owned) << c.order;
    }
}

} // namespace
