// The bullet phase of a battle with 2 x 300 bullets (homing, spinning and
// straight ones on mixed levels, 75 eroders a player) over 600 frames, beside
// Bullet Physics' collision world finding the same sphere overlaps. The
// compared figure is the detection: our box, hit and cancellation tests
// against the world's broadphase and narrowphase on the spheres our bullets
// had in each frame. The whole phase per frame is a counter of ours.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include "tests/battle/bullet_fixture.h"

#include "battle/bullet/ab_bullet_math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <memory>

namespace {

using ab::Bullet;

// Monotonic nanoseconds (<chrono> does not build with this project's
// execution character set).
int64_t now()
{
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    return int64_t{at.tv_sec} * 1'000'000'000 + at.tv_nsec;
}

constexpr int FRAMES = 600;
constexpr size_t BULLETS_PER_PLAYER = 300;
constexpr float DEG = 0.017453292f;

// What decides whether a pair of spheres is tested at all: the owner, the
// levels, and whether it is a player's body.
struct Role {
    int32_t owner = 0;
    bool body = false;
    int32_t victimLevel = 0;
    int32_t erosionLevel = 0;
};

// The manager's pairs: a bullet against the other player's body, and an
// eroder against the other player's bullets of a lower level.
bool tested(const Role& a, const Role& b)
{
    if (a.owner == b.owner || (a.body && b.body))
        return false;
    if (a.body || b.body)
        return true;
    return (a.erosionLevel > 0 && b.victimLevel < a.erosionLevel)
        || (b.erosionLevel > 0 && a.victimLevel < b.erosionLevel);
}

// Pairs of slots, the lower first.
using Pairs = std::vector<std::pair<size_t, size_t>>;

// One testable sphere set of a frame: the slot of its bullet or body.
struct FrameSphere {
    size_t slot;
    ab::SphereSet set;
};

// The battle of the bullet tests, driven phase by phase.
class PhaseBattle : public battletest::BulletFixture {
public:
    void TestBody() override {}

    void open()
    {
        SetUp();
        if (!ready) {
            std::fprintf(stderr, "the battle could not be set up\n");
            std::exit(1);
        }
        play(1, [&] { define(); });
        battle->stage().setBulletBox({-10, -4, -10}, {10, 8, 10});
        for (size_t p = 0; p < 2; ++p) {
            const ab::Player& player = *battle->player(p);
            if (player.combat.bodySpheres.spheres.size() != 1) {
                std::fprintf(stderr, "player %zu has no single body sphere\n", p);
                std::exit(1);
            }
            slots[&player.combat.bodySpheres] = roles.size();
            roles.push_back({static_cast<int32_t>(p), true, 0, 0});
        }
    }

    void close() { TearDown(); }

    // Every bullet back in its pool, the requests dropped.
    void restart() { bullets().clear(); }

    // Fills every pool: requests from around the owner toward the other
    // player, spread by a counter so that runs repeat.
    void refill()
    {
        for (const Kind& kind : kinds) {
            ab::BulletMotion& motion = *bullets().findMotion(kind.owner, kind.motion);
            const ab::Player& owner = *battle->player(static_cast<size_t>(kind.owner));
            const ab::Player& other = *battle->player(static_cast<size_t>(1 - kind.owner));
            const float toX = ab::fixedToFloat(other.position.x - owner.position.x);
            const float toZ = ab::fixedToFloat(other.position.z - owner.position.z);
            const float aim = std::atan2(toX, toZ);
            while (ab::BulletManager::canFire(motion)) {
                counter += 1;
                const float spread = static_cast<float>(counter % 37) * 5 * DEG - 90 * DEG;
                ab::FireRequest request;
                request.motion = &motion;
                request.position = ab::addUnits(
                    owner.position,
                    ab::vec3ToFixed({std::sin(aim + spread), 0.8f + static_cast<float>(counter % 5) * 0.2f,
                                     std::cos(aim + spread)}));
                request.rotation = ab::axisRotation({0, 1, 0}, aim + spread * 0.5f);
                request.target = 1 - kind.owner;
                bullets().request(request);
            }
        }
    }

    // One bullet phase; the times of the motion and of the tests.
    void phase(int64_t& motion, int64_t& tests)
    {
        ab::BulletManager& manager = bullets();
        const int64_t start = now();
        manager.step();
        const int64_t moved = now();
        manager.testBox();
        manager.testHits(0);
        manager.testHits(1);
        manager.cancelEachOther();
        const int64_t end = now();
        motion += moved - start;
        tests += end - moved;
    }

    // The sphere sets the tests just saw.
    std::vector<FrameSphere> testable() const
    {
        std::vector<FrameSphere> found;
        for (size_t p = 0; p < 2; ++p) {
            const ab::SphereSet& body = battle->player(p)->combat.bodySpheres;
            found.push_back({slots.at(&body), body});
            for (const Bullet* bullet : battle->bullets()->inFlight(p)) {
                if (!bullet->hitTestable || bullet->spheres.radius == 0 || !bullet->inLevelLists)
                    continue;
                if (bullet->spheres.spheres.size() != 1) {
                    std::fprintf(stderr, "a bullet without a single sphere\n");
                    std::exit(1);
                }
                found.push_back({slots.at(&bullet->spheres), bullet->spheres});
            }
        }
        return found;
    }

    std::vector<Role> roles;

private:
    struct Kind {
        int32_t owner;
        int32_t motion;
    };

    struct KindSettings {
        int32_t victimLevel;
        int32_t erosionLevel;
        int32_t erosionCost;
        std::vector<ab::BulletMotionEvent> events;
        int32_t timeout;
    };

    void define()
    {
        ab::BulletMotionEvent homing = moveEvent(0, u"0.08");
        homing.lockon = u"1.5 1.5 0 continue";
        ab::BulletMotionEvent seeking = moveEvent(0, u"0.07");
        seeking.lockon = u"3";
        ab::BulletMotionEvent spinning = moveEvent(0, u"0.09");
        spinning.drots = {u"0 1 0 2", u"0 1 0 0"};
        const std::vector<KindSettings> settings = {
            {2, 3, 4, {homing}, 160},   // eroders: erode levels 1 and 2 four times
            {1, 0, 0, {spinning}, 140}, // spinners on level 1
            {2, 0, 0, {seeking}, 150},  // homing on level 2
            {4, 0, 0, {moveEvent(0, u"0.1")}, 120}, // straight on level 4, never eroded
        };
        const int32_t perKind = static_cast<int32_t>(BULLETS_PER_PLAYER / settings.size());
        for (int32_t owner = 0; owner < 2; ++owner) {
            for (const KindSettings& kind : settings) {
                const int32_t type = defineType(owner, {.model = u"plain",
                                                        .count = perKind,
                                                        .victimLevel = kind.victimLevel,
                                                        .victimCost = 1,
                                                        .erosionLevel = kind.erosionLevel,
                                                        .erosionCost = kind.erosionCost});
                kinds.push_back({owner, defineMotion(owner, type, kind.events, 0, kind.timeout)});
                for (const std::unique_ptr<Bullet>& bullet : bullets().findType(owner, type)->bullets) {
                    slots[&bullet->spheres] = roles.size();
                    roles.push_back({owner, false, kind.victimLevel, kind.erosionLevel});
                }
            }
        }
    }

    std::vector<Kind> kinds;
    std::map<const ab::SphereSet*, size_t> slots;
    int64_t counter = 0;
};

// The peer: one sphere object a slot in a collision world whose pair cache
// admits only the pairs our manager tests.
class PeerWorld : public btOverlapFilterCallback {
public:
    // Bullet Physics' dynamic tree, or its 32-bit sweep and prune over a
    // cube that holds the battle and the parked spheres.
    PeerWorld(const std::vector<Role>& roles, bool sweep)
        : roles_(roles), dispatcher_(&configuration_),
          broadphase_(sweep ? static_cast<btBroadphaseInterface*>(new bt32BitAxisSweep3(
                                  btVector3(-64, -64, -64), btVector3(64, 64, 64), static_cast<unsigned>(roles.size())))
                            : new btDbvtBroadphase()),
          world_(&dispatcher_, broadphase_.get(), &configuration_)
    {
        world_.getPairCache()->setOverlapFilterCallback(this);
        for (size_t slot = 0; slot < roles.size(); ++slot) {
            objects_[slot].setUserIndex(static_cast<int>(slot));
            objects_[slot].setWorldTransform(parked(slot));
        }
    }

    ~PeerWorld() override
    {
        for (size_t slot = 0; slot < roles_.size(); ++slot)
            if (objects_[slot].getBroadphaseHandle())
                world_.removeCollisionObject(&objects_[slot]);
    }

    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override
    {
        const int slotA = static_cast<btCollisionObject*>(a->m_clientObject)->getUserIndex();
        const int slotB = static_cast<btCollisionObject*>(b->m_clientObject)->getUserIndex();
        return tested(roles_[static_cast<size_t>(slotA)], roles_[static_cast<size_t>(slotB)]);
    }

    // The spheres of one frame in place, the rest parked apart far away.
    void place(const std::vector<FrameSphere>& frame)
    {
        std::vector<bool> used(roles_.size(), false);
        for (const FrameSphere& sphere : frame) {
            const ab::Sphere& s = sphere.set.spheres.front();
            btCollisionObject& object = objects_[sphere.slot];
            if (!object.getBroadphaseHandle()) {
                shapes_.emplace_back(ab::fixedToFloat(s.radius));
                object.setCollisionShape(&shapes_.back());
                world_.addCollisionObject(&object);
            }
            object.getWorldTransform().setOrigin(
                {ab::fixedToFloat(s.x), ab::fixedToFloat(s.y), ab::fixedToFloat(s.z)});
            used[sphere.slot] = true;
        }
        for (size_t slot = 0; slot < roles_.size(); ++slot)
            if (!used[slot])
                objects_[slot].setWorldTransform(parked(slot));
    }

    void detect() { world_.performDiscreteCollisionDetection(); }

    // The pairs of slots whose spheres touch, in order.
    Pairs touching() const
    {
        Pairs pairs;
        for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
            const btPersistentManifold& manifold = *dispatcher_.getManifoldByIndexInternal(i);
            for (int c = 0; c < manifold.getNumContacts(); ++c) {
                if (manifold.getContactPoint(c).getDistance() <= 0) {
                    const auto a = static_cast<size_t>(manifold.getBody0()->getUserIndex());
                    const auto b = static_cast<size_t>(manifold.getBody1()->getUserIndex());
                    pairs.emplace_back(std::min(a, b), std::max(a, b));
                    break;
                }
            }
        }
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }

private:
    static btTransform parked(size_t slot)
    {
        return btTransform(btQuaternion::getIdentity(), btVector3(-40.0f + static_cast<float>(slot % 80),
                                                                  50.0f + static_cast<float>(slot / 80), 0));
    }

    const std::vector<Role>& roles_;
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    btCollisionWorld world_;
    std::unique_ptr<btCollisionObject[]> objects_ = std::make_unique<btCollisionObject[]>(roles_.size());
    std::deque<btSphereShape> shapes_;
};

// The touching pairs among the tested ones in one frame, by the sphere test
// the manager uses, in order.
Pairs ourPairs(const std::vector<Role>& roles, const std::vector<FrameSphere>& frame)
{
    Pairs pairs;
    for (size_t i = 0; i < frame.size(); ++i) {
        for (size_t k = i + 1; k < frame.size(); ++k) {
            const size_t a = frame[i].slot;
            const size_t b = frame[k].slot;
            if (tested(roles[a], roles[b]) && frame[i].set.intersects(frame[k].set))
                pairs.emplace_back(std::min(a, b), std::max(a, b));
        }
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// The battle, one recorded run of its testable spheres, our overlaps in that
// run, and the peer.
struct Bench {
    Bench()
    {
        battle.open();
        int64_t motion = 0;
        int64_t tests = 0;
        int64_t inFlight = 0;
        for (int frame = 0; frame < FRAMES; ++frame) {
            battle.refill();
            battle.phase(motion, tests);
            recorded.push_back(battle.testable());
            expected.push_back(ourPairs(battle.roles, recorded.back()));
            ours += static_cast<int64_t>(expected.back().size());
            for (const std::pair<size_t, size_t>& pair : expected.back())
                onBodies += battle.roles[pair.first].body || battle.roles[pair.second].body ? 1 : 0;
            inFlight += static_cast<int64_t>(recorded.back().size()) - 2;
        }
        testableAverage = static_cast<double>(inFlight) / FRAMES;
        for (bool sweep : {false, true}) {
            peers.push_back(std::make_unique<PeerWorld>(battle.roles, sweep));
            int differing = 0;
            for (size_t frame = 0; frame < recorded.size(); ++frame) {
                peers.back()->place(recorded[frame]);
                peers.back()->detect();
                differing += peers.back()->touching() != expected[frame] ? 1 : 0;
            }
            if (differing > 0)
                std::fprintf(stderr, "the touching pairs differ in %d frames (sweep %d)\n", differing, sweep);
        }
    }

    ~Bench()
    {
        peers.clear();
        battle.close();
    }

    PhaseBattle battle;
    std::vector<std::vector<FrameSphere>> recorded;
    std::vector<Pairs> expected;
    int64_t ours = 0;
    // Those of a bullet with a player's body.
    int64_t onBodies = 0;
    double testableAverage = 0;
    // The dynamic tree, then sweep and prune.
    std::vector<std::unique_ptr<PeerWorld>> peers;
};

Bench& bench()
{
    static Bench shared;
    return shared;
}

double microseconds(int64_t nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e3;
}

double seconds(int64_t nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e9;
}

// Per iteration: 600 frames from empty pools; the iteration's time is the
// tests' alone.
void BM_Ours(benchmark::State& state)
{
    Bench& b = bench();
    int64_t motion = 0;
    int64_t tests = 0;
    for (auto _ : state) {
        b.battle.restart();
        int64_t iterationTests = 0;
        for (int frame = 0; frame < FRAMES; ++frame) {
            b.battle.refill();
            b.battle.phase(motion, iterationTests);
        }
        tests += iterationTests;
        state.SetIterationTime(seconds(iterationTests));
    }
    const double frames = static_cast<double>(state.iterations()) * FRAMES;
    state.counters["phase_us_per_frame"] = microseconds(motion + tests) / frames;
    state.counters["tests_us_per_frame"] = microseconds(tests) / frames;
    state.counters["overlaps"] = static_cast<double>(b.ours);
    state.counters["body_overlaps"] = static_cast<double>(b.onBodies);
    state.counters["testable_per_frame"] = b.testableAverage;
}

// Per iteration: the recorded 600 frames; the iteration's time is the
// detection's alone. Argument: 0 the dynamic tree, 1 sweep and prune.
void BM_Peer(benchmark::State& state)
{
    Bench& b = bench();
    PeerWorld& peer = *b.peers[static_cast<size_t>(state.range(0))];
    int64_t detection = 0;
    int64_t found = 0;
    for (auto _ : state) {
        int64_t iterationDetection = 0;
        found = 0;
        for (const std::vector<FrameSphere>& frame : b.recorded) {
            peer.place(frame);
            const int64_t start = now();
            peer.detect();
            iterationDetection += now() - start;
            found += static_cast<int64_t>(peer.touching().size());
        }
        detection += iterationDetection;
        state.SetIterationTime(seconds(iterationDetection));
    }
    state.counters["detection_us_per_frame"] =
        microseconds(detection) / (static_cast<double>(state.iterations()) * FRAMES);
    state.counters["overlaps"] = static_cast<double>(found);
}

double smallest(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

BENCHMARK(BM_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->ComputeStatistics("min", smallest);
BENCHMARK(BM_Peer)->ArgName("sweep")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->ComputeStatistics("min", smallest);

} // namespace
