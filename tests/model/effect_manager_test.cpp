#include "tests/model/effect_test_support.h"

#include "tests/base/heap_in_use.h"

#include <cstring>
#include <set>

namespace effect_test {
namespace {

// A root part that lives until frame 1000.
const Part kLong = P({Ev(0, 13, {0, 0, 0}), Ev(1000, 0)});

class EffectManagerTest : public EffectTest {
protected:
    // Plays root `number` of the loaded data with owner and placements.
    L3D_EFFECT_WORKROOT* Start(std::uint32_t number, const void* owner = nullptr, const L3D_PLACEMENT* follow = nullptr,
                               std::uint32_t delay = 0, std::uint32_t life = L3D_EFFECT_LIFE_UNLIMITED,
                               const L3D_PLACEMENT* trailA = nullptr, const L3D_PLACEMENT* trailB = nullptr)
    {
        manager.Play(data.Get(), number, delay, life, kOrigin, kNoTurn, kUnit, owner, follow, trailA, trailB);
        return manager.activeHead;
    }

    void LoadStandard(std::vector<Root> roots)
    {
        UseDefinition();
        data = Load(File(std::move(roots)));
    }
};

// A root part that sends kinds 0 to taken - 1 to frame 0 at its frame 0 and
// could send every one of `kinds` kinds there at frame 1000, which it never
// reaches.
Part JumpsAmong(std::uint32_t kinds, std::uint32_t taken)
{
    std::vector<Event> events;
    for (std::uint32_t k = 0; k < taken; ++k)
        events.push_back(Ev(0, 1, {0, static_cast<double>(k)}));
    for (std::uint32_t k = 0; k < kinds; ++k)
        events.push_back(Ev(1000, 1, {0, static_cast<double>(k)}));
    events.push_back(Ev(2000, 0));
    return P(std::move(events));
}

// A root part that sends kind f to frame 0 at its frame f, for each of the
// first `kinds` frames.
Part JumpsANewKindEachFrame(std::uint32_t kinds)
{
    std::vector<Event> events;
    for (std::uint32_t k = 0; k < kinds; ++k)
        events.push_back(Ev(static_cast<std::int32_t>(k), 1, {0, static_cast<double>(k)}));
    events.push_back(Ev(2000, 0));
    return P(std::move(events));
}

// A root part that makes a part of each of `kinds` kinds at its frame 0 and
// sends them all to frame 5 at its frame 1.
Part MakesAndJumpsEachKind(std::uint32_t kinds)
{
    std::vector<Event> events;
    for (std::uint32_t k = 0; k < kinds; ++k)
        events.push_back(Ev(0, 2, {static_cast<double>(k)}));
    for (std::uint32_t k = 0; k < kinds; ++k)
        events.push_back(Ev(1, 1, {5, static_cast<double>(k)}));
    events.push_back(Ev(2000, 0));
    return P(std::move(events));
}

// A play holds its root record and the parts it makes. A jump of a kind
// reaches only the parts of that kind which live at it, so what the jumps
// leave behind costs no more than those parts: the many parts of a root's
// definition, and the many kinds its events jump, cost a play nothing more,
// however many plays there are.
TEST_F(EffectManagerTest, APlayOfAManyPartRootHoldsWhatItRunsNotItsDefinition)
{
    constexpr std::uint32_t kParts = 20000;
    constexpr std::uint32_t kPlays = 2 * L3DEffectManager::kRootBlock;
    // The record and its place in the pool's stack.
    constexpr std::size_t kRecordBytes = sizeof(L3D_EFFECT_WORKROOT) + 2 * sizeof(void*);
    // A live part, its place in the pool's stack and the marks of its kind,
    // whose table is kept at least a quarter full.
    constexpr std::size_t kLivePartBytes =
        sizeof(L3D_EFFECT_WORKPART) + 2 * sizeof(void*) + 4 * sizeof(L3D_EFFECT_JUMPMARK);
    const struct {
        const char* what;
        Part rootPart;
        int tasks;
        std::uint32_t liveParts; // per play
    } cases[] = {
        {"a root part that waits", kLong, 1, 0},
        {"a root part that jumps one kind", P({Ev(0, 1, {0, 0}), Ev(1000, 0)}), 1, 0},
        {"a root part that could jump every kind and jumps one", JumpsAmong(kParts, 1), 1, 0},
        {"a root part that could jump every kind and jumps 64", JumpsAmong(kParts, 64), 1, 0},
        {"a root part that jumps 500 kinds", JumpsAmong(500, 500), 1, 0},
        {"a root part that jumps a new kind each frame", JumpsANewKindEachFrame(64), 64, 0},
        {"a root part that makes a part of 64 kinds and jumps them", MakesAndJumpsEachKind(64), 2, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadStandard({R(c.rootPart, std::vector<Part>(kParts, P({Ev(1000, 0)})))});
        const std::size_t before = heaptest::heapInUse();
        for (std::uint32_t i = 0; i < kPlays; ++i)
            Start(0);
        for (int i = 0; i < c.tasks; ++i)
            manager.Task();
        EXPECT_EQ(ActiveCount(), kPlays);
        EXPECT_EQ(manager.parts.liveCount, kPlays * c.liveParts);
        EXPECT_LE(heaptest::heapInUse() - before, kPlays * (kRecordBytes + c.liveParts * kLivePartBytes));
        manager.KillAllRoots();
    }
}

// An ended play's record goes back to its pool and is taken by the next
// play: the marks of many kinds that the ended play made do not stay with it.
TEST_F(EffectManagerTest, ARecordKeepsNoMarksOfTheEffectThatEndedInIt)
{
    constexpr std::uint32_t kKinds = 1000;
    // With the play that jumps, two blocks of records.
    constexpr std::uint32_t kWaiting = 2 * L3DEffectManager::kRootBlock - 1;
    constexpr std::size_t kMaxBytesPerWaitingPlay = sizeof(L3D_EFFECT_WORKROOT) + 2 * sizeof(void*);
    // Root 0 jumps every kind at its frame 0 and ends at frame 1; root 1
    // waits.
    std::vector<Event> jumper;
    for (std::uint32_t k = 0; k < kKinds; ++k)
        jumper.push_back(Ev(0, 1, {0, static_cast<double>(k)}));
    jumper.push_back(Ev(1, 0));
    LoadStandard({R(P(std::move(jumper)), std::vector<Part>(kKinds, P({Ev(0, 0)}))), R(kLong)});
    const std::size_t before = heaptest::heapInUse();
    // Each waiting play takes the record that the jumping play before it
    // ended in.
    for (std::uint32_t i = 0; i < kWaiting; ++i) {
        Start(1);
        Start(0);
        manager.Task();
        manager.Task();
    }
    EXPECT_EQ(ActiveCount(), kWaiting);
    EXPECT_LE(heaptest::heapInUse() - before, kWaiting * kMaxBytesPerWaitingPlay);
    manager.KillAllRoots();
}

TEST_F(EffectManagerTest, LifeAndDelayCountTaskSteps)
{
    LoadStandard({R(kLong)});
    struct Case {
        std::uint32_t delay;
        std::uint32_t life;
        std::uint32_t tasks;
        bool playing;
        std::int32_t frame; // of the root part after the steps
    };
    const Case cases[] = {
        {0, 0, 1, false, -1},
        {0, 1, 1, true, 0},
        {0, 1, 2, false, 0},
        {0, L3D_EFFECT_LIFE_UNLIMITED, 500, true, 499},
        {3, L3D_EFFECT_LIFE_UNLIMITED, 3, true, -1},
        {3, L3D_EFFECT_LIFE_UNLIMITED, 4, true, 0},
        {3, 4, 4, true, 0},
        {3, 4, 5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " life " << c.life << " tasks " << c.tasks);
        L3D_EFFECT_WORKROOT* root = Start(0, nullptr, nullptr, c.delay, c.life);
        for (std::uint32_t i = 0; i < c.tasks; ++i)
            manager.Task();
        EXPECT_EQ(manager.activeHead != nullptr, c.playing);
        EXPECT_EQ(root->rootPart.frame, c.frame);
        manager.KillAllRoots();
    }
}

TEST_F(EffectManagerTest, FollowingTheOwnerDuringTheDelayAndAfterwards)
{
    LoadStandard({R(kLong, {}, EFFECT_FOLLOW), R(kLong)});
    L3D_PLACEMENT owner{};
    owner.position = LVec3{1, 2, 3};
    owner.rotation = kNoTurn;
    L3D_EFFECT_WORKROOT* following = Start(0, &owner, &owner, 2);
    L3D_EFFECT_WORKROOT* placed = Start(1, &owner, &owner);
    EXPECT_EQ(placed->follow, nullptr) << "only a following root keeps the record";
    EXPECT_EQ(placed->keyIndex, -1) << "nor is it keyed";
    owner.position = LVec3{5, 0, 0};
    manager.Task();
    EXPECT_EQ(following->followPosition.x, 5.0f) << "the follow update runs during the delay";
    EXPECT_EQ(following->rootPart.frame, -1);
    EXPECT_EQ(placed->rootPart.worldPlacement.position.x, 1.0f) << "placed where the owner was at the start";
    owner.position = LVec3{7, 0, 0};
    manager.Task();
    manager.Task();
    EXPECT_EQ(following->rootPart.worldPlacement.position.x, 7.0f);
    EXPECT_EQ(placed->rootPart.worldPlacement.position.x, 1.0f);

    manager.ReleaseKey(&owner);
    owner.position = LVec3{9, 0, 0};
    manager.Task();
    EXPECT_EQ(following->rootPart.worldPlacement.position.x, 7.0f) << "a released owner is no longer read";

    L3D_EFFECT_WORKROOT* alone = Start(0);
    manager.Task();
    EXPECT_EQ(alone->rootPart.worldPlacement.position.x, 0.0f) << "a following root without a record stays put";
}

TEST_F(EffectManagerTest, OwnerKeysChainTheirKeyedRoots)
{
    const Part owned = P({Ev(0, 13, {0, 0, 0}), Ev(1000, 0)}, PART_OWNED);
    const Part spawner = P({Ev(0, 2, {0}), Ev(0, 2, {1}), Ev(1000, 0)});
    LoadStandard({R(spawner, {owned, P({Ev(0, 13, {0, 0, 0}), Ev(1000, 0)})}), R(kLong, {}, EFFECT_OWNED), R(kLong)});
    int a = 0, b = 0;
    L3D_PLACEMENT trail{};

    L3D_EFFECT_WORKROOT* plainNoOwner = Start(0);
    L3D_EFFECT_WORKROOT* unkeyed = Start(2, &a);
    L3D_EFFECT_WORKROOT* trailed = Start(2, &a, nullptr, 0, L3D_EFFECT_LIFE_UNLIMITED, &trail, nullptr);
    L3D_EFFECT_WORKROOT* keptA = Start(0, &a);
    L3D_EFFECT_WORKROOT* ownedA = Start(1, &a);
    L3D_EFFECT_WORKROOT* ownedB = Start(1, &b);
    EXPECT_EQ(plainNoOwner->keyIndex, -1);
    EXPECT_EQ(unkeyed->keyIndex, -1);
    EXPECT_EQ(trailed->keyIndex, 0) << "trail points key a root";
    ASSERT_EQ(manager.keyCount, 2u);
    EXPECT_EQ(manager.keys[0].first, ownedA) << "newest first in the chain";
    EXPECT_EQ(ownedB->keyIndex, 1);

    manager.Task();
    EXPECT_EQ(ChildCount(keptA), 2u);
    manager.ReleaseKey(&a);
    EXPECT_EQ(ActiveCount(), 5u) << "the owned root ends";
    EXPECT_EQ(ChildCount(keptA), 1u) << "the owned part goes, the other plays on";
    EXPECT_EQ(trailed->trailA, nullptr);
    EXPECT_EQ(keptA->keyIndex, 0) << "the rest stay in the owner's chain";
    EXPECT_EQ(manager.keyCount, 2u);

    manager._KillRoot(keptA);
    manager._KillRoot(trailed);
    ASSERT_EQ(manager.keyCount, 1u);
    EXPECT_EQ(manager.keys[0].owner, &b) << "the last entry moves into the emptied place";
    EXPECT_EQ(ownedB->keyIndex, 0);
    manager.ReleaseKey(&b);
    EXPECT_EQ(manager.keyCount, 0u);
    EXPECT_EQ(ActiveCount(), 2u);
    manager.ReleaseKey(&a);
    EXPECT_EQ(ActiveCount(), 2u) << "an owner without an entry changes nothing";
}

TEST_F(EffectManagerTest, PoolsGrowByWholeBlocksAndReuseTheLastFreedRecordFirst)
{
    LoadStandard({R(kLong)});
    std::vector<L3D_EFFECT_WORKROOT*> started;
    for (int i = 0; i < 128; ++i)
        started.push_back(Start(0));
    EXPECT_EQ(manager.roots.GetBlockCount(), 1u);
    EXPECT_EQ(started[0], manager.roots.GetRecord(0, 127)) << "a block's last record goes out first";
    started.push_back(Start(0));
    EXPECT_EQ(manager.roots.GetBlockCount(), 2u) << "the 129th effect takes a second block";
    EXPECT_EQ(manager.roots.GetFreeCount(), 127u);
    manager.KillAllRoots();
    EXPECT_EQ(manager.roots.GetFreeCount(), 256u);
    EXPECT_EQ(Start(0), started[0]) << "killing from the head frees the oldest last";
    manager.KillAllRoots();

    L3D_EFFECT_WORKROOT* first = Start(0);
    L3D_EFFECT_WORKROOT* second = Start(0);
    manager._KillRoot(first);
    manager._KillRoot(second);
    EXPECT_EQ(Start(0), second);
    EXPECT_EQ(Start(0), first);
}

TEST(EffectPool, TheFreeStackDoublesSoGrowingCopiesLinearly)
{
    // A thousand blocks of four: one stack growth per block would copy the
    // stack a thousand times, half a million entries in all.
    L3DEffectPool<int, 4> pool;
    std::size_t growths = 0;
    std::size_t capacity = pool.GetStackCapacity();
    std::set<int*> taken;
    for (int i = 0; i < 4000; ++i) {
        taken.insert(pool.Take());
        if (pool.GetStackCapacity() != capacity) {
            ++growths;
            capacity = pool.GetStackCapacity();
        }
    }
    EXPECT_EQ(taken.size(), 4000u);
    EXPECT_EQ(pool.GetBlockCount(), 1000u);
    EXPECT_LE(growths, 11u);
    for (int* record : taken)
        pool.Free(record);
    EXPECT_EQ(pool.GetFreeCount(), 4000u);
}

TEST_F(EffectManagerTest, PlayBeyondTheLiveRootCapStartsNothingAndWarnsOnce)
{
    lLogSetThreshold(kGameLogThreshold);
    LoadStandard({R(kLong)});
    for (std::uint32_t i = 0; i < L3DEffectManager::kMaxLiveRoots; ++i)
        manager.Play(data.Get(), 0, 0, L3D_EFFECT_LIFE_UNLIMITED, kOrigin, kNoTurn, kUnit, nullptr, nullptr, nullptr,
                     nullptr);
    L3D_EFFECT_WORKROOT* newest = manager.activeHead;
    EXPECT_EQ(manager.liveRootCount, L3DEffectManager::kMaxLiveRoots);
    int owner = 0;
    Start(0, &owner);
    Start(0);
    EXPECT_EQ(manager.activeHead, newest);
    EXPECT_EQ(manager.liveRootCount, L3DEffectManager::kMaxLiveRoots);
    EXPECT_EQ(manager.keyCount, 0u) << "a refused effect leaves no key behind";
    const std::string log = capture.LogText();
    const std::string warning = "[L3DEffectManager::Play] エフェクト数が上限(65536)に達したため再生を省略";
    const std::size_t at = log.find(warning);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(log.find(warning, at + 1), std::string::npos) << "warned once";

    manager._KillRoot(newest);
    EXPECT_EQ(Start(0), newest) << "a freed place plays again";
    EXPECT_EQ(manager.liveRootCount, L3DEffectManager::kMaxLiveRoots);
    manager.KillAllRoots();
    EXPECT_EQ(manager.liveRootCount, 0u);
}

TEST_F(EffectManagerTest, WarmPoolsAllocateNothingMore)
{
    LoadStandard({R(P({Ev(0, 2, {0}), Ev(0, 2, {0}), Ev(0, 39, {5, 1}), Ev(3, 0)}), {P({Ev(0, 39, {5, 1}), Ev(2, 0)})})});
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 200; ++i)
            Start(0);
        for (int i = 0; i < 5; ++i)
            manager.Task();
        EXPECT_EQ(manager.activeHead, nullptr);
        EXPECT_EQ(manager.roots.GetBlockCount(), 2u);
        EXPECT_EQ(manager.parts.pool.GetBlockCount(), 2u);
        EXPECT_EQ(manager.parts.trackers.GetBlockCount(), 3u);
        EXPECT_EQ(manager.parts.liveCount, 0u);
    }
}

TEST_F(EffectManagerTest, HeldRootsWaitTheirFramesThenGoOn)
{
    LoadStandard({R(kLong)});
    L3D_EFFECT_WORKROOT* held = Start(0, nullptr, nullptr, 0, 10);
    manager.Task();
    manager.HoldAll(3);
    L3D_EFFECT_WORKROOT* fresh = Start(0);
    EXPECT_EQ(held->holdFlags, L3D_EFFECT_HOLD_ALL);
    EXPECT_EQ(fresh->holdFlags, 0u) << "only the roots playing at the hold wait";
    for (int i = 0; i < 3; ++i)
        manager.Task();
    EXPECT_EQ(held->rootPart.frame, 0);
    EXPECT_EQ(held->life, 9u) << "nor does its life run";
    EXPECT_EQ(held->holdFlags, 0u);
    EXPECT_EQ(fresh->rootPart.frame, 2);
    manager.Task();
    EXPECT_EQ(held->rootPart.frame, 1);
    manager.HoldAll(0);
    manager.Task();
    EXPECT_EQ(held->rootPart.frame, 2) << "a hold of no frames holds nothing";
}

TEST_F(EffectManagerTest, TheSameSeedGivesTheSameStates)
{
    const Part wild = P({Ev(0, 5, {0, 7, 2, 0, 0}), Ev(0, 10, {0, 1, 0, 1, 0, 1, 0, 1, 3}),
                         Ev(0, 15, {-1, 2, -1, 2, -1, 2, 2}), Ev(0, 20, {1, 1, 1, 1, 1, 1, 1}),
                         Ev(0, 25, {-1, 2, -1, 2, -1, 2, -90, 180, 1}), Ev(2, 2, {0}), Ev(40, 0)});
    LoadStandard({R(wild, {P({Ev(0, 6, {0, 7, 0, 0}), Ev(0, 29, {0, 1, 0, 1, 0, 1, 0, 1}), Ev(10, 0)})})});
    std::vector<std::vector<float>> runs;
    for (int run = 0; run < 2; ++run) {
        renderer.random.Seed(77);
        L3D_EFFECT_WORKROOT* root = Start(0);
        std::vector<float> state;
        for (int frame = 0; frame < 30; ++frame) {
            manager.Task();
            for (const L3D_EFFECT_WORKPART* part = root->drawHead; part; part = part->drawNext) {
                state.push_back(static_cast<float>(part->image));
                state.insert(state.end(), part->drawColor, part->drawColor + 4);
                state.insert(state.end(), &part->worldMatrix.m[0][0], &part->worldMatrix.m[0][0] + 16);
            }
        }
        runs.push_back(state);
        manager.KillAllRoots();
    }
    ASSERT_FALSE(runs[0].empty());
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(float)), 0);
    EXPECT_EQ(runs[0].size(), runs[1].size());
    const std::set<float> values(runs[0].begin(), runs[0].end());
    EXPECT_GT(values.size(), 20u) << "the runs do draw random values";
}

} // namespace
} // namespace effect_test
