// Players driven by a brain script: the controller the set-up makes, the
// edges its values give, the task switch, the brain's natives and its own
// generator.
#include "tests/battle/battle_engine_fixture.h"

#include "battle/brain/ab_controller_brain.h"
#include "battle/core/ab_actor_random.h"

#include "base/kov/kovrand.h"
#include "game/engine/engine_random.h"
#include "game/script/script_vec3.h"
#include "tests/game/script_test_support.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using battletest::BattleFixture;
using battletest::TestBattle;

// Fixture whose tests each build a battle with player 1 driven by a brain script from the test
// script directory; the helpers reach that brain's script machine and turn its answers and the
// controller's flags into plain values to compare.
class Brains : public BattleFixture {
protected:
    // Both players, player 1 driven by the test brain `name` at level 3.
    ab::EngineSetup brainOnPlayer1(const std::string& name)
    {
        // The brain is copied into the fixture's temporary directory first, because the set-up
        // names it there through dir(name) and the battle loads it from that path.
        std::filesystem::copy(FACEOFF_TEST_SCRIPT_DIR "/brain/" + name, std::filesystem::path(temp.path()) / name);
        ab::EngineSetup setup = twoPlayers();
        // Only player 1 gets the brain; player 0 keeps what twoPlayers() gave it, which the first
        // test checks is no controller at all.
        setup.controllers[1].brain = dir(name);
        // Level 3 is what brain.level() and the brainGetLevel native are later expected to report.
        setup.controllers[1].brainLevel = 3;
        return setup;
    }

    static ab::ControllerBrain& brainOf(TestBattle& battle, size_t player)
    {
        // The cast is only right for a player whose controller is a brain; the tests call it only
        // for player 1 of a brain set-up, whose type the first test checks.
        return static_cast<ab::ControllerBrain&>(*battle.player(player)->controller());
    }

    // Calls a function of the brain's root table (a native or the script's)
    // from the host, between frames.
    template <typename... Args>
    static ScriptObject callBrain(TestBattle& battle, const char16_t* name, const Args&... args)
    {
        // Every call goes to player 1's brain, whatever player the native is asked about.
        ScriptVM& machine = *brainOf(battle, 1).script();
        // The function is looked up by name in the root table, so natives and functions the script
        // defines are reached the same way.
        ScriptCall prepared = machine.prepareCall(machine.getRootTable().get(name));
        (scripttest::pushArgument(machine.vm(), args), ...);
        // The count is given after the fold above has pushed each argument in order, and it equals
        // the number pushed.
        prepared.countArguments(sizeof...(Args));
        return prepared.invoke();
    }

    // A Vec3 the brain answered, copied out while the value is held.
    static std::array<float, 3> vectorOf(const ScriptObject& value)
    {
        // scriptGetVec3 gives null for a value that is no Vec3; the check records that failure and
        // the zero array returned keeps the later comparison from reading through null.
        const Vec3* vector = scriptGetVec3(value);
        EXPECT_NE(vector, nullptr);
        return vector ? std::array<float, 3>{vector->x, vector->y, vector->z} : std::array<float, 3>{};
    }

    static std::array<float, 3> unitsAsFloats(const ab::Vec3i& value)
    {
        // Positions are held in fixed-point units; converting them the same way as the natives do
        // lets the test compare floats exactly.
        return {ab::fixedToFloat(value.x), ab::fixedToFloat(value.y), ab::fixedToFloat(value.z)};
    }

    static uint32_t flagsOf(const ControllerState& state, int input)
    {
        return (state.event[input] ? 1u : 0u) | (state.status[input] ? 2u : 0u) | (state.intr[input] ? 4u : 0u);
    }
};

// Bit values for flagsOf, used to write the expected table compactly.
constexpr uint32_t E = 1; // event
constexpr uint32_t S = 2; // status
constexpr uint32_t I = 4; // intr

TEST_F(Brains, ABrainDirectoryGivesABrainThatStartsAfterBothPlayers)
{
    TestBattle& battle = make(brainOnPlayer1("look"));
    // One frame is enough for both players and the brain to be set up and for their init output to
    // be printed.
    runFrames(1);
    ASSERT_NE(battle.player(1), nullptr);
    EXPECT_EQ(battle.player(1)->controller()->getType(), ControllerType::Brain);
    EXPECT_EQ(battle.player(0)->controller()->getType(), ControllerType::None);
    const ab::ControllerBrain& brain = brainOf(battle, 1);
    EXPECT_EQ(brain.level(), 3);
    EXPECT_EQ(brain.player(), 1);
    EXPECT_EQ(brain.directory(), battle.brainDirectory(1));
    const std::vector<std::string> lines = printed();
    const auto player1 = std::find(lines.begin(), lines.end(), "player init 1");
    const auto body = std::find(lines.begin(), lines.end(), "brain body 1");
    ASSERT_NE(body, lines.end());
    // The player's init line must come before the brain's body runs, so the brain starts only
    // after the players exist.
    EXPECT_LT(player1, body);
    // The brain's init follows its body at once and sees the level from the set-up.
    EXPECT_EQ(*(body + 1), "brain init 1 level 3");
    const std::string player0 = kovUtf16ToUtf8(battle.playerDirectory(0));
    const std::string player1Dir = kovUtf16ToUtf8(battle.playerDirectory(1));
    // At init the brain can already name both players by their directories.
    EXPECT_EQ(*(body + 2), "brain sees " + player0 + " and " + player1Dir);
}

TEST_F(Brains, ADeviceInItsSlotComesBeforeTheBrain)
{
    plugKeyboard();
    ab::EngineSetup setup = brainOnPlayer1("look");
    // Player 1 has both a device slot and a brain; with a keyboard plugged, the device wins and
    // the brain is not used.
    setup.controllers[1].deviceSlot = 0;
    setup.controllers[0].brain = dir("look");
    TestBattle& battle = make(setup);
    runFrames(1);
    EXPECT_EQ(battle.player(0)->controller()->getType(), ControllerType::Device);
    EXPECT_EQ(battle.player(1)->controller()->getType(), ControllerType::Device);
}

TEST_F(Brains, ValuesGiveTheFlagsOfAPad)
{
    TestBattle& battle = make(brainOnPlayer1("edges"));
    std::vector<ControllerState> states;
    // The state is copied each frame, since the controller's state is rewritten on the next one.
    battle.afterFrame = [&](TestBattle& b, int) { states.push_back(b.player(1)->controller()->state()); };
    runFrames(4);
    ASSERT_EQ(states.size(), 4u);
    // Per frame, the flags of inputs 0 to 4 as the script sets
    // 0.5 | 0.4999 | 0, 1, 1 | 0.005, 0.995 | 0.02, 0.995, then nothing.
    const uint32_t expected[4][5] = {
        {E | S, 0, 0, 0, 0},
        {S, 0, E | S | I, E | S | I, E | S},
        {S, 0, S, S, S},
        {0, 0, 0, 0, 0},
    };
    // Each mismatch names its frame and input; input 4 shows the rule: it reaches 0.995 from 0.02,
    // above 0.01, so it gets E | S but no I.
    for (size_t frame = 0; frame < states.size(); ++frame)
        for (int input = 0; input < 5; ++input)
            EXPECT_EQ(flagsOf(states[frame], input), expected[frame][input]) << frame << " " << input;
    // The stored value stays as the script set it, even below the 0.5 that makes an input held.
    EXPECT_EQ(states[1].value[1], 0.4999f);
    // Every frame starts from 0: what the script no longer sets is 0.
    EXPECT_EQ(states[3].value[0], 0.0f);
}

TEST_F(Brains, WhileTasksAreDisabledTheBrainKeepsItsStateAndDoesNotStep)
{
    TestBattle& battle = make(brainOnPlayer1("edges"));
    std::vector<ControllerState> states;
    battle.beforeFrame = [&](TestBattle& b, int frame) {
        // The switch is set before frame 1 runs, but the test below finds frame 1 still stepped.
        if (frame == 1)
            b.setTaskEnable(false);
        if (frame == 3)
            b.setTaskEnable(true);
    };
    battle.afterFrame = [&](TestBattle& b, int) { states.push_back(b.player(1)->controller()->state()); };
    runFrames(5);
    ASSERT_EQ(states.size(), 5u);
    // The switch is seen from the next frame: frames 2 and 3 are off.
    for (size_t frame : {2u, 3u}) {
        // While disabled, flags and values are left exactly as frame 1 produced them, not cleared.
        EXPECT_EQ(states[frame].flagMask(), states[1].flagMask()) << frame;
        EXPECT_EQ(states[frame].value, states[1].value) << frame;
    }
    // Five frames run but only three steps print: frames 0, 1 and 4, so the disabled frames do not
    // advance the script.
    const std::vector<std::string> steps = {"brain step 0", "brain step 1", "brain step 2"};
    std::vector<std::string> lines;
    for (const std::string& line : printed())
        if (line.starts_with("brain step"))
            lines.push_back(line);
    EXPECT_EQ(lines, steps);
    // Back on, the script goes on with its third row, against the flags
    // kept: held inputs give no new event.
    EXPECT_EQ(flagsOf(states[4], 0), S);
    EXPECT_EQ(flagsOf(states[4], 2), S);
    EXPECT_EQ(flagsOf(states[4], 3), S);
}

TEST_F(Brains, NativesLookAtBothPlayersAndTheStage)
{
    TestBattle& battle = make(brainOnPlayer1("look"));
    // Two frames pass so the natives are called on a running battle, between frames.
    runFrames(2);
    EXPECT_EQ(scripttest::integerOf(callBrain(battle, u"brainGetLevel")), 3);
    EXPECT_EQ(scripttest::integerOf(callBrain(battle, u"brainGetPlayerId")), 1);
    // A player's name, as the brain sees it, is that player's directory.
    EXPECT_EQ(scripttest::stringOf(callBrain(battle, u"playerGetName", SQInteger{0})),
              std::u16string(battle.playerDirectory(0)));
    // The parameter is written straight into the player, and the native reads that live value
    // back.
    battle.player(0)->combat.parameters[0].value = 42;
    EXPECT_EQ(scripttest::integerOf(callBrain(battle, u"playerGetParameterValue", SQInteger{0}, SQInteger{0})), 42);
    // For both players, position, damage target and rotation are compared with the player's own
    // fields converted the same way the natives convert them.
    for (SQInteger p : {0, 1}) {
        const ab::Player& player = *battle.player(static_cast<size_t>(p));
        const ScriptObject cylinder = callBrain(battle, u"playerGetCollMove", p);
        EXPECT_EQ(cylinder.getFloat(u"radius"), 0.5f);
        EXPECT_EQ(cylinder.getFloat(u"top"), 1.5f);
        EXPECT_EQ(cylinder.getFloat(u"bottom"), 0.0f);
        EXPECT_EQ(vectorOf(callBrain(battle, u"playerGetPos", p)), unitsAsFloats(player.position));
        EXPECT_EQ(vectorOf(callBrain(battle, u"playerGetDamageTarget", p)), unitsAsFloats(player.damageTarget));
        EXPECT_EQ(scripttest::floatOf(callBrain(battle, u"playerGetRot", p)), ab::angleToDegrees(player.rotationAngle));
    }
    // In this set-up player 1 stands one unit down z and player 0 faces about 180 degrees; the
    // angle gets a small tolerance for conversion.
    EXPECT_EQ(vectorOf(callBrain(battle, u"playerGetPos", SQInteger{1})), (std::array<float, 3>{0.0f, 0.0f, -1.0f}));
    EXPECT_NEAR(scripttest::floatOf(callBrain(battle, u"playerGetRot", SQInteger{0})), 180.0f, 0.05f);
    const ab::Box& box = battle.stage().moveBox;
    const ScriptObject stage = callBrain(battle, u"stageGetCollMove");
    // The stage's move box is reported field by field as floats.
    EXPECT_EQ(stage.getFloat(u"minX"), ab::fixedToFloat(box.min.x));
    EXPECT_EQ(stage.getFloat(u"minY"), ab::fixedToFloat(box.min.y));
    EXPECT_EQ(stage.getFloat(u"minZ"), ab::fixedToFloat(box.min.z));
    EXPECT_EQ(stage.getFloat(u"maxX"), ab::fixedToFloat(box.max.x));
    EXPECT_EQ(stage.getFloat(u"maxY"), ab::fixedToFloat(box.max.y));
    EXPECT_EQ(stage.getFloat(u"maxZ"), ab::fixedToFloat(box.max.z));
    // Index 15 is the last accepted input (16 is refused below), and the value lands in the
    // controller that getValue reads.
    callBrain(battle, u"ctrlSetValue", SQInteger{15}, 0.75);
    EXPECT_EQ(battle.player(1)->controller()->getValue(15), 0.75f);
}

TEST_F(Brains, IndexesOutsideTheirTablesAreRefused)
{
    TestBattle& battle = make(brainOnPlayer1("look"));
    runFrames(1);
    struct Case {
        std::function<void()> call;
        const char16_t* text;
    };
    // Each case passes one index just outside its table; the fatal text ends with that index.
    const Case cases[] = {
        {[&] { callBrain(battle, u"playerGetPos", SQInteger{2}); }, u"index out of range(2)"},
        {[&] { callBrain(battle, u"playerGetRot", SQInteger{-1}); }, u"index out of range(-1)"},
        {[&] { callBrain(battle, u"playerGetParameterValue", SQInteger{1}, SQInteger{1}); }, u"index out of range(1)"},
        {[&] { callBrain(battle, u"ctrlSetValue", SQInteger{16}, 1.0); }, u"index out of range(16)"},
        {[&] { callBrain(battle, u"ctrlSetValue", SQInteger{-1}, 1.0); }, u"index out of range(-1)"},
    };
    // fatalText runs the call and returns the fatal message; only its ending is checked, since the
    // start may name context.
    for (const Case& c : cases)
        EXPECT_TRUE(fatalText(c.call).ends_with(c.text)) << kovUtf16ToUtf8(c.text);
}

TEST_F(Brains, AMissingPlayerIsRefused)
{
    // Only player 0, driven by the brain that looks at both players when it
    // starts.
    ab::EngineSetup setup = brainOnPlayer1("look");
    // Player 0 takes player 1's brain and player 1 is removed, so when the brain looks at both
    // players at start it asks for player 1 and fails in the first frame.
    setup.controllers[0] = setup.controllers[1];
    setup.players[1].clear();
    make(setup);
    EXPECT_TRUE(fatalText([&] { runFrames(1); }).ends_with(u"index out of range(1)"));
}

TEST_F(Brains, RandomNativesDrawFromTheBrainsOwnGenerator)
{
    TestBattle& battle = make(brainOnPlayer1("look"));
    runFrames(1);
    KOVRA_RAND shared;
    // The battle's shared generator is snapshotted byte for byte so any draw from it would show.
    std::memcpy(&shared, battle.random(), sizeof shared);
    const ScriptObject rolls = callBrain(battle, u"rolls", SQInteger{5});
    // The battle's generator did not move.
    EXPECT_EQ(std::memcmp(&shared, battle.random(), sizeof shared), 0);
    // The brain's sequence follows from the battle's seed, its kind and its
    // player, and another player's brain gets another one.
    EXPECT_NE(ab::actorRandomSeed(battle.seed(), ab::ActorRandomKind::Brain, 1),
              ab::actorRandomSeed(battle.seed(), ab::ActorRandomKind::Brain, 0));
    // A generator built from the same seed, kind and player gives the brain's draws, so each of
    // the five rolls must match its next value in the range 0 to 1000000.
    const ab::ActorRandom twin(battle.seed(), ab::ActorRandomKind::Brain, 1);
    ASSERT_EQ(rolls.getSize(), 5);
    for (SQInteger i = 0; i < 5; ++i)
        EXPECT_EQ(rolls.getIntegerAt(i), engineRandomRange(twin.get(), 0, 1000000)) << i;
}

} // namespace
