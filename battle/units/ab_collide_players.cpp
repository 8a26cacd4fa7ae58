/*
 * Finds when two players' ground circles first touch as both move in straight lines over a frame,
 * by solving a quadratic in the frame fraction t for their separation reaching the sum of the
 * radii. The solving is done in float world units; the contact points come back as 1/1024 units
 * along each sweep and are then pushed slightly apart so they no longer coincide.
 */
#include "battle/units/ab_collide_players.h"

#include "battle/units/ab_units.h"

#include "base/dbtl/dmath.h"

#include <cmath>

namespace ab {

namespace {

// 0.015 world units, how far apart the placed points are pushed.
constexpr float PUSH_APART = 0.015f;
// Contacts this far before the frame's start still count: the solution of a
// pair that only just separated.
constexpr float EARLIEST_CONTACT = -0.01f;

// A ground-plane offset in float world units, for the quadratic.
struct GroundVector {
    float x;
    float z;
};

GroundVector toWorld(const GroundPoint& point)
{
    return {fixedToFloat(point.x), fixedToFloat(point.z)};
}

float dot(const GroundVector& a, const GroundVector& b)
{
    return a.x * b.x + a.z * b.z;
}

// start + round(t x (end - start)) on each axis.
GroundPoint pointAt(const PlayerSweep& sweep, float t)
{
    const auto axis = [t](int32_t start, int32_t end) {
        const float span = static_cast<float>(int64_t{end} - start);
        return saturateToInt32(int64_t{start} + roundHalfAway(t * span));
    };
    return {axis(sweep.start.x, sweep.end.x), axis(sweep.start.z, sweep.end.z)};
}

void pushApart(GroundPoint& placed0, GroundPoint& placed1)
{
    // Coincident points have no direction to push along, so they separate on z: 0.015 x 1024 =
    // 15.36 rounds to 15 units, player 0 toward -z, player 1 toward +z.
    if (placed0 == placed1) {
        const int32_t step = roundHalfAway(PUSH_APART * 1024.0f);
        placed0.z = saturateToInt32(int64_t{placed0.z} - step);
        placed1.z = saturateToInt32(int64_t{placed1.z} + step);
        return;
    }
    const float dx = static_cast<float>(int64_t{placed1.x} - placed0.x);
    const float dz = static_cast<float>(int64_t{placed1.z} - placed0.z);
    // length is not zero here, since equal points returned above.
    const float length = dbtl::DMathFastSqrt(dx * dx + dz * dz);
    // For points 1024 apart on x alone, px is 15 and pz 0.
    const int32_t px = roundHalfAway(dx / length * PUSH_APART * 1024.0f);
    const int32_t pz = roundHalfAway(dz / length * PUSH_APART * 1024.0f);
    placed0 = {saturateToInt32(int64_t{placed0.x} - px), saturateToInt32(int64_t{placed0.z} - pz)};
    placed1 = {saturateToInt32(int64_t{placed1.x} + px), saturateToInt32(int64_t{placed1.z} + pz)};
}

} // namespace

bool collidePlayers(const PlayerSweep& player0, const PlayerSweep& player1, GroundPoint& placed0,
                    GroundPoint& placed1)
{
    const GroundVector start0 = toWorld(player0.start);
    const GroundVector start1 = toWorld(player1.start);
    const GroundVector d = {start1.x - start0.x, start1.z - start0.z};
    const float reach = fixedToFloat(player0.radius) + fixedToFloat(player1.radius);
    const float reachSquared = reach * reach;
    const float distanceSquared = dot(d, d);

    // Already touching or overlapping at the frame's start: they stay at their starts and no
    // contact time is solved.
    if (reachSquared >= distanceSquared) {
        placed0 = player0.start;
        placed1 = player1.start;
        pushApart(placed0, placed1);
        return true;
    }

    const GroundVector end0 = toWorld(player0.end);
    const GroundVector end1 = toWorld(player1.end);
    // The change of the separation over the frame.
    const GroundVector v = {(end1.x - end0.x) - d.x, (end1.z - end0.z) - d.z};
    // |d + t v|^2 = reach^2 expands to a t^2 + 2 h t + e = 0; a zero a means the separation never
    // changes, so no new contact can happen.
    const float a = dot(v, v);
    if (a == 0.0f)
        return false;
    const float e = distanceSquared - reachSquared;
    const float h = dot(v, d);
    // disc is a quarter of the usual discriminant; negative, or NaN, which the negated test also
    // rejects, means the paths never come within reach.
    const float disc = h * h - a * e;
    if (!(disc >= 0.0f))
        return false;
    // The smaller root is the first contact. Example: d = (2, 0), v = (-2, 0), reach 1: a 4, h -4,
    // e 3, disc 4, t = (4 - 2) / 4 = 0.5.
    const float t = (-h - std::sqrt(disc)) / a;
    if (!(t >= EARLIEST_CONTACT && t <= 1.0f))
        return false;

    placed0 = pointAt(player0, t);
    placed1 = pointAt(player1, t);
    pushApart(placed0, placed1);
    return true;
}

} // namespace ab
