/*
 * Builds the rotation tables of the five spread patterns once, when a SpreadPatterns is
 * constructed. Each table of directions is normalised entry by entry and turned into the
 * quaternion that carries local +z onto that direction, in table order. Pattern index i and
 * direction index k then select rotations_[i][k], and rotationFromForward does the per-direction
 * work.
 */
#include "battle/bullet/ab_bullet_patterns.h"

#include "battle/bullet/ab_bullet_math.h"

#include <cmath>

namespace ab {

namespace {

// The entries need not be unit length; rotationsOf normalises each one before it is used.
constexpr LVec3 R1[] = {{0.8165f, -0.4714f, -0.3333f}, {-0.8165f, -0.4714f, -0.3333f}, {0, 0, 1}, {0, 0.6095f, 0}};
constexpr LVec3 R2[] = {{0, -1, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
constexpr LVec3 R3[] = {{-0.8165f, -0.4729f, 0.3312f}, {-0.8165f, 0.4729f, -0.3312f}, {0, 0.9413f, 0.3377f},
                        {0, 0, 1},
                        {0, -0.9413f, -0.3377f},
                        {0, 0, -1},
                        {0.8165f, 0.4729f, -0.3312f},
                        {0.8165f, -0.4729f, 0.3312f}};
constexpr LVec3 R4[] = {{-0.3568f, -0.8727f, 0.3333f}, {0.3568f, -0.8727f, 0.3333f}, {0.5774f, -0.7454f, -0.3333f},
                        {0, -0.6667f, -0.7454f},       {-0.5774f, -0.7454f, -0.3333f}, {-0.5774f, -0.3333f, 0.7454f},
                        {0.5774f, -0.3333f, 0.7454f},  {0.9342f, -0.1273f, -0.3333f}, {0, 0, -1},
                        {-0.9342f, -0.1273f, -0.3333f}, {-0.9342f, 0.1273f, 0.3333f}, {0, 0, 1},
                        {0.9342f, 0.1273f, 0.3333f},   {0.5774f, 0.3333f, -0.7454f},  {-0.5774f, 0.3333f, -0.7454f},
                        {-0.5774f, 0.7454f, 0.3333f},  {0, 0.6667f, 0.7454f},         {0.5774f, 0.7454f, 0.3333f},
                        {0.3568f, 0.8727f, -0.3333f},  {-0.3568f, 0.8727f, -0.3333f}};
constexpr LVec3 R5[] = {{-0.5257f, -0.7236f, 0.4472f}, {-0.8507f, 0.2764f, 0.4472f}, {0, 0.8944f, 0.4472f},
                        {0.8507f, 0.2764f, 0.4472f},   {0.5257f, -0.7236f, 0.4472f}, {0, -0.8944f, -0.4472f},
                        {-0.8507f, -0.2764f, -0.4472f}, {-0.5257f, 0.7236f, -0.4472f}, {0.5257f, 0.7236f, -0.4472f},
                        {0.8507f, -0.2764f, -0.4472f}, {0, 0, 1},                    {0, 0, -1}};

template <size_t N>
std::vector<LQuat> rotationsOf(const LVec3 (&directions)[N])
{
    std::vector<LQuat> rotations;
    rotations.reserve(N);
    for (const LVec3& direction : directions) {
        LVec3 unit;
        // A vector too short to normalise is passed on unchanged; for a zero vector the cross
        // product with +z is zero, so rotationFromForward gives the identity.
        normalizeSafe(direction, unit);
        rotations.push_back(rotationFromForward(unit));
    }
    return rotations;
}

} // namespace

LQuat rotationFromForward(const LVec3& direction)
{
    constexpr LVec3 forward{0.0f, 0.0f, 1.0f};
    const float cosine = dot(forward, direction);
    // Near-parallel directions are handled apart because their cross product with +z is too short
    // to serve as an axis; for -z any axis perpendicular to +z gives the needed half turn, and y
    // is used.
    if (cosine >= 1.0f - 1e-6f)
        return IDENTITY_ROTATION;
    if (cosine <= -1.0f + 1e-6f)
        return axisRotation({0.0f, 1.0f, 0.0f}, TWO_PI_F / 2.0f);
    // The axis is +z x direction and the angle is the angle between them; e.g. direction (1, 0, 0)
    // gives axis (0, 1, 0) and angle pi/2.
    return axisRotation(cross(forward, direction), angleBetween(forward, direction));
}

SpreadPatterns::SpreadPatterns()
{
    // This order fixes the pattern indices 0 to 4, which readPatternGenerator assigns to "r1" to
    // "r5".
    rotations_ = {rotationsOf(R1), rotationsOf(R2), rotationsOf(R3), rotationsOf(R4), rotationsOf(R5)};
}

} // namespace ab
