// The bullet manager inside a battle: pools and requests, generators, the
// states a bullet ends through, hits, cancellation, homing and the report.
#include "tests/battle/bullet_fixture.h"

#include "battle/bullet/ab_bullet_math.h"
#include "battle/script/ab_bullet_functions.h"

#include "game/script/script_vm.h"
#include "render/renderer/l3d_renderer.h"

#include <algorithm>
#include <cmath>

namespace {

using ab::Bullet;
using battletest::BulletFixture;

// Turning 180 degrees about y makes the forward +z point down -z, toward player 1 in these tests.
const LQuat FACING_MINUS_Z = ab::axisRotation({0, 1, 0}, 180 * ab::DEGREES_TO_RADIANS);
// Turning 90 degrees about x sends the forward +z to -y, so a bullet so fired falls.
const LQuat FACING_DOWN = ab::axisRotation({1, 0, 0}, 90 * ab::DEGREES_TO_RADIANS);

// Fixture helpers that find one player's bullets of a given type, read that player's life, and
// build generator events.
class Bullets : public BulletFixture {
protected:
    // The bullets in flight of one player whose type is `type`.
    std::vector<Bullet*> ofType(size_t player, int32_t type)
    {
        // Bullets are matched by the address of their type, so only the type that findType
        // resolves for that player counts.
        const ab::BulletType* wanted = bullets().findType(static_cast<int32_t>(player), type);
        std::vector<Bullet*> found;
        for (Bullet* bullet : bullets().inFlight(player))
            if (&bullet->type == wanted)
                found.push_back(bullet);
        return found;
    }

    // Parameter 0 serves as a player's life in these tests: 10 untouched, lower after a hit.
    int32_t lifeOf(size_t player) { return battle->player(player)->combat.parameters[0].value; }

    // A generator event fires `binds` children of motion `child` at `frame`, each bind with the
    // identity rotation {0, 0, 0, 1}.
    static ab::BulletMotionEvent generatorEvent(int32_t frame, int32_t child, int binds = 1)
    {
        ab::BulletMotionEvent event;
        event.frame = frame;
        for (int i = 0; i < binds; ++i)
            event.binds.push_back({child, {}, {0, 0, 0, 1}, {}});
        return event;
    }
};

TEST_F(Bullets, APoolRefusesWhenFullAndAnAcceptedRequestMovesInTheNextPhase)
{
    int32_t motion = 0;
    std::vector<int32_t> positions;
    play(
        2,
        [&] {
            // A pool of two bullets: two requests reserve it, so canFire says no and the third
            // fire is refused, before anything flies.
            const int32_t type = defineType(0, {.count = 2});
            motion = defineMotion(0, type, {moveEvent(0, u"0.25")});
            EXPECT_TRUE(fire(0, motion, {3, 0, 0}));
            EXPECT_TRUE(fire(0, motion, {-3, 0, 0}));
            EXPECT_FALSE(ab::BulletManager::canFire(*bullets().findMotion(0, motion)));
            EXPECT_FALSE(fire(0, motion, {3, 0, 1}));
            EXPECT_EQ(flying(0), 0u);
            EXPECT_EQ(bullets().pendingRequests(), 2u);
        },
        [&](int) {
            // Called after each frame, so the positions are those each bullet reached in that
            // frame.
            for (Bullet* bullet : bullets().inFlight(0))
                positions.push_back(bullet->position.z);
        });
    // Both started in the first phase and moved in it.
    EXPECT_EQ(positions, (std::vector<int32_t>{256, 256, 512, 512}));
}

TEST_F(Bullets, DroppedRequestsGiveBackOnlyTheirOwnReservation)
{
    play(1, [&] {
        const int32_t type = defineType(0, {.count = 1});
        const int32_t motion = defineMotion(0, type, {moveEvent(0, u"0")});
        ASSERT_TRUE(fire(0, motion, {3, 0, 0}));
        EXPECT_FALSE(fire(0, motion, {3, 0, 0}));
        // Removing player 1's bullets leaves player 0's pending request and its reservation alone.
        bullets().removePlayerBullets(1);
        EXPECT_EQ(bullets().pendingRequests(), 1u);
        // Dropping player 0's request frees its reservation, so a new fire succeeds.
        bullets().removePlayerBullets(0);
        EXPECT_EQ(bullets().pendingRequests(), 0u);
        EXPECT_TRUE(fire(0, motion, {3, 0, 0}));
        // clear() drops the new request too, leaving the pool free and nothing flying after the
        // frame.
        bullets().clear();
        EXPECT_TRUE(ab::BulletManager::canFire(*bullets().findMotion(0, motion)));
    });
    EXPECT_EQ(flying(0), 0u);
}

TEST_F(Bullets, HandlesAreCheckedForKindAndOwner)
{
    play(1, [&] {
        const int32_t type = defineType(0, {.count = 1});
        const int32_t motion = defineMotion(0, type, {});
        // Type and motion handles never coincide here, so using one where the other is wanted can
        // be detected and refused.
        EXPECT_NE(type, motion);
        EXPECT_THROW(bullets().findMotion(0, type), LExceptGame);
        EXPECT_THROW(bullets().findType(0, motion), LExceptGame);
        EXPECT_THROW(bullets().findMotion(1, motion), LExceptGame);
        // Handle 0 names nothing and is refused.
        EXPECT_THROW(bullets().findType(0, 0), LExceptGame);
        EXPECT_THROW(defineType(0, {.count = ab::BULLET_POOL_LIMIT + 1}), LExceptGame);
        // A bind must name a motion of the same player.
        EXPECT_THROW(defineMotion(0, type, {generatorEvent(0, type)}), LExceptGame);
    });
}

TEST_F(Bullets, GeneratorsFireOnTheirSchedule)
{
    int32_t childType = 0;
    std::vector<size_t> burst;
    std::vector<size_t> spaced;
    // Interval 0, count 5: every child in the first frame.
    play(
        25,
        [&] {
            childType = defineType(0, {.model = u"plain", .count = 40});
            const int32_t child = defineMotion(0, childType, {moveEvent(0, u"0")});
            const int32_t parentType = defineType(0, {.model = u"plain", .count = 2});
            // genRand "0 5" gives interval 0 and count 5, so all five children appear in the first
            // frame.
            ab::BulletMotionEvent all = generatorEvent(0, child);
            all.genRand = u"0 5";
            ab::BulletMotionEvent thrice = generatorEvent(0, child);
            // genSet "10 3" gives three children, one every ten frames, as the starts checked
            // below show.
            thrice.genSet = u"10 3";
            fire(0, defineMotion(0, parentType, {all}), {3, 0, 3});
            const int32_t other = defineType(0, {.model = u"plain", .count = 1});
            fire(0, defineMotion(0, other, {thrice}), {-3, 0, 3});
        },
        [&](int) {
            size_t left = 0;
            size_t right = 0;
            for (Bullet* bullet : ofType(0, childType))
                (bullet->position.x > 0 ? left : right) += 1;
            burst.push_back(left);
            spaced.push_back(right);
        });
    // Five children in frame 0 and still five at the end: the burst never fires again, and
    // motionless children stay.
    EXPECT_EQ(burst[0], 5u);
    EXPECT_EQ(burst[24], 5u);
    std::vector<int> starts;
    // The frames where the spaced count changes are 0, 10 and 20, one child each.
    for (size_t frame = 0; frame < spaced.size(); ++frame)
        if (spaced[frame] != (frame == 0 ? 0 : spaced[frame - 1]))
            starts.push_back(static_cast<int>(frame));
    EXPECT_EQ(starts, (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(spaced.back(), 3u);
}

TEST_F(Bullets, PatternR2FiresAlongTheSixAxes)
{
    int32_t childType = 0;
    play(1, [&] {
        childType = defineType(0, {.model = u"plain", .count = 6});
        const int32_t child = defineMotion(0, childType, {});
        const int32_t parentType = defineType(0, {.model = u"plain", .count = 1});
        ab::BulletMotionEvent event = generatorEvent(0, child);
        event.genPat = u"0 1 r2";
        fire(0, defineMotion(0, parentType, {event}), {3, 0, 0});
    });
    const std::vector<Bullet*> children = ofType(0, childType);
    ASSERT_EQ(children.size(), 6u);
    // Expected forward directions in the order the children were made; forward is +z rotated by
    // each child's orientation.
    const LVec3 axes[] = {{0, -1, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    for (size_t i = 0; i < 6; ++i) {
        const LVec3 forward = ab::rotate({0, 0, 1}, children[i]->orientation);
        EXPECT_NEAR(forward.x, axes[i].x, 1e-4f);
        EXPECT_NEAR(forward.y, axes[i].y, 1e-4f);
        EXPECT_NEAR(forward.z, axes[i].z, 1e-4f);
    }
}

TEST_F(Bullets, CollisionGeneratorFiresWhenTheBoxLimitsItsAxis)
{
    for (const bool exit : {true, false}) {
        int32_t childType = 0;
        int32_t parentType = 0;
        std::vector<std::pair<size_t, size_t>> counts;
        play(
            6,
            [&] {
                childType = defineType(0, {.model = u"plain", .count = 4});
                const int32_t child = defineMotion(0, childType, {});
                parentType = defineType(0, {.model = u"plain", .count = 1});
                // Two binds, so each firing adds two children.
                ab::BulletMotionEvent event = generatorEvent(0, child, 2);
                event.move = u"0.25";
                event.genColl = exit ? u"y exit" : u"y";
                // Falling: the box's floor (y -5) limits the third move.
                fire(0, defineMotion(0, parentType, {event}, ab::BULLET_MOTION_NO_BOX), {3, -4.4f, 0}, FACING_DOWN);
            },
            [&](int) { counts.emplace_back(ofType(0, parentType).size(), ofType(0, childType).size()); });
        const std::vector<std::pair<size_t, size_t>> expected =
            exit ? std::vector<std::pair<size_t, size_t>>{{1, 0}, {1, 0}, {0, 2}, {0, 2}, {0, 2}, {0, 2}}
                 : std::vector<std::pair<size_t, size_t>>{{1, 0}, {1, 0}, {1, 2}, {1, 2}, {1, 2}, {1, 2}};
        // In both runs two children appear in frame 2; with exit the parent ends there, without it
        // the parent flies on and fires no more.
        EXPECT_EQ(counts, expected) << "exit " << exit;
        // Each run starts from a fresh battle so pools and handles from the first run do not carry
        // over.
        battle.reset();
    }
}

TEST_F(Bullets, AHitEndsAtOnceWithoutAHitAnimationAndHurtsOnce)
{
    for (const char16_t* model : {u"plain", u"bullet"}) {
        std::vector<int32_t> states;
        std::vector<int32_t> lives;
        play(
            8,
            [&] {
                // The damage list lowers parameter 0 by 3, so player 1 falls from 10 to 7.
                ab::HitLists lists{{{{0, -3}, {-1, 0}}}, ab::PairList::empty()};
                const int32_t type = defineType(0, {.model = model, .count = 1, .lists = lists});
                fire(0, defineMotion(0, type, {moveEvent(0, u"0.25")}), {0, 0, -0.2f}, FACING_MINUS_Z);
            },
            [&](int) {
                const auto& flyingNow = bullets().inFlight(0);
                states.push_back(flyingNow.empty() ? -1 : flyingNow.front()->state);
                lives.push_back(lifeOf(1));
            });
        // The plain model ends in the frame it hits; the bullet model stays in state 2 for four
        // frames before it is gone.
        if (std::u16string(model) == u"plain")
            EXPECT_EQ(states, (std::vector<int32_t>{0, -1, -1, -1, -1, -1, -1, -1}));
        else
            // It stands still in "hit" until its frame count passes the last
            // frame (3).
            EXPECT_EQ(states, (std::vector<int32_t>{0, 2, 2, 2, 2, -1, -1, -1}));
        // Life is 7 from the first frame on: one hit, never repeated while the bullet lingers.
        EXPECT_EQ(lives, std::vector<int32_t>(8, 7));
        battle.reset();
    }
}

TEST_F(Bullets, TheMotionsListReplacesTheTypes)
{
    play(2, [&] {
        ab::HitLists typeLists{{{{0, -3}, {-1, 0}}}, ab::PairList::empty()};
        // The motion's list lowers life by 5 instead of the type's 3, so life ends at 5.
        ab::HitLists motionLists{{{{0, -5}, {-1, 0}}}, {}};
        const int32_t type = defineType(0, {.model = u"plain", .count = 1, .lists = typeLists});
        fire(0, defineMotion(0, type, {moveEvent(0, u"0.25")}, 0, 0, motionLists), {0, 0, -0.2f}, FACING_MINUS_Z);
    });
    EXPECT_EQ(lifeOf(1), 5);
}

TEST_F(Bullets, BoxExitTimeoutAndNoHitFlag)
{
    std::vector<std::array<size_t, 3>> counts;
    int32_t leaving = 0;
    int32_t timed = 0;
    int32_t ghost = 0;
    play(
        8,
        [&] {
            leaving = defineType(0, {.model = u"plain", .count = 1});
            timed = defineType(0, {.model = u"plain", .count = 1});
            ghost = defineType(0, {.model = u"plain", .count = 1});
            // Its sphere leaves z 5 at the second move.
            fire(0, defineMotion(0, leaving, {moveEvent(0, u"0.25")}), {3, 0, 4.8f});
            // The fifth argument sets a timeout of 5; the still bullet is gone by frame 5's count.
            fire(0, defineMotion(0, timed, {moveEvent(0, u"0")}, 0, 5), {-3, 0, 0});
            // Straight through player 1 without hurting it.
            fire(0, defineMotion(0, ghost, {moveEvent(0, u"0.25")}, ab::BULLET_MOTION_NO_HITS), {0, 0, -0.2f},
                 FACING_MINUS_Z);
        },
        [&](int) { counts.push_back({ofType(0, leaving).size(), ofType(0, timed).size(), ofType(0, ghost).size()}); });
    EXPECT_EQ(counts[0], (std::array<size_t, 3>{1, 1, 1}));
    EXPECT_EQ(counts[1], (std::array<size_t, 3>{1, 1, 1}));
    // The leaving bullet is gone from frame 2 on; the other two remain.
    EXPECT_EQ(counts[2], (std::array<size_t, 3>{0, 1, 1}));
    EXPECT_EQ(counts[4], (std::array<size_t, 3>{0, 1, 1}));
    EXPECT_EQ(counts[5], (std::array<size_t, 3>{0, 0, 1}));
    // The ghost passed through player 1, whose life stays at 10.
    EXPECT_EQ(lifeOf(1), 10);
}

TEST_F(Bullets, TrackBulletsFollowTheirPlayersRotationTrack)
{
    std::vector<ab::Vec3i> offsets;
    play(
        3,
        [&] {
            const int32_t type = defineType(0, {.model = u"plain", .count = 1});
            ab::FireRequest request;
            // Movement starts at frame 1, so the bullet stays where it started through frame 0.
            request.motion = bullets().findMotion(0, defineMotion(0, type, {moveEvent(1, u"0.25")}));
            request.flags = ab::FIRE_TRACK;
            // One unit ahead of player 0 in 1024ths; with FIRE_TRACK it is placed relative to the
            // owner's track rotation.
            request.position = {0, 0, 1024};
            ASSERT_TRUE(bullets().request(request));
        },
        [&](int frame) {
            const ab::Player& owner = *battle->player(0);
            const ab::Vec3i at = bullets().inFlight(0).front()->position;
            offsets.push_back({at.x - owner.position.x, at.y - owner.position.y, at.z - owner.position.z});
            // The track is changed after frame 0 is recorded, so the new rotation shows from frame
            // 1.
            if (frame == 0)
                battle->player(0)->rotationTrack = 1608;
        });
    // Facing -z at first; then a quarter turn, and one unit further out.
    EXPECT_NEAR(offsets[0].x, 0, 2);
    EXPECT_NEAR(offsets[0].z, -1024, 2);
    // From frame 1 the offset swings onto x and grows by 256 a frame, the 0.25 move.
    EXPECT_NEAR(offsets[1].x, 1024 + 256, 2);
    EXPECT_NEAR(offsets[1].z, 0, 2);
    EXPECT_NEAR(offsets[2].x, 1024 + 512, 2);
    EXPECT_EQ(offsets[2].y, 0);
}

TEST_F(Bullets, DrawingShowsTheBulletsInFlightThatAreNotHidden)
{
    play(1, [&] {
        const int32_t type = defineType(0, {.count = 3});
        const int32_t motion = defineMotion(0, type, {});
        fire(0, motion, {3, 0, 0});
        fire(0, motion, {-3, 0, 0});
    });
    L3DRenderer& renderer = *system->renderer();
    // Identity view and projection so both bullets are drawn without depending on a camera.
    LMat identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    renderer.SetViewProj(identity, identity);
    const ab::Color light{1, 1, 1, 1};
    const ab::Color ambient{0.5f, 0.5f, 0.5f, 1};
    auto draws = [&] {
        fake->log.clear();
        bullets().draw(renderer, {0, -1, 0}, light, ambient);
        renderer.DrawZSD();
        // Both indexed draw kinds are counted, since a bullet may be drawn either way.
        return fake->log.count("DrawIndexedPrimitive") + fake->log.count("DrawIndexedPrimitiveUP");
    };
    const size_t both = draws();
    EXPECT_GT(both, 0u);
    bullets().inFlight(0).front()->setHidden(true);
    // Hiding one of two equal bullets halves the draw calls.
    EXPECT_EQ(draws() * 2, both);
}

// Fixture that places player 0's eroders and player 1's victims on one spot for one frame and
// records the scoretips their cancellations spawn.
class Cancellation : public Bullets {
protected:
    struct Spawn {
        int32_t kind, player, count;
        friend bool operator==(const Spawn&, const Spawn&) = default;
    };

    // Eroders of player 0 and victims of player 1, all on one spot, for one
    // frame; the scoretips the cancellations spawned.
    std::vector<Spawn> collide(int eroders, int victims, TypeSettings eroder, TypeSettings victim, int32_t victimFlags = 0)
    {
        std::vector<Spawn> spawns;
        play(1, [&] {
            // The spawner gets the erase list of the bullet cancelled and a player; each pair
            // becomes one recorded spawn.
            bullets().setScoretipSpawner([&](int32_t player, const ab::PairList& erase, const ab::Vec3i&) {
                erase.forEach([&](const ab::Pair& pair) { spawns.push_back({pair.first, player, pair.second}); });
            });
            // Distinct erase lists, 9 for eroders and 4 for victims, show in the spawns which side
            // was cancelled.
            eroder.lists.erase = {{{9, 1}, {-1, 0}}};
            victim.lists.erase = {{{4, 2}, {-1, 0}}};
            eroderType = defineType(0, eroder);
            victimType = defineType(1, victim);
            const int32_t e = defineMotion(0, eroderType, {});
            const int32_t v = defineMotion(1, victimType, {}, victimFlags);
            // Victims are fired before eroders; the order of spawns checked below follows from it.
            for (int i = 0; i < victims; ++i)
                fire(1, v, {3, 0, 0});
            for (int i = 0; i < eroders; ++i)
                fire(0, e, {3, 0, 0});
        });
        return spawns;
    }

    size_t cancelled(size_t player, int32_t type)
    {
        size_t n = 0;
        for (Bullet* bullet : ofType(player, type))
            n += (bullet->endFlags & ab::BULLET_END_CANCELLED) != 0;
        return n;
    }

    int32_t eroderType = 0;
    int32_t victimType = 0;
};

TEST_F(Cancellation, AnEroderPaysEachVictimsCostUntilItsBudgetIsSpent)
{
    // The eroder's budget 5 pays 3 for the first victim, leaving 2; the second costs 3, more than
    // is left, yet is cancelled, and the spent eroder is cancelled with it.
    const std::vector<Spawn> spawns = collide(1, 2, {.count = 1, .erosionLevel = 2, .erosionCost = 5},
                                              {.count = 2, .victimLevel = 1, .victimCost = 3});
    // 5 - 3 leaves 2; the second victim costs more: both go, so does the
    // eroder.
    EXPECT_EQ(spawns, (std::vector<Spawn>{{4, 0, 2}, {4, 0, 2}, {9, 1, 1}}));
    EXPECT_EQ(cancelled(1, victimType), 2u);
    EXPECT_EQ(cancelled(0, eroderType), 1u);
}

TEST_F(Cancellation, ASpentEroderErodesNoMore)
{
    // A budget of 3 pays exactly one victim of cost 3 and is spent, so the other two survive.
    const std::vector<Spawn> spawns = collide(1, 3, {.count = 1, .erosionLevel = 2, .erosionCost = 3},
                                              {.count = 3, .victimLevel = 1, .victimCost = 3});
    EXPECT_EQ(spawns, (std::vector<Spawn>{{4, 0, 2}, {9, 1, 1}}));
    EXPECT_EQ(cancelled(1, victimType), 1u);
}

TEST_F(Cancellation, AnUnlimitedBudgetIsNeverUsedUp)
{
    // UNLIMITED_EROSION covers a cost of 1000 three times, and the eroder itself is never
    // cancelled.
    const std::vector<Spawn> spawns = collide(1, 3, {.count = 1, .erosionLevel = 2, .erosionCost = ab::UNLIMITED_EROSION},
                                              {.count = 3, .victimLevel = 1, .victimCost = 1000});
    EXPECT_EQ(spawns.size(), 3u);
    EXPECT_EQ(cancelled(1, victimType), 3u);
    EXPECT_EQ(cancelled(0, eroderType), 0u);
}

TEST_F(Cancellation, TwoErodersCancelOneVictimOnce)
{
    // A victim already cancelled is not paid for again by the second eroder.
    const std::vector<Spawn> spawns = collide(2, 1, {.count = 2, .erosionLevel = 2, .erosionCost = 10},
                                              {.count = 1, .victimLevel = 1, .victimCost = 3});
    EXPECT_EQ(spawns, (std::vector<Spawn>{{4, 0, 2}}));
    // Only the first eroder paid.
    std::vector<int32_t> budgets;
    for (Bullet* bullet : ofType(0, eroderType))
        budgets.push_back(bullet->erosionBudget);
    // The first eroder paid 3 from 10; the second kept all 10.
    EXPECT_EQ(budgets, (std::vector<int32_t>{7, 10}));
}

TEST_F(Cancellation, OnlyLowerLevelsAndBulletsInTheLevelListsAreCancelled)
{
    // An equal victim level is not cancelled; the victim must be lower.
    EXPECT_TRUE(collide(1, 1, {.count = 1, .erosionLevel = 2, .erosionCost = 5}, {.count = 1, .victimLevel = 2})
                    .empty());
    battle.reset();
    EXPECT_TRUE(collide(1, 1, {.count = 1, .erosionLevel = 2, .erosionCost = 5}, {.count = 1, .victimLevel = 1},
                        ab::BULLET_MOTION_NO_HITS)
                    .empty());
    battle.reset();
    // Without an erosion cost the type erodes nothing.
    EXPECT_TRUE(collide(1, 1, {.count = 1, .erosionLevel = 2}, {.count = 1, .victimLevel = 1}).empty());
}

TEST_F(Bullets, HomingTurnsByTheRateAndEndsOnceItPassesWithoutContinue)
{
    for (const bool keepOn : {false, true}) {
        std::vector<LQuat> orientations;
        std::vector<int32_t> zs;
        play(
            24,
            [&] {
                const int32_t type = defineType(0, {.model = u"plain", .count = 1});
                ab::BulletMotionEvent event = moveEvent(0, u"0.25");
                // "1 3 1" makes the rate grow by 1 degree a frame up to 3; "continue" keeps homing
                // after the target is passed.
                event.lockon = keepOn ? u"1 3 1 continue" : u"1 3 1";
                fire(0, defineMotion(0, type, {event}, ab::BULLET_MOTION_NO_HITS), {2, 1, 3}, FACING_MINUS_Z,
                     1);
            },
            [&](int) {
                // NO_HITS keeps the bullet alive for all 24 frames, so the assertion holds each
                // frame.
                ASSERT_EQ(flying(0), 1u);
                const Bullet* bullet = bullets().inFlight(0).front();
                orientations.push_back(bullet->orientation);
                zs.push_back(bullet->position.z);
            });
        std::vector<float> turns;
        // Each turn is the angle between the forward directions of two consecutive frames.
        for (size_t i = 1; i < orientations.size(); ++i)
            turns.push_back(ab::angleBetween(ab::rotate({0, 0, 1}, orientations[i - 1]),
                                             ab::rotate({0, 0, 1}, orientations[i])));
        // The rate grows by 1 degree a frame up to 3.
        EXPECT_NEAR(turns[0], 3 * ab::DEGREES_TO_RADIANS, 1e-4f);
        for (float turn : turns)
            EXPECT_LE(turn, 3 * ab::DEGREES_TO_RADIANS + 1e-4f);
        // Past the target (z -1) the bullet flies straight unless told to
        // continue.
        EXPECT_LT(zs.back(), -2 * 1024);
        if (keepOn)
            EXPECT_GT(turns.back(), 1 * ab::DEGREES_TO_RADIANS);
        else
            EXPECT_EQ(turns.back(), 0.0f);
        // Each run starts from a fresh battle so the second does not see the first run's bullets.
        battle.reset();
    }
}

TEST_F(Bullets, TheReportHoldsTheNearestFourOnceAFrame)
{
    std::vector<std::string> lines;
    int32_t still = 0;
    int32_t ghost = 0;
    // The distances of the reportable bullets from player 0's damage target
    // (which moves with its animation), nearest first.
    auto nearest = [&] {
        // The target is read anew at each call because it moves with the player's animation.
        const LVec3 target = ab::toFloat(battle->player(0)->damageTarget);
        std::vector<float> out;
        for (const Bullet* bullet : bullets().inFlight(1)) {
            // Only the still motion's hit-testable bullets count; the ghost is nearest but can
            // never hit, so it is left out.
            if (bullet->bulletMotion != bullets().findMotion(1, still) || !bullet->hitTestable)
                continue;
            const LVec3 at = ab::toFloat(bullet->position);
            const LVec3 d{at.x - target.x, at.y - target.y, at.z - target.z};
            out.push_back(std::sqrt(ab::dot(d, d)));
        }
        std::sort(out.begin(), out.end());
        // At most four, the count the report keeps.
        out.resize(std::min<size_t>(out.size(), 4));
        return out;
    };
    auto reported = [&] {
        const ab::BulletReport& report = bullets().report(0);
        std::vector<float> out;
        for (size_t k = 0; k < report.count; ++k)
            out.push_back(report.entries[k].distance);
        return out;
    };
    play(
        3,
        [&] {
            const int32_t type = defineType(1, {.model = u"plain", .count = 8});
            still = defineMotion(1, type, {moveEvent(0, u"0")});
            ghost = defineMotion(1, type, {moveEvent(0, u"0")}, ab::BULLET_MOTION_NO_HITS);
        },
        [&](int frame) {
            const LVec3 target = ab::toFloat(battle->player(0)->damageTarget);
            if (frame == 0) {
                // Beside player 0's damage target, spheres one unit above
                // their bullets; the one that never hits is nearest.
                fire(1, ghost, {target.x, target.y - 1, target.z + 0.8f});
                for (float x : {4.0f, 1.2f, 3.0f, 2.0f, 4.5f, 1.5f})
                    fire(1, still, {target.x + x, target.y - 1, target.z});
                return;
            }
            const std::vector<float> first = reported();
            const std::vector<float> expected = nearest();
            ASSERT_EQ(first.size(), 4u);
            for (size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(first[k], expected[k], 1e-3f) << "frame " << frame << " entry " << k;
            if (frame == 1) {
                // Computed once a frame: a bullet moved now changes nothing.
                bullets().inFlight(1).back()->position.x += 4096;
                EXPECT_EQ(reported(), first);
            }
            if (frame == 2) {
                // A separate script machine with only the report function bound runs the reporter
                // script, whose printed lines are kept from the point it started.
                ScriptVM machine(*battle->manager());
                ab::bindBulletReportFunction(machine);
                const std::u16string script = kovUtf8ToUtf16(FACEOFF_TEST_SCRIPT_DIR "/bullets/reporter/main");
                ::Engine* base = battle.get();
                const size_t before = printed().size();
                machine.load(script.c_str(), base, nullptr, true);
                lines = printed();
                lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
            }
        });
    ASSERT_EQ(lines.size(), 5u);
    // The reporter prints a header and four entries; the header's first number is the count.
    EXPECT_EQ(lines[0], "report 4 16");
    // Position x, forward z, speed, distance.
    EXPECT_TRUE(lines[1].starts_with("entry ") && lines[1].find(" 1 0 ") != std::string::npos) << lines[1];
}

} // namespace
