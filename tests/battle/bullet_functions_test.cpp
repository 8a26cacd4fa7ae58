// The bullet natives of the player scripts: definitions read from their
// tables, firing with its keys and reservations, a failing definition, and
// replays of battles full of random bullets.
#include "tests/battle/bullet_fixture.h"
#include "tests/battle/battle_state_hash.h"

#include "battle/bullet/ab_bullet_math.h"

#include "base/kov/kovrand.h"

#include <cmath>
#include <sstream>

namespace {

using ab::Bullet;
using battletest::BulletFixture;
using battletest::TestBattle;

// Every test here runs player 0 on the "player" bullet script, copied over the fixture's script
// before the battle is made; player 1 keeps the fixture's own.
class BulletNatives : public BulletFixture {
protected:
    void SetUp() override
    {
        BulletFixture::SetUp();
        // A base set-up that could not prepare its files leaves the scripts alone.
        if (!ready)
            return;
        useScript("player0", "player");
    }

    // The handles the shooter printed: shot, spray, child, straight, random,
    // tiny.
    std::vector<int32_t> handles()
    {
        // Only the first printed line that starts with "handles " counts; no such line gives an
        // empty list, which the size assertions then catch.
        for (const std::string& line : printed()) {
            if (!line.starts_with("handles "))
                continue;
            // substr(8) skips exactly "handles ", so the prefix and this offset must change
            // together.
            std::istringstream in(line.substr(8));
            std::vector<int32_t> out;
            // Reading stops at the first token that is not an integer, so trailing words are
            // dropped.
            for (int32_t value; in >> value;)
                out.push_back(value);
            return out;
        }
        return {};
    }

    // Keeps every matching line in print order, repeats included. The match is on the start, so
    // "add " does not pick up the "can add " lines.
    std::vector<std::string> linesStarting(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& line : printed())
            if (line.starts_with(prefix))
                out.push_back(line);
        return out;
    }
};

TEST_F(BulletNatives, DefinitionsKeepTheirTablesKeys)
{
    make(twoPlayers());
    // One frame is enough for the script to define its types and motions and print their handles.
    runFrames(1);
    const std::vector<int32_t> h = handles();
    // The h[i] below rely on the printed order: shot, spray, child, straight, random, tiny.
    ASSERT_EQ(h.size(), 6u);
    const ab::BulletType* shot = bullets().findType(0, h[0]);
    ASSERT_NE(shot, nullptr);
    // A pool of two matches the two successful reservations expected in
    // BulletAddReservesUntilThePoolIsSpent.
    EXPECT_EQ(shot->bullets.size(), 2u);
    EXPECT_EQ(shot->victimLevel, 1);
    EXPECT_EQ(shot->victimCost, 2);
    EXPECT_EQ(shot->erosionNode, nullptr);
    EXPECT_EQ(shot->lists.notify.entries.size(), 2u);

    const ab::BulletMotion* straight = bullets().findMotion(0, h[3]);
    ASSERT_EQ(straight->commands.size(), 2u);
    // Frame -5 is 0; a motion without lists of its own uses its type's.
    EXPECT_EQ(straight->commands[0].frame, 0);
    EXPECT_EQ(straight->commands[0].speed, 256);
    EXPECT_EQ(&straight->notifyList(), &shot->lists.notify);
    // Seven elements make one bind: [child, null, null, 0, null].
    const ab::MotionCommand& set = straight->commands[1];
    EXPECT_EQ(set.kind, ab::CommandKind::genSet);
    ASSERT_EQ(set.binds.size(), 1u);
    EXPECT_EQ(set.binds[0].id, h[2]);
    EXPECT_EQ(set.binds[0].offset, (ab::Vec3i{0, 0, 0}));
    EXPECT_EQ(set.binds[0].offset2, (ab::Vec3i{0, 0, 0}));
    EXPECT_EQ(set.binds[0].rotation.w, 1.0f);

    const ab::BulletMotion* random = bullets().findMotion(0, h[4]);
    const ab::MotionCommand& rand = random->commands.back();
    ASSERT_EQ(rand.binds.size(), 2u);
    // Offsets are fixed point with 1024 per unit, so 512 is half a unit along z.
    EXPECT_EQ(rand.binds[0].offset, (ab::Vec3i{0, 0, 512}));
    // A quaternion's y is the sine of half its angle, so this is a 45-degree turn about y.
    EXPECT_NEAR(rand.binds[0].rotation.y, std::sin(22.5f * 0.017453292f), 1e-6f);
    EXPECT_EQ(random->timeout, 40);

    // An angle of 0.00005 gives the identity; the motion's own list counts.
    const ab::BulletMotion* tiny = bullets().findMotion(0, h[5]);
    const ab::MotionCommand& small = tiny->commands.back();
    EXPECT_EQ(small.frame, 3);
    EXPECT_EQ(small.binds[0].rotation.w, 1.0f);
    EXPECT_EQ(small.binds[0].rotation.y, 0.0f);
    // 1024, 2048 and 3072 are 1, 2 and 3 units.
    EXPECT_EQ(small.binds[0].offset2, (ab::Vec3i{1024, 2048, 3072}));
    EXPECT_NE(&tiny->notifyList(), &tiny->type->lists.notify);
    EXPECT_EQ(tiny->eraseList().entries.size(), 1u);
}

TEST_F(BulletNatives, BulletAddReservesUntilThePoolIsSpent)
{
    plugKeyboard();
    TestBattle& b = make(twoPlayers());
    std::vector<Bullet*> fired;
    b.beforeFrame = [&](TestBattle&, int frame) {
        // Key 4 is down on frames 2, 4 and 6 only; three presses match the three lines of each
        // kind expected below.
        keyboard.values[4] = frame == 2 || frame == 4 || frame == 6 ? 1.0f : 0.0f;
    };
    b.afterFrame = [&](TestBattle&, int frame) {
        // Only the bullet in flight after frame 2's update is kept, the first one fired.
        if (frame == 2 && !bullets().inFlight(0).empty())
            fired.push_back(bullets().inFlight(0).front());
    };
    runFrames(12);
    // The third press finds the pool of two spent, so both the check and the add fail.
    EXPECT_EQ(linesStarting("can add "), (std::vector<std::string>{"can add true", "can add true", "can add false"}));
    EXPECT_EQ(linesStarting("add "), (std::vector<std::string>{"add true", "add true", "add false"}));
    ASSERT_EQ(fired.size(), 1u);
    // "target" 2 is no target; "rotAxis" without "rotAngle" no turn: the
    // bullet faces as its player does.
    EXPECT_EQ(fired[0]->target, ab::NO_PLAYER);
    EXPECT_EQ(fired[0]->orientation.y, b.player(0)->rotation.y);
    EXPECT_EQ(fired[0]->orientation.w, b.player(0)->rotation.w);
}

TEST_F(BulletNatives, AFailingDefinitionEndsTheBattleWithItsReport)
{
    // This runs after SetUp, so it overwrites the "player" script copied there.
    useScript("player0", "failing");
    make(twoPlayers());
    EXPECT_THROW(runFrames(2), LExceptGame);
    bool found = false;
    for (const Report& report : reports())
        found = found || report.text == u"[] Script Error: can't find object(1)";
    EXPECT_TRUE(found);
}

// The bullets and players, folded into one number.
uint64_t bulletHash(TestBattle& battle)
{
    // Starts from the battle's hash and folds each player's bullets in flight order, so any change
    // in the count, order, place, facing or state of a bullet changes the value.
    battletest::StateHash hash;
    hash.foldBattle(battle);
    for (size_t p = 0; p < ab::Engine::PLAYER_COUNT; ++p) {
        for (const Bullet* bullet : battle.bullets()->inFlight(p)) {
            hash.fold(bullet->position);
            hash.fold(bullet->orientation);
            hash.fold(bullet->state);
            hash.fold(bullet->stateFrame);
        }
    }
    return hash.value();
}

TEST_F(BulletNatives, AReplayReproducesRandomBullets)
{
    plugKeyboard();
    // Runs one 90-frame battle with a fixed key pattern and returns one hash per frame.
    auto play = [&](const ab::EngineSetup& setup) {
        std::vector<uint64_t> hashes;
        size_t most = 0;
        TestBattle& b = make(setup);
        b.beforeFrame = [&](TestBattle&, int frame) {
            // Key 5 is held from frame 3 through 29 and key 4 pressed on frame 5, which must leave
            // more than ten of player 0's bullets flying at once.
            keyboard.values[5] = frame >= 3 && frame < 30 ? 1.0f : 0.0f;
            keyboard.values[4] = frame == 5 ? 1.0f : 0.0f;
        };
        b.afterFrame = [&](TestBattle& battle, int) {
            hashes.push_back(bulletHash(battle));
            most = std::max(most, battle.bullets()->inFlight(0).size());
        };
        runFrames(90);
        // The battle is dropped before returning so the next make starts from a fresh one.
        battle.reset();
        EXPECT_GT(most, 10u);
        return hashes;
    };
    ab::EngineSetup recording = twoPlayers();
    recording.inputHistorySave = dir("bullets.rep");
    const std::vector<uint64_t> recorded = play(recording);
    // Clearing the keys leaves no live input from the recording for the replay to read.
    std::fill(keyboard.values.begin(), keyboard.values.end(), 0.0f);
    ab::EngineSetup replaying = twoPlayers();
    // Player 0 is unplugged from the keyboard, so its input comes only from the recorded history.
    replaying.controllers[0].deviceSlot = -1;
    replaying.inputHistoryReplay = dir("bullets.rep");
    const std::vector<uint64_t> replayed = play(replaying);
    // Equal hashes frame for frame mean the random bullets came out the same on replay.
    EXPECT_EQ(replayed, recorded);
}

} // namespace
