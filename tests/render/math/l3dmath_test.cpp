/*
 * Tests the l3d matrix, vector and quaternion helpers under the row-vector convention, where a
 * point is multiplied on the left and a translation sits in row 3. The helpers below compare
 * matrices and vectors element by element within a tolerance, and quaternions exactly. The tests
 * check that outputs may alias inputs, that a singular inverse becomes the identity, how
 * quaternions are built and in which order their product applies, and that normalising a zero
 * vector yields non-finite values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/math/l3dmath.h"

namespace {

// A quarter turn, used by every rotation test below; the results are float, so most comparisons
// allow 1e-6.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// Checks all 16 entries and reports the failing row and column; a tolerance of 0 demands exact
// equality.
void expectNear(const LMat& actual, const LMat& expected, float tolerance = 1e-6f)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "at " << i << "," << j;
        }
    }
}

void expectNear(const LVec3& actual, const LVec3& expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Exact comparison, because identity products and zero-angle rotations are expected to reproduce
// the components bit for bit.
void expectEqual(const LQuat& actual, const LQuat& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
    EXPECT_EQ(actual.w, expected.w);
}

// Row 3 is (1, 1, 1, 1), so the square also exercises the translation row. Worked check for row 3
// of kASquared: the sum of kA's four rows gives (6, 4, 5, 1).
const LMat kA{{{1, 2, 0, 0}, {0, 1, 3, 0}, {4, 0, 1, 0}, {1, 1, 1, 1}}};
// kA x kA, worked out by hand.
const LMat kASquared{{{1, 4, 6, 0}, {12, 1, 6, 0}, {8, 8, 1, 0}, {6, 4, 5, 1}}};

TEST(L3DMath, MultiplyAllowsTheOutputToBeAnInput)
{
    LMat out;
    // Tolerance 0: small integers multiply exactly in float, so any difference means a wrong
    // element, not rounding.
    l3dMatMultiply(kA, kA, out);
    expectNear(out, kASquared, 0.0f);

    LMat a = kA;
    // All three arguments are the same matrix, so the product is correct only if no input element
    // is overwritten before it has been read.
    l3dMatMultiply(a, a, a);
    expectNear(a, kASquared, 0.0f);

    // Row vectors: a translation after a scale moves the scaled point.
    const LMat scale{{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}};
    LMat move{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 0, 0, 1}}};
    // The output aliases the second operand. With row vectors, scale then move applies the scale
    // first: (1, 1, 1) becomes (2, 2, 2) and then (7, 2, 2).
    l3dMatMultiply(scale, move, move);
    LVec3 p;
    // The output comes first here, while l3dVec3Transform further down takes the matrix first.
    l3dVec3TransformCoord(p, LVec3{1, 1, 1}, move);
    expectNear(p, LVec3{7, 2, 2}, 0.0f);
}

TEST(L3DMath, TransposeInPlace)
{
    LMat a = kA;
    // In-place transpose. kA holds 4 at [2][0] and 0 at [0][2], so a swap that reads an already
    // overwritten element would give 4 in both places.
    l3dMatTranspose(a, a);
    EXPECT_EQ(a.m[0][2], 4.0f);
    EXPECT_EQ(a.m[2][0], 0.0f);
    EXPECT_EQ(a.m[0][3], 1.0f);
    EXPECT_EQ(a.m[3][0], 0.0f);
}

TEST(L3DMath, InverseFallsBackToIdentityWhenSingular)
{
    LMat zeroRow = kA;
    // A zero row makes the determinant zero, which forces the fallback path.
    zeroRow.m[1][0] = zeroRow.m[1][1] = zeroRow.m[1][2] = zeroRow.m[1][3] = 0.0f;
    // out starts as kA, so finding the identity afterwards proves the fallback writes the output;
    // the next line checks that the returned reference is out itself.
    LMat out = kA;
    EXPECT_EQ(&l3dMatInverse(zeroRow, out), &out);
    expectNear(out, kLMatIdentity, 0.0f);

    LMat inverse;
    l3dMatInverse(kA, inverse);
    LMat product;
    l3dMatMultiply(kA, inverse, product);
    expectNear(product, kLMatIdentity, 1e-6f);

    // In place.
    LMat t{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, -4, 5, 1}}};
    // The inverse of a pure translation negates the translation row; this must come out exactly
    // even though t is both input and output.
    l3dMatInverse(t, t);
    expectNear(t, LMat{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-3, 4, -5, 1}}}, 0.0f);
}

TEST(L3DMath, RotationsTurnCounterClockwiseAboutTheirAxis)
{
    LMat z;
    // A quarter turn about z takes +x to +y.
    l3dMatRotationZ(z, kHalfPi);
    LVec3 p;
    l3dVec3TransformCoord(p, LVec3{1, 0, 0}, z);
    expectNear(p, LVec3{0, 1, 0});

    // The quaternion of the same rotation gives the same matrix.
    LQuat q;
    l3dQuatRotationAxis(q, LVec3{0, 0, 1}, kHalfPi);
    LMat fromQuat;
    l3dMatRotationQuat(fromQuat, q);
    expectNear(fromQuat, z);
    // The matrix built from a quaternion must carry no translation and keep a w of exactly 1.
    EXPECT_EQ(fromQuat.m[3][3], 1.0f);
    EXPECT_EQ(fromQuat.m[3][0], 0.0f);
}

TEST(L3DMath, QuaternionAxisEdgeCases)
{
    LQuat q;
    // At angle 0 the result must be exactly (0, 0, 0, 1) for any axis, including a non-unit axis
    // and the zero axis, so the zero axis is not rejected.
    for (const LVec3& axis : {LVec3{1, 0, 0}, LVec3{0.3f, -7, 2}, LVec3{0, 0, 0}}) {
        l3dQuatRotationAxis(q, axis, 0.0f);
        expectEqual(q, LQuat{0, 0, 0, 1});
    }
    // An axis of length 2 is not normalised: the result is not a unit
    // quaternion.
    EXPECT_EQ(&l3dQuatRotationAxis(q, LVec3{2, 0, 0}, kHalfPi), &q);
    // Axis length 2 at half-angle pi/4 gives x = 2 sin(pi/4), so x squared is 2, and w squared is
    // 0.5; the squared norm is 2.5.
    const float norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    EXPECT_NEAR(norm, 2.5f, 1e-6f);
}

TEST(L3DMath, QuaternionProductAppliesTheSecondRotationFirst)
{
    const LQuat identity{0, 0, 0, 1};
    LQuat a, b;
    l3dQuatRotationAxis(a, LVec3{0, 0, 1}, kHalfPi);
    l3dQuatRotationAxis(b, LVec3{1, 0, 0}, kHalfPi);

    LQuat out;
    l3dQuatMultiply(out, identity, b);
    expectEqual(out, b);
    l3dQuatMultiply(out, a, identity);
    expectEqual(out, a);

    l3dQuatMultiply(out, a, b);
    LMat ma, mb, mOut, mbThenA;
    l3dMatRotationQuat(ma, a);
    l3dMatRotationQuat(mb, b);
    l3dMatRotationQuat(mOut, out);
    // l3dQuatMultiply(out, a, b) must match mb times ma. With row vectors that means b's rotation
    // is applied first.
    l3dMatMultiply(mb, ma, mbThenA);
    expectNear(mOut, mbThenA);
    // y turns to z about x, then z stays about z.
    LVec3 p;
    l3dVec3TransformCoord(p, LVec3{0, 1, 0}, mOut);
    expectNear(p, LVec3{0, 0, 1});

    // The output may be an operand.
    LQuat inPlace = a;
    // Both the output and the first operand are inPlace, so a is still read in full after the
    // product has started being written.
    l3dQuatMultiply(inPlace, inPlace, b);
    expectEqual(inPlace, out);
}

TEST(L3DMath, NormalizeHasNoZeroGuard)
{
    LVec3 v{3, 0, -4};
    EXPECT_EQ(&l3dVec3Normalize(v, v), &v);
    expectNear(v, LVec3{0.6f, 0, -0.8f});

    LVec3 zero{0, 0, 0}, out;
    // The zero vector has length 0, and dividing by it leaves every component non-finite; only
    // that property is checked.
    l3dVec3Normalize(zero, out);
    EXPECT_FALSE(std::isfinite(out.x));
    EXPECT_FALSE(std::isfinite(out.y));
    EXPECT_FALSE(std::isfinite(out.z));
}

TEST(L3DMath, TransformKeepsWAndTransformCoordDividesByIt)
{
    // A projection-like matrix: w = -z.
    const LMat m{{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, -1}, {1, 0, 3, 0}}};
    LVec4 h;
    // (1, 2, -4, 1) times m: x = 2 + 1 = 3, y = 4, z = -4 + 3 = -1, w = -4 * -1 = 4. The fourth
    // component is kept and not divided out.
    l3dVec3Transform(m, LVec3{1, 2, -4}, h);
    EXPECT_EQ(h.x, 3.0f);
    EXPECT_EQ(h.y, 4.0f);
    EXPECT_EQ(h.z, -1.0f);
    EXPECT_EQ(h.w, 4.0f);

    LVec3 v{1, 2, -4};
    // The same point divided by w = 4 gives (0.75, 1, -0.25); the input vector is also the output.
    l3dVec3TransformCoord(v, v, m);
    expectNear(v, LVec3{0.75f, 1.0f, -0.25f}, 0.0f);
}

}  // namespace
