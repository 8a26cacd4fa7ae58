// Damage and attacks: notify lists applied to the victim, the direction of
// the hit, and one hit per attack.
#include "battle/rules/ab_combat.h"

#include <gtest/gtest.h>

namespace {

ab::PairList Notify(std::vector<ab::Pair> pairs)
{
    pairs.push_back({ab::PAIR_LIST_END, 0});
    return {pairs};
}

class AbCombat : public ::testing::Test {
protected:
    void SetUp() override
    {
        victim.parameters.buildFrom({{100, 0, 100, 0}, {0, 5, 5, 0}, {50, 0, 100, 0}, {0, -10, 10, 0}});
        victim.parameters.setConditions(2, {3}, 0);
        victim.bodySpheres = Set({0, 0, 0}, 1024, {{0, 0, 0, 1024}});
        attacker.attackSpheres = Set({1024, 0, 0}, 512, {{1024, 0, 0, 512}});
    }

    static ab::SphereSet Set(ab::Vec3i centre, int32_t radius, std::vector<ab::Sphere> spheres)
    {
        ab::SphereSet set;
        set.centre = centre;
        set.radius = radius;
        set.spheres = std::move(spheres);
        return set;
    }

    ab::CombatState attacker;
    ab::CombatState victim;
};

TEST_F(AbCombat, NotifyPairsChangeTheVictimsParameters)
{
    victim.applyDamage(Notify({{0, -30}, {0, 500}, {1, 1000}, {2, -10}, {9, -1}, {-2, 5}}), {0, 0, 1024}, 0);
    EXPECT_TRUE(victim.damaged);
    EXPECT_EQ(victim.parameters[0].value, 100); // -30 then +500 clamped to max
    EXPECT_EQ(victim.parameters[1].value, 1000); // min == max: unclamped
    EXPECT_EQ(victim.parameters[2].value, 50);  // limit 0 with a condition sum of 0 blocks
    victim.parameters[3].store(-1);
    victim.applyDamage(Notify({{2, -10}}), {0, 0, 1024}, 0);
    EXPECT_EQ(victim.parameters[2].value, 40); // -1 < 0: no longer blocked
}

TEST_F(AbCombat, ListsStopAtTheirTerminator)
{
    ab::PairList list = Notify({{0, -10}});
    list.entries.push_back({0, -10}); // after the terminator: never read
    victim.applyDamage(list, {0, 0, 0}, 0);
    EXPECT_EQ(victim.parameters[0].value, 90);
    victim.applyDamage(ab::PairList{}, {0, 0, 0}, 0); // absent list
    victim.applyDamage(ab::PairList::empty(), {0, 0, 0}, 0);
    EXPECT_EQ(victim.parameters[0].value, 90);
    EXPECT_TRUE(victim.damaged);
}

TEST_F(AbCombat, DamageDirectionPointsTowardTheAttacker)
{
    struct {
        ab::Vec3i offset;
        int32_t direction;
    } const cases[] = {
        {{0, 0, -1024}, 0},      // attacker on the victim's +z side
        {{1024, 0, 0}, 4825},    // attacker on the -x side: -pi/2 + 2 pi
        {{-1024, 0, 0}, 1608},   // +x side: pi/2
        {{0, 0, 1024}, 3217},    // -z side: pi
        {{0, 999, 0}, 1234},     // straight above: the victim's own angle
        {{1, 0, -1}, 5630},      // 7/4 pi
    };
    for (const auto& c : cases) {
        victim.applyDamage(ab::PairList::empty(), c.offset, 1234);
        EXPECT_EQ(victim.damageDirection, c.direction) << c.offset.x << " " << c.offset.z;
    }
}

TEST_F(AbCombat, AnAttackHitsOnce)
{
    const int32_t first = attacker.addAttack({Notify({{0, -25}}), ab::PairList::empty()});
    const int32_t second = attacker.addAttack({Notify({{0, -1}}), ab::PairList::empty()});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    attacker.pendingAttack = first;

    // The attacker stands on the victim's -x side.
    ab::testAttack(attacker, {-1024, 0, 0}, victim, {0, 0, 0}, 0);
    EXPECT_EQ(victim.parameters[0].value, 75);
    EXPECT_EQ(victim.damageDirection, 4825);
    EXPECT_EQ(attacker.pendingAttack, 0);
    ab::testAttack(attacker, {-1024, 0, 0}, victim, {0, 0, 0}, 0);
    EXPECT_EQ(victim.parameters[0].value, 75);

    attacker.pendingAttack = second;
    attacker.attackSpheres.spheres[0].x = 2049 + 512; // one unit out of reach
    ab::testAttack(attacker, {-1024, 0, 0}, victim, {0, 0, 0}, 0);
    EXPECT_EQ(victim.parameters[0].value, 75);
    EXPECT_EQ(attacker.pendingAttack, second);

    attacker.attackSpheres.spheres[0].x = 1024;
    victim.bodySpheres.radius = 0; // no body spheres this frame
    ab::testAttack(attacker, {-1024, 0, 0}, victim, {0, 0, 0}, 0);
    EXPECT_EQ(attacker.pendingAttack, second);

    attacker.pendingAttack = 3; // names no definition
    victim.bodySpheres.radius = 1024;
    ab::testAttack(attacker, {-1024, 0, 0}, victim, {0, 0, 0}, 0);
    EXPECT_EQ(victim.parameters[0].value, 75);
    EXPECT_EQ(attacker.findAttack(0), nullptr);
    EXPECT_EQ(attacker.findAttack(3), nullptr);

    attacker.clearAttacks();
    EXPECT_TRUE(attacker.attacks.empty());
    EXPECT_EQ(attacker.pendingAttack, 0);
}

} // namespace
