#include "tests/model/effect_test_support.h"
#include "tests/sound/lse_manager_probe.h"
#include "tests/sound/se_group_support.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>

namespace effect_test {
namespace {

constexpr float kSin45 = 0.70710677f;

void ExpectQuat(const LQuat& q, float x, float y, float z, float w)
{
    EXPECT_NEAR(q.x, x, 1e-5f);
    EXPECT_NEAR(q.y, y, 1e-5f);
    EXPECT_NEAR(q.z, z, 1e-5f);
    EXPECT_NEAR(q.w, w, 1e-5f);
}

void ExpectVec(const LVec3& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

class EffectInterpreterTest : public EffectTest {
protected:
    // Plays a root whose root part runs `events` (and lives to frame 1000),
    // then steps it n times.
    L3D_EFFECT_WORKPART& Run(std::vector<Event> events, int steps, std::vector<Part> parts = {})
    {
        events.push_back(Ev(1000, 0));
        L3D_EFFECT_WORKROOT* root = PlayOne(File({R(P(std::move(events)), std::move(parts))}));
        for (int i = 0; i < steps; ++i)
            manager.Task();
        return root->rootPart;
    }
};

struct ChannelCase {
    const char* what;
    std::vector<Event> events;
    int steps;
    std::function<void(const L3D_EFFECT_WORKPART&)> check;
};

TEST_F(EffectInterpreterTest, EachEventLeavesItsChannelInItsState)
{
    const Event image = Ev(0, 3, {3, 1, 0});
    const std::vector<ChannelCase> cases = {
        {"IMAGE", {Ev(0, 3, {3, 1, 5})}, 1, [](const L3D_EFFECT_WORKPART& p) {
             EXPECT_EQ(p.image, 3);
             EXPECT_EQ(p.model, 1);
             EXPECT_EQ(p.priority, 5);
             EXPECT_EQ(p.drawMode, L3D_EFFECT_DRAW_FIXED);
             EXPECT_EQ(p.drawColor[3], 0.5f);
             EXPECT_EQ(p.root->drawHead, &p);
         }},
        {"IMAGE_RANDOM", {Ev(0, 5, {2, 6, 1, -5, 0})}, 3, [](const L3D_EFFECT_WORKPART& p) {
             EXPECT_EQ(p.drawMode, L3D_EFFECT_DRAW_RANDOM);
             EXPECT_GE(p.image, 2);
             EXPECT_LE(p.image, 6);
             EXPECT_EQ(p.model, -5);
         }},
        {"IMAGE_PICK", {Ev(0, 6, {4, 4, 0, 2})}, 1, [](const L3D_EFFECT_WORKPART& p) {
             EXPECT_EQ(p.image, 4);
             EXPECT_EQ(p.priority, 2);
             EXPECT_EQ(p.drawMode, L3D_EFFECT_DRAW_FIXED);
         }},
        {"IMAGE_STOP", {Ev(0, 4, {0, 7, 1, 0, 0}), Ev(2, 7)}, 6, [](const L3D_EFFECT_WORKPART& p) {
             EXPECT_EQ(p.image, 1);
             EXPECT_EQ(p.drawMode, L3D_EFFECT_DRAW_FIXED);
         }},
        {"IMAGE_STOP without an image", {Ev(0, 7)}, 1,
         [](const L3D_EFFECT_WORKPART& p) { EXPECT_EQ(p.drawMode, L3D_EFFECT_DRAW_NONE); }},
        {"COLOR", {image, Ev(0, 8, {0.5, 0.25, 1, 1})}, 1, [](const L3D_EFFECT_WORKPART& p) {
             EXPECT_EQ(p.color[1], 0.25f);
             EXPECT_EQ(p.drawColor[0], 0.5f);
             EXPECT_EQ(p.drawColor[3], 0.5f);
         }},
        {"COLOR_RANDOM", {image, Ev(0, 10, {0.5, 0, 0.5, 0, 0.5, 0, 0.5, 0, 3})}, 2, [](const L3D_EFFECT_WORKPART& p) {
             EXPECT_EQ(p.colorMode, 2u);
             EXPECT_EQ(p.colorTimer, 2);
             EXPECT_EQ(p.color[2], 0.5f);
             EXPECT_EQ(p.drawColor[3], 0.25f);
         }},
        {"COLOR_PICK", {image, Ev(0, 11, {0.25, 0, 0.25, 0, 0.25, 0, 0.25, 0})}, 1,
         [](const L3D_EFFECT_WORKPART& p) { EXPECT_EQ(p.drawColor[3], 0.125f); }},
        {"COLOR_STOP", {image, Ev(0, 9, {-0.25, 0, 0, 0}), Ev(2, 12)}, 5, [](const L3D_EFFECT_WORKPART& p) {
             EXPECT_EQ(p.colorMode, 0u);
             EXPECT_EQ(p.color[0], 0.5f);
         }},
        {"COLOR_ADD_PICK", {image, Ev(0, 29, {-0.25, 0, 0, 0, 0, 0, 0, 0})}, 2,
         [](const L3D_EFFECT_WORKPART& p) { EXPECT_EQ(p.drawColor[0], 0.5f); }},
        {"MOVE", {Ev(0, 13, {1, 2, 3})}, 1,
         [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.worldPlacement.position, 1, 2, 3); }},
        {"MOVE_ADD", {Ev(0, 14, {1, 0, -1})}, 3, [](const L3D_EFFECT_WORKPART& p) {
             ExpectVec(p.translation, 3, 0, -3);
             ExpectVec(p.worldPlacement.delta, 1, 0, -1);
             ExpectVec(p.worldPlacement.previousPosition, 2, 0, -2);
         }},
        {"MOVE_RANDOM", {Ev(0, 15, {2, 0, 3, 0, 4, 0, 5})}, 1, [](const L3D_EFFECT_WORKPART& p) {
             ExpectVec(p.translation, 2, 3, 4);
             EXPECT_EQ(p.translationTimer, 5);
             ExpectVec(p.worldPlacement.position, 2, 3, 4);
         }},
        {"MOVE_PICK", {Ev(0, 16, {1, 0, 2, 0, 3, 0})}, 1,
         [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.worldPlacement.position, 1, 2, 3); }},
        {"MOVE_STOP", {Ev(0, 14, {1, 0, 0}), Ev(2, 17)}, 5,
         [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.translation, 2, 0, 0); }},
        {"MOVE_ADD_PICK", {Ev(0, 30, {1, 0, 0, 0, 0, 0})}, 2,
         [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.translation, 2, 0, 0); }},
        {"SCALE", {Ev(0, 13, {1, 1, 1}), Ev(0, 18, {2, 3, 4})}, 1, [](const L3D_EFFECT_WORKPART& p) {
             ExpectVec(p.scale, 2, 3, 4);
             ExpectVec(p.worldPlacement.position, 1, 1, 1); // scale applies before translation
         }},
        {"SCALE_ADD", {Ev(0, 19, {1, 1, 1})}, 2, [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.scale, 3, 3, 3); }},
        {"SCALE_RANDOM", {Ev(0, 20, {2, 0, 3, 0, 4, 0, 1})}, 2,
         [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.scale, 2, 3, 4); }},
        {"SCALE_PICK", {Ev(0, 21, {2, 0, 3, 0, 4, 0})}, 1,
         [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.scale, 2, 3, 4); }},
        {"SCALE_STOP", {Ev(0, 19, {1, 1, 1}), Ev(1, 22)}, 3,
         [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.scale, 2, 2, 2); }},
        {"SCALE_ADD_PICK", {Ev(0, 31, {1, 0, 1, 0, 1, 0})}, 2,
         [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.scale, 3, 3, 3); }},
        {"SCALE2_RANDOM", {Ev(0, 33, {2, 0, 3, 0, 1})}, 1,
         [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.scale, 2, 2, 3); }},
        {"SCALE2_PICK", {Ev(0, 34, {2, 0, 3, 0})}, 1,
         [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.scale, 2, 2, 3); }},
        {"SCALE2_ADD_PICK", {Ev(0, 35, {1, 0, 2, 0})}, 1,
         [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.scale, 2, 2, 3); }},
        {"SCALE1_RANDOM", {Ev(0, 36, {2, 0, 1})}, 1, [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.scale, 2, 2, 2); }},
        {"SCALE1_PICK", {Ev(0, 37, {2, 0})}, 1, [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.scale, 2, 2, 2); }},
        {"SCALE1_ADD_PICK", {Ev(0, 38, {1, 0})}, 2, [](const L3D_EFFECT_WORKPART& p) { ExpectVec(p.scale, 3, 3, 3); }},
        {"TURN", {Ev(0, 23, {0, 0, 1, 90}), Ev(0, 13, {1, 0, 0})}, 1, [](const L3D_EFFECT_WORKPART& p) {
             ExpectQuat(p.rotation, 0, 0, kSin45, kSin45);
             ExpectQuat(p.worldPlacement.rotation, 0, 0, kSin45, kSin45);
             EXPECT_NEAR(p.worldPlacement.position.x, 1.0f, 1e-6f) << "rotation applies before translation";
         }},
        {"SPIN", {Ev(0, 24, {0, 0, 1, 90})}, 2, [](const L3D_EFFECT_WORKPART& p) {
             ExpectQuat(p.rotation, 0, 0, 1, 0);
             EXPECT_NEAR(p.worldMatrix.m[0][0], -1.0f, 1e-6f);
         }},
        {"TURN_RANDOM", {Ev(0, 25, {0, 0, 0, 0, 1, 0, 90, 0, 1})}, 2,
         [](const L3D_EFFECT_WORKPART& p) { ExpectQuat(p.rotation, 0, 0, 1, 0); }},
        {"TURN_PICK", {Ev(0, 26, {0, 0, 0, 0, 2, 0, 90, 0})}, 1,
         [](const L3D_EFFECT_WORKPART& p) { ExpectQuat(p.rotation, 0, 0, kSin45, kSin45); }},
        {"SPIN_STOP", {Ev(0, 24, {0, 0, 1, 90}), Ev(1, 27)}, 3,
         [](const L3D_EFFECT_WORKPART& p) { ExpectQuat(p.rotation, 0, 0, kSin45, kSin45); }},
        {"SPIN_PICK", {Ev(0, 32, {0, 0, 0, 0, 1, 0, 90, 0})}, 1, [](const L3D_EFFECT_WORKPART& p) {
             ExpectQuat(p.spin, 0, 0, kSin45, kSin45);
             ExpectQuat(p.rotation, 0, 0, kSin45, kSin45);
         }},
        {"TRAIL", {Ev(0, 39, {8, 3})}, 1, [](const L3D_EFFECT_WORKPART& p) {
             ASSERT_NE(p.tracker, nullptr);
             EXPECT_EQ(p.tracker->life, 8);
             EXPECT_EQ(p.tracker->invLife, 0.125f);
             EXPECT_EQ(p.tracker->interval, 3);
             EXPECT_EQ(p.tracker->count, 0u) << "nothing is sampled while the part shows no trail";
         }},
        {"TRAIL of no life", {Ev(0, 39, {0, 1})}, 1,
         [](const L3D_EFFECT_WORKPART& p) { EXPECT_EQ(p.tracker->invLife, 0.0f); }},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(Run(c.events, c.steps));
        manager.KillAllRoots();
    }
}

TEST_F(EffectInterpreterTest, APartLivesUntilItsLastEventHasRun)
{
    PlayOne(File({R(P({}))}));
    manager.Task();
    EXPECT_EQ(manager.activeHead, nullptr) << "a part without events ends in its first step";

    L3D_EFFECT_WORKROOT* root = PlayOne(File({R(P({Ev(30, 0), Ev(0, 3, {0, 0, 0})}))}));
    for (int i = 0; i < 30; ++i)
        manager.Task();
    EXPECT_EQ(root->drawHead, &root->rootPart) << "drawn on frames 0 to 29";
    manager.Task();
    EXPECT_EQ(manager.activeHead, nullptr) << "released in the step of frame 30";

    PlayOne(File({R(P({Ev(0, 3, {0, 0, 0}), Ev(4, 13, {1, 1, 1})}))}));
    for (int i = 0; i < 5; ++i)
        manager.Task();
    EXPECT_EQ(manager.activeHead, nullptr) << "whatever the type of the last event";
}

TEST_F(EffectInterpreterTest, ImageSequences)
{
    struct Case {
        double first, last, interval;
        std::vector<std::int32_t> images; // after each step
        std::uint32_t finalMode;
    };
    const Case cases[] = {
        {2, 5, 3, {2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5}, L3D_EFFECT_DRAW_FIXED},
        {3, 3, 1, {3, 3}, L3D_EFFECT_DRAW_FIXED},
        {1, 3, 0, {1, 2, 3, 3}, L3D_EFFECT_DRAW_FIXED},
        // The first image after the last: shown and held.
        {5, 2, 1, {5, 5, 5}, L3D_EFFECT_DRAW_FIXED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " every " << c.interval);
        L3D_EFFECT_WORKROOT* root = PlayOne(File({R(P({Ev(0, 4, {c.first, c.last, c.interval, 0, 0}), Ev(1000, 0)}))}));
        std::vector<std::int32_t> seen;
        for (std::size_t i = 0; i < c.images.size(); ++i) {
            manager.Task();
            seen.push_back(root->rootPart.image);
        }
        EXPECT_EQ(seen, c.images);
        EXPECT_EQ(root->rootPart.drawMode, c.finalMode);
        manager.KillAllRoots();
    }
}

TEST_F(EffectInterpreterTest, ColourRampsClampAndAColourWithoutAnImageIsFatal)
{
    L3D_EFFECT_WORKPART& part = Run({Ev(0, 3, {7, 0, 0}), Ev(0, 8, {0.95, 1, 1, 1}), Ev(0, 9, {0.1, 0, 0, -0.5})}, 1);
    EXPECT_EQ(part.color[0], 1.0f);
    EXPECT_EQ(part.color[3], 0.5f);
    manager.Task();
    manager.Task();
    EXPECT_EQ(part.color[3], 0.0f);
    EXPECT_EQ(part.drawColor[0], 1.0f);
    manager.KillAllRoots();

    for (const Event& colour : {Ev(0, 8, {1, 1, 1, 1}), Ev(0, 11, {1, 0, 1, 0, 1, 0, 1, 0}), Ev(0, 9, {0, 0, 0, 0})}) {
        SCOPED_TRACE(colour.type);
        EXPECT_EQ(fatalText([&] { Run({colour}, 1); }), "[L3DEffectManager::_TaskPart] img番号が不正(-1/8)");
        manager.KillAllRoots();
    }
}

TEST_F(EffectInterpreterTest, JumpsLoopBoundedAndReachOtherParts)
{
    L3D_EFFECT_WORKPART& looping = Run({Ev(0, 13, {1, 0, 0}), Ev(5, 1, {0, -1})}, 100);
    EXPECT_NE(manager.activeHead, nullptr) << "a jump back loops for ever";
    EXPECT_EQ(looping.frame, 4) << "frames 0 to 4 over and over";
    manager.KillAllRoots();

    // A jump to its own frame would run the frame again: it waits for the
    // next step, where it jumps again, so one spawn a step.
    const Part target = P({Ev(1000, 0)});
    L3D_EFFECT_WORKPART& self = Run({Ev(0, 3, {0, 0, 0}), Ev(3, 2, {0}), Ev(3, 1, {3, -1})}, 6, {target});
    EXPECT_EQ(self.frame, 3);
    EXPECT_EQ(self.jumpFrame, 3);
    EXPECT_EQ(ChildCount(self.root), 3u);
    manager.KillAllRoots();

    // A child sends the root part to frame 2; the root part then sends the
    // children of part 1 to frame 50.
    const Part jumper = P({Ev(1, 1, {2, -2}), Ev(1000, 0)});
    L3D_EFFECT_WORKPART& root =
        Run({Ev(1, 2, {0}), Ev(1, 2, {1}), Ev(1, 2, {1}), Ev(6, 1, {50, 1})}, 3, {jumper, target});
    EXPECT_EQ(root.frame, 2);
    EXPECT_EQ(root.jumpFrame, 2);
    manager.Task();
    EXPECT_EQ(root.frame, 2);
    EXPECT_EQ(ChildCount(root.root), 3u) << "the events before the frame jumped to do not run again";
    for (int i = 0; i < 4; ++i)
        manager.Task();
    int jumped = 0;
    for (const L3D_EFFECT_WORKPART* child = root.root->partHead; child; child = child->next)
        jumped += child->frame == 50 ? 1 : 0;
    EXPECT_EQ(jumped, 2);
    manager.KillAllRoots();

    EXPECT_EQ(fatalText([&] { Run({Ev(0, 1, {0, 2})}, 1, {target}); }),
              "[L3DEffectManager::_TaskPart] パーツ番号が範囲外(2/1)");
    manager.KillAllRoots();
    EXPECT_EQ(fatalText([&] { Run({Ev(0, 1, {0, -3})}, 1); }), "[L3DEffectManager::_TaskPart] パーツ番号が範囲外(-3/0)");
    manager.KillAllRoots();
    EXPECT_EQ(fatalText([&] { Run({Ev(0, 2, {1})}, 1, {target}); }), "[L3DEffectManager::_TaskPart] パーツ番号が範囲外(1/1)");
    manager.KillAllRoots();
    EXPECT_EQ(fatalText([&] { Run({Ev(0, 2, {2147483648.0})}, 1, {target}); }),
              "[L3DEffectManager::_TaskPart] パーツ番号が範囲外(2147483648/1)");
}

TEST_F(EffectInterpreterTest, AStepRunsEachEventOnceWhateverItsJumps)
{
    // Spawns count the events run: each SPAWN adds one child.
    const Part target = P({Ev(1000, 0)});
    const auto spawnsAt = [](std::int32_t frame, int n) {
        std::vector<Event> events;
        for (int i = 0; i < n; ++i)
            events.push_back(Ev(frame, 2, {0}));
        return events;
    };
    const auto with = [](std::vector<Event> a, std::vector<Event> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char* what;
        std::vector<Event> events;
        int steps;
        std::uint32_t children;
        std::int32_t frame;
    } cases[] = {
        // 500 events and a jump back to their frame: each Task runs them once
        // (the loop used to run them 502 times a Task).
        {"a frame that jumps to itself", with(spawnsAt(0, 500), {Ev(0, 1, {0, -1})}), 2, 1000, 0},
        // Frames 2 and 5 send each other back: both run once a Task.
        {"two frames in a cycle",
         with(with(spawnsAt(2, 3), {Ev(2, 1, {5, -1})}), with(spawnsAt(5, 4), {Ev(5, 1, {2, -1})})), 4, 14, 5},
        // Frame 0 jumps to 300, and each frame down to 1 spawns and jumps to
        // the frame before: one Task runs the chain once, back to frame 0.
        {"a chain down", {Ev(0, 1, {300, -1})}, 1, 300, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Event> events = c.events;
        if (events.size() == 1) {
            for (std::int32_t f = 300; f >= 1; --f) {
                events.push_back(Ev(f, 2, {0}));
                events.push_back(Ev(f, 1, {static_cast<double>(f - 1), -1}));
            }
        }
        L3D_EFFECT_WORKPART& part = Run(events, c.steps, {target});
        EXPECT_EQ(ChildCount(part.root), c.children);
        EXPECT_EQ(part.frame, c.frame);
        manager.KillAllRoots();
    }
}

TEST_F(EffectInterpreterTest, SpawnedPartsStepLaterFromTheRootAndAtOnceFromAChild)
{
    const Part child = P({Ev(0, 2, {1}), Ev(1000, 0)});
    const Part grandchild = P({Ev(1000, 0)});
    L3D_EFFECT_WORKPART& root = Run({Ev(0, 2, {0})}, 1, {child, grandchild});
    ASSERT_EQ(ChildCount(root.root), 2u);
    EXPECT_EQ(root.root->partHead->def, &data->roots[0].parts[1]);
    EXPECT_EQ(root.root->partHead->frame, 0) << "the grandchild stepped inside its parent's step";
    EXPECT_EQ(root.root->partHead->next->frame, 0) << "the child stepped later in the same Task";
    manager.KillAllRoots();

    // A part that spawns itself: sixteen levels step at once, the
    // seventeenth waits for the next Task, so each Task adds seventeen.
    const Part self = P({Ev(0, 2, {0}), Ev(3, 0)});
    L3D_EFFECT_WORKPART& selfRoot = Run({Ev(0, 2, {0})}, 1, {self});
    EXPECT_EQ(ChildCount(selfRoot.root), 18u);
    EXPECT_EQ(selfRoot.root->partHead->frame, -1);
    for (int i = 0; i < 20; ++i) {
        manager.Task();
        EXPECT_LE(ChildCount(selfRoot.root), 17u * 4 + 1);
    }
    manager.KillAllRoots();
    EXPECT_EQ(manager.parts.liveCount, 0u);
}

TEST_F(EffectInterpreterTest, ADoublingSpawnerStopsAtTheLivePartCap)
{
    lLogSetThreshold(kGameLogThreshold);
    const Part doubling = P({Ev(0, 2, {0}), Ev(0, 2, {0}), Ev(10, 0)});
    L3D_EFFECT_WORKROOT* root = PlayOne(File({R(P({Ev(0, 2, {0}), Ev(4, 0)}), {doubling})}));
    for (int i = 0; i < 4; ++i) {
        manager.Task();
        EXPECT_LE(manager.parts.liveCount, L3DEffectParts::kMaxLiveParts);
    }
    EXPECT_EQ(manager.parts.liveCount, L3DEffectParts::kMaxLiveParts);
    EXPECT_EQ(ChildCount(root), L3DEffectParts::kMaxLiveParts);
    manager.Task();
    EXPECT_EQ(manager.activeHead, nullptr);
    EXPECT_EQ(manager.parts.liveCount, 0u);
    const std::string log = capture.LogText();
    const std::string warning = "[L3DEffectManager::_TaskPart] パーツ数が上限(65536)に達したため生成を省略";
    const std::size_t at = log.find(warning);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(log.find(warning, at + 1), std::string::npos) << "warned once";
}

// Children that end as soon as they are made never fill the live parts, yet
// a Task makes no more of them than its spawn bound; what it left out is
// logged once, at a level the game's log keeps.
TEST_F(EffectInterpreterTest, SpawnsPastTheTaskBoundAreLeftOutAndLoggedOnce)
{
    lLogSetThreshold(kGameLogThreshold);
    constexpr std::uint32_t kSpawns = L3DEffectInterpreter::kMaxSpawnsPerTask + 8;
    std::vector<Event> spawner(kSpawns, Ev(0, 2, {1}));
    spawner.push_back(Ev(10, 0));
    PlayOne(File({R(P({Ev(0, 2, {0}), Ev(20, 0)}), {P(std::move(spawner)), P({})})}));
    for (int i = 0; i < 3; ++i) {
        manager.Task();
        EXPECT_LT(manager.parts.liveCount, 8u) << "Task " << i;
    }
    const std::string log = capture.LogText();
    const std::string warning = "[L3DEffectManager::_TaskPart] 1フレームのパーツ生成数が上限(65536)に達したため生成を省略";
    const std::size_t at = log.find(warning);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(warning, at + 1), std::string::npos) << "warned once";
}

// Events beyond what one Task may run are not lost: they run, in order, in
// the Tasks after, and the first put off is logged once, at a level the
// game's log keeps.
TEST_F(EffectInterpreterTest, EventsPastTheTaskBoundWaitForTheNextTask)
{
    lLogSetThreshold(kGameLogThreshold);
    constexpr std::uint32_t kParts = 64;
    constexpr std::uint32_t kScales = 3 * L3DEffectInterpreter::kMaxEventsPerTask / kParts;
    std::vector<Event> events(kScales, Ev(0, 18, {1, 1, 1}));
    events.push_back(Ev(0, 18, {2, 3, 4}));
    events.push_back(Ev(100, 0));
    const L3D_EFFECT_WORKPART& root = Run(std::vector<Event>(kParts, Ev(0, 2, {0})), 0, {P(std::move(events))});
    const auto scaled = [&root] {
        std::uint32_t n = 0;
        for (const L3D_EFFECT_WORKPART* part = root.root->partHead; part; part = part->next)
            n += part->scale.x == 2 && part->scale.y == 3 && part->scale.z == 4;
        return n;
    };
    for (int i = 0; i < 3; ++i) {
        manager.Task();
        EXPECT_LT(scaled(), kParts) << "Task " << i;
    }
    manager.Task();
    EXPECT_EQ(ChildCount(root.root), kParts);
    EXPECT_EQ(scaled(), kParts);
    const std::string log = capture.LogText();
    const std::string warning =
        "[L3DEffectManager::_TaskPart] 1フレームのイベント数が上限(131072)に達したため残りを次のフレームに延期";
    const std::size_t at = log.find(warning);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(log.find(warning, at + 1), std::string::npos) << "warned once";
}

// Root events that make a part of each of `kinds` kinds at frame 0 and at
// frame 1 send kind k to frame first + k, then kind `again` to frame 7; and
// the frames of those parts that follow, newest first.
struct KindJumps {
    std::vector<Event> rootEvents;
    std::vector<std::int32_t> frames;
};

KindJumps JumpEachKindThenOneAgain(std::uint32_t kinds, std::int32_t first, std::uint32_t again)
{
    KindJumps jumps;
    for (std::uint32_t k = 0; k < kinds; ++k)
        jumps.rootEvents.push_back(Ev(0, 2, {static_cast<double>(k)}));
    for (std::uint32_t k = 0; k < kinds; ++k)
        jumps.rootEvents.push_back(Ev(1, 1, {static_cast<double>(first + static_cast<std::int32_t>(k)),
                                             static_cast<double>(k)}));
    jumps.rootEvents.push_back(Ev(1, 1, {7, static_cast<double>(again)}));
    for (std::uint32_t k = kinds; k-- > 0;)
        jumps.frames.push_back(k == again ? 7 : first + static_cast<std::int32_t>(k));
    return jumps;
}

TEST_F(EffectInterpreterTest, AJumpOfAKindReachesThePartsLiveAtItAndTheLaterJumpWins)
{
    const Part idle = P({Ev(1000, 0)});
    const Part brief = P({Ev(1, 0), Ev(100, 0)});
    const KindJumps manyKinds = JumpEachKindThenOneAgain(40, 200, 29);
    const KindJumps tenKinds = JumpEachKindThenOneAgain(10, 100, 6);
    const KindJumps tenKindsAgain = JumpEachKindThenOneAgain(10, 300, 2);
    const struct {
        const char* what;
        std::vector<Event> rootEvents;
        std::vector<Part> parts;
        int tasks;
        std::vector<std::int32_t> frames; // of the children, newest first
    } cases[] = {
        {"a part made after the jump keeps its frames", {Ev(0, 2, {0}), Ev(1, 1, {50, 0}), Ev(1, 2, {0})}, {idle}, 2,
         {0, 50}},
        // The newer part waits to run its frame again; the older one then
        // sends its kind to frame 7.
        {"a jump of the kind after the part's own",
         {Ev(0, 2, {1}), Ev(0, 2, {0})},
         {P({Ev(0, 1, {0, -1}), Ev(1000, 0)}), P({Ev(0, 1, {7, 0}), Ev(1000, 0)})},
         2,
         {7, 1}},
        {"the part's own jump after one of its kind", {Ev(0, 2, {0})},
         {P({Ev(0, 1, {7, 0}), Ev(0, 1, {0, -1}), Ev(1000, 0)})}, 3, {0}},
        {"jumps of many kinds, one of them twice", manyKinds.rootEvents, std::vector<Part>(40, idle), 2,
         manyKinds.frames},
        // Each effect takes the record that the case before left with its
        // jumps.
        {"jumps of ten kinds after an effect of many", tenKinds.rootEvents, std::vector<Part>(10, idle), 2,
         tenKinds.frames},
        {"jumps of the ten kinds again", tenKindsAgain.rootEvents, std::vector<Part>(10, idle), 2,
         tenKindsAgain.frames},
        {"the jumps of an ended effect", {Ev(0, 2, {0})}, {idle}, 3, {2}},
        // A part of the kind that ends at its frame 1 unless sent past it.
        {"a jump after the kind's parts ended does not reach the next one",
         {Ev(0, 2, {0}), Ev(2, 1, {50, 0}), Ev(2, 2, {0})}, {brief}, 3, {0}},
        {"a jump reaches a part of a kind whose earlier parts ended",
         {Ev(0, 2, {0}), Ev(2, 2, {0}), Ev(2, 1, {50, 0})}, {brief}, 3, {50}},
        {"a jump reaches the part left of a kind when another has ended",
         {Ev(0, 2, {0}), Ev(1, 2, {0}), Ev(2, 1, {50, 0})}, {brief}, 3, {50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        L3D_EFFECT_WORKPART& root = Run(c.rootEvents, c.tasks, c.parts);
        std::vector<std::int32_t> frames;
        for (const L3D_EFFECT_WORKPART* child = root.root->partHead; child; child = child->next)
            frames.push_back(child->frame);
        EXPECT_EQ(frames, c.frames);
        manager.KillAllRoots();
    }
}

// Many copies of a part whose events all rerun every frame through a jump
// back to their frame: parts times events, each well below any cap.
std::vector<Event> SpawnEach(std::uint32_t copies)
{
    return std::vector<Event>(copies, Ev(0, 2, {0}));
}

Part ScalesEveryFrame(std::uint32_t scales)
{
    std::vector<Event> events(scales, Ev(0, 18, {1, 1, 1}));
    events.push_back(Ev(1, 1, {0, -1}));
    return P(std::move(events));
}

TEST_F(EffectInterpreterTest, TheWorkOfATaskIsBoundedAtThePartCap)
{
    // Each Task may step every live part and make at most the cap's worth of
    // new ones, each with its events: a few units of work per part of the
    // cap (four, or six for the part of four events that loops) leave room
    // for that and for nothing that grows faster.
    //
    // Keeping the draw order may pass each drawn part and sort those placed
    // anew, at most the cap's worth, by comparisons: twenty per part of the
    // cap leave room for a sort of the whole cap and nothing quadratic.
    constexpr std::uint64_t kMaxDrawOrderWorkPerTask = 20ull * L3DEffectParts::kMaxLiveParts;
    constexpr std::uint32_t kMaxPartBlocks = L3DEffectParts::kMaxLiveParts / L3DEffectParts::kPartBlock;
    const struct {
        const char* what;
        std::vector<Event> rootEvents;
        Part part;
        std::uint64_t workPerPart;
    } cases[] = {
        // Spawns itself twice, then holds every part of its kind at frame 1:
        // the cap is reached in one Task, and then each of the parts sends
        // all of them to frame 1 every frame.
        {"a doubling spawner that jumps its kind", {Ev(0, 2, {0})},
         P({Ev(0, 2, {0}), Ev(0, 2, {0}), Ev(1, 1, {1, 0}), Ev(1000, 0)}), 4},
        // Spawns itself twice and ends in the same step: sixteen levels of
        // spawns step at once and most of them end at once, far below the
        // cap; the root part starts one such part a Task.
        {"a doubling spawner that ends at once", {Ev(0, 2, {0}), Ev(0, 1, {0, -1})},
         P({Ev(0, 2, {0}), Ev(0, 2, {0})}), 4},
        // Shows an image, spawns itself twice and goes back to its frame 0:
        // every part is drawn, each generation a priority above its parent,
        // so that each new part's place lies behind all those before it.
        {"a doubling spawner that shows an image and loops", {Ev(0, 2, {0})},
         P({Ev(0, 3, {0, -4, 1}), Ev(0, 2, {0}), Ev(0, 2, {0}), Ev(1, 1, {0, -1})}), 6},
        // 512 parts of 2048 SCALE events each, all run again every frame.
        {"many parts of many events that rerun every frame", SpawnEach(512), ScalesEveryFrame(2048), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.rootEvents, 0, {c.part});
        for (int i = 0; i < 12; ++i) {
            const std::uint64_t before = manager.interpreter.workCount;
            const std::uint64_t orderBefore = manager.parts.drawOrderWork;
            manager.Task();
            ASSERT_LE(manager.interpreter.workCount - before, c.workPerPart * L3DEffectParts::kMaxLiveParts)
                << "Task " << i;
            ASSERT_LE(manager.parts.drawOrderWork - orderBefore, kMaxDrawOrderWorkPerTask) << "Task " << i;
            ASSERT_LE(manager.parts.liveCount, L3DEffectParts::kMaxLiveParts);
            ASSERT_LE(manager.parts.pool.GetBlockCount(), kMaxPartBlocks);
        }
        EXPECT_NE(manager.activeHead, nullptr);
        manager.KillAllRoots();
        EXPECT_EQ(manager.parts.liveCount, 0u);
    }
}

TEST_F(EffectInterpreterTest, TheDrawOrderIsByPriorityWithTheNewestPlacedFirst)
{
    // The root part spawns each part in turn at frame 0; they step from that
    // Task on, the newest first. An IMAGE event places its part by its
    // priority (the last parameter here, as the root's priority is 0).
    const auto image = [](std::int32_t frame, double priority) { return Ev(frame, 3, {0, -4, priority}); };
    const Event stay = Ev(1000, 0);
    const struct {
        const char* what;
        std::vector<Part> parts;
        int tasks;
        std::vector<int> order; // of the drawn parts, by number
    } cases[] = {
        {"placed in one Task and in the next", {P({image(0, 1), stay}), P({image(1, 1), stay}), P({image(0, 1), stay})},
         2, {1, 0, 2}},
        {"the same priority again keeps the place", {P({image(0, 1), stay}), P({image(0, 1), image(1, 1), stay})}, 2,
         {0, 1}},
        {"a new priority moves the part",
         {P({image(0, 1), image(1, 3), image(2, 2), stay}), P({image(0, 2), stay}), P({image(0, 1), stay})}, 3,
         {2, 0, 1}},
        {"two priorities in one step", {P({image(0, 5), image(0, 0), stay}), P({image(0, 1), stay})}, 1, {0, 1}},
        {"parts that end, also in the step that placed them",
         {P({image(0, 1), Ev(1, 0)}), P({image(0, 1), image(1, 2), Ev(1, 0)}), P({image(0, 0), stay})}, 2, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Event> spawns;
        for (std::size_t number = 0; number < c.parts.size(); ++number)
            spawns.push_back(Ev(0, 2, {static_cast<double>(number)}));
        const L3D_EFFECT_WORKPART& root = Run(spawns, c.tasks, c.parts);
        std::vector<int> order;
        const L3D_EFFECT_WORKPART* previous = nullptr;
        for (const L3D_EFFECT_WORKPART* part = root.root->drawHead; part; part = part->drawNext) {
            ASSERT_EQ(part->drawPrev, previous);
            order.push_back(static_cast<int>(part->def - root.root->def->parts.Get()));
            previous = part;
        }
        EXPECT_EQ(order, c.order);
        manager.KillAllRoots();
    }
}

class TrailTest : public EffectInterpreterTest {
protected:
    void StartTrail(double life, double interval, double model = -5)
    {
        UseDefinition();
        data = Load(File({R(P({Ev(0, 3, {0, model, 0}), Ev(0, 39, {life, interval}), Ev(100000, 0)}))}));
        manager.Play(data.Get(), 0, 0, L3D_EFFECT_LIFE_UNLIMITED, kOrigin, kNoTurn, kUnit, &owner, nullptr, &a, &b);
        root = manager.activeHead;
    }

    // One Task with trail end a at x = the frame about to be stepped.
    L3D_EFFECT_TRACKER& Step()
    {
        a.position.x = static_cast<float>(root->rootPart.frame + 1);
        manager.Task();
        return *root->rootPart.tracker;
    }

    int owner = 0;
    L3D_PLACEMENT a{};
    L3D_PLACEMENT b{};
    L3D_EFFECT_WORKROOT* root = nullptr;
};

TEST_F(TrailTest, SamplesEverySecondFrameLiveTwelveFramesAndSixAreHeld)
{
    StartTrail(10, 2);
    for (int frame = 0; frame < 12; ++frame)
        Step();
    L3D_EFFECT_TRACKER& tracker = Step();
    ASSERT_EQ(tracker.count, 6u);
    EXPECT_EQ(tracker.samples[0].a.x, 2.0f) << "the sample of frame 0 went in frame 12";
    EXPECT_EQ(tracker.samples[5].a.x, 12.0f);
    EXPECT_EQ(tracker.samples[5].life, 10) << "the newest does not age";
    EXPECT_EQ(tracker.samples[0].life, 1) << "a sample ages from the frame after a newer one came";

    manager.ReleaseKey(&owner);
    std::uint32_t count = tracker.count;
    for (int frame = 0; frame < 30; ++frame) {
        Step();
        EXPECT_GE(tracker.count + 1, count) << "at most one sample goes per frame";
        count = tracker.count;
    }
    EXPECT_EQ(tracker.count, 1u) << "without trail ends only the newest stays";
}

TEST_F(TrailTest, TheSixtyFifthSamplePushesOutTheOldest)
{
    StartTrail(1000, 1);
    L3D_EFFECT_TRACKER* tracker = nullptr;
    for (int frame = 0; frame <= 64; ++frame)
        tracker = &Step();
    ASSERT_EQ(tracker->count, 64u);
    EXPECT_EQ(tracker->samples[0].a.x, 1.0f);
    EXPECT_EQ(tracker->samples[63].a.x, 64.0f);
}

TEST_F(TrailTest, OnlyATrailModelSamples)
{
    StartTrail(10, 1, 0);
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(Step().count, 0u);
}

TEST_F(EffectInterpreterTest, ARandomTurnOfNoAngleDrawsOneValue)
{
    UseDefinition();
    data = Load(File({R(P({Ev(0, 26, {1, 1, 1, 1, 1, 1, 0, 0}), Ev(10, 0)}))}));
    manager.Play(data.Get(), 0, 0, L3D_EFFECT_LIFE_UNLIMITED, kOrigin, kNoTurn, kUnit, nullptr, nullptr, nullptr,
                 nullptr);
    dbtl::DRandom expected = renderer.random;
    manager.Task();
    ExpectQuat(manager.activeHead->rootPart.rotation, 0, 0, 0, 1);
    expected.Next();
    EXPECT_EQ(renderer.random.Next(), expected.Next());
}

TEST_F(EffectInterpreterTest, ChildrenTakeTheEffectsPlacementAtTheirStartOrFollowTheRootPart)
{
    const Part loose = P({Ev(1000, 0)});
    const Part attached = P({Ev(1000, 0)}, PART_ATTACHED);
    UseDefinition();
    data = Load(File({R(P({Ev(0, 14, {0, 1, 0}), Ev(40, 2, {0}), Ev(40, 2, {1}), Ev(1000, 0)}), {loose, attached},
                        EFFECT_FOLLOW)}));
    L3D_PLACEMENT owner{};
    owner.rotation = kNoTurn;
    manager.Play(data.Get(), 0, 0, L3D_EFFECT_LIFE_UNLIMITED, kOrigin, kNoTurn, kUnit, &owner, &owner, nullptr, nullptr);
    L3D_EFFECT_WORKROOT* root = manager.activeHead;
    for (int frame = 0; frame <= 50; ++frame) {
        owner.position.x = static_cast<float>(frame);
        manager.Task();
    }
    const L3D_EFFECT_WORKPART* attachedPart = root->partHead;
    const L3D_EFFECT_WORKPART* loosePart = attachedPart->next;
    ASSERT_EQ(loosePart->def->flags, 0u);
    ExpectVec(loosePart->worldPlacement.position, 40, 0, 0);
    ExpectVec(attachedPart->worldPlacement.position, 50, 51, 0);
    ExpectVec(root->rootPart.worldPlacement.position, 50, 51, 0);
}

TEST_F(EffectInterpreterTest, ASoundIsOwnedByThePartThatStartedIt)
{
    Put("se/tone.wav", ToneWave(100000, 1000));
    Put("se/g.prp", StopToneGroup());
    const LSeGroupHandle group = Se().LoadGroup("se/g", 0);
    UseDefinition();
    data = Load(File({R(P({Ev(0, 28, {0, 0}), Ev(0, 28, {1, 0}), Ev(0, 28, {0, 9}), Ev(3, 0)}))}));
    const dbtl::DArray<LSeGroupHandle> groups = SeGroups({group});
    manager.SetSeGroups(data.Get(), groups);
    manager.Play(data.Get(), 0, 0, L3D_EFFECT_LIFE_UNLIMITED, kOrigin, kNoTurn, kUnit, nullptr, nullptr, nullptr,
                 nullptr);
    L3D_EFFECT_WORKPART* part = &manager.activeHead->rootPart;
    manager.Task();
    EXPECT_EQ(LSeManagerProbe(Se()).GetPlayingCount(), 1u) << "a group or sound number out of range plays nothing";
    EXPECT_EQ(LSeManagerProbe(Se()).GetBoundCount(part), 1u);
    for (int i = 0; i < 3; ++i)
        manager.Task();
    EXPECT_EQ(manager.activeHead, nullptr);
    EXPECT_EQ(LSeManagerProbe(Se()).GetBoundCount(part), 0u);
    EXPECT_EQ(LSeManagerProbe(Se()).GetPlayingCount(), 0u) << "the part's end stops its voice";
}

} // namespace
} // namespace effect_test
