// The camera's projection and view: start values, the look-at frame, the
// half-width projection and its cache, and input that cannot make a matrix.
#include "tests/battle/camera_checks.h"
#include "battle/camera/ab_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNan = std::nanf("");

// Compares all sixteen entries one by one within a tolerance, because results built from tan and
// square roots are not exact, and tags each failure with its row and column.
void expectNear(const LMat& actual, const LMat& expected, float tolerance)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << i << "," << j;
    }
}

TEST(AbCamera, StartValuesOfAFixedAndAScriptedCamera)
{
    ab::Camera fixed;
    ab::Camera scripted;
    scripted.resetForScript();

    // x scale 1 / tan(pi / 8) / (4 / 3); depth terms f / (n - f) and n f / (n - f).
    struct {
        ab::Camera* camera;
        float zNear;
        float depthScale;
        float depthOffset;
    } const cases[] = {
        {&fixed, 1.0f, -1.0101010f, -1.0101010f},
        {&scripted, 0.1f, -1.0010010f, -0.1001001f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zNear);
        // 0.78539816 is pi / 4, so the field of view is held in radians.
        EXPECT_FLOAT_EQ(c.camera->fieldOfView(), 0.78539816f);
        EXPECT_FLOAT_EQ(c.camera->aspect(), 4.0f / 3.0f);
        EXPECT_EQ(c.camera->nearPlane(), c.zNear);
        EXPECT_EQ(c.camera->farPlane(), 100.0f);
        EXPECT_EQ(c.camera->cachedKind(), ab::ViewKind::None);
        // Worked for the fixed camera: y scale 1 / tan(pi / 8) = 2.4142136 and x scale 2.4142136 /
        // (4 / 3) = 1.8106602; depth 100 / (1 - 100) = -1.0101010 twice; for near 0.1 it is 100 /
        // -99.9 = -1.0010010 and 10 / -99.9 = -0.1001001. The -1 in row 2 gives w = -z, and the
        // translation sits in the last row.
        const LMat expected{{{1.8106602f, 0, 0, 0},
                             {0, 2.4142136f, 0, 0},
                             {0, 0, c.depthScale, -1.0f},
                             {0, 0, c.depthOffset, 0}}};
        expectNear(c.camera->projection(), expected, 1e-6f);
        // A full-width request hands back the plain projection unchanged.
        expectNear(c.camera->getMatrices(ab::ViewKind::Full).projection, expected, 1e-6f);
    }
    EXPECT_TRUE(battletest::sameMatrix(fixed.view(), kLMatIdentity));

    // The scripted camera looks from (1, 2, 5) at the origin, y up.
    const LMat& view = scripted.view();
    // Transforming the eye, the target and a point above it shows where the view sends them
    // without spelling out every entry.
    const LVec3 eye = battletest::transformPoint({1, 2, 5}, view);
    const LVec3 origin = battletest::transformPoint({0, 0, 0}, view);
    const LVec3 above = battletest::transformPoint({0, 1, 0}, view);
    EXPECT_NEAR(eye.x, 0.0f, 1e-6f);
    EXPECT_NEAR(eye.y, 0.0f, 1e-6f);
    EXPECT_NEAR(eye.z, 0.0f, 1e-6f);
    EXPECT_NEAR(origin.x, 0.0f, 1e-6f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-6f);
    // The distance is sqrt(1 + 4 + 25) = sqrt(30), about 5.477, negative because view space looks
    // down -z; the wider tolerance allows for its size.
    EXPECT_NEAR(origin.z, -std::sqrt(30.0f), 1e-5f);
    EXPECT_NEAR(above.x, 0.0f, 1e-6f);  // up stays in the vertical plane
    EXPECT_GT(above.y, origin.y);

    // A scripted camera put back to the fixed start matches a fixed one.
    scripted.resetDefaults();
    // resetDefaults must restore both matrices of a default-constructed camera, not only the
    // projection.
    EXPECT_TRUE(battletest::sameMatrix(scripted.projection(), fixed.projection()));
    EXPECT_TRUE(battletest::sameMatrix(scripted.view(), kLMatIdentity));
}

TEST(AbCamera, SetViewBuildsTheRightHandedLookAtFrame)
{
    struct {
        LVec3 eye;
        LVec3 target;
        LVec3 up;
        // expected holds the camera's right, up and back axes as columns and -dot(axis, eye) in
        // the last row; in the first case back is +x, right is up x back = -z, and back . eye = 3
        // gives -3.
        LMat expected;
    } const cases[] = {
        // From +x toward the origin: the camera's right is world -z.
        {{3, 0, 0}, {0, 0, 0}, {0, 2, 0}, {{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, -3, 1}}}},
        // Looking down -z: only the eye's offset remains.
        {{2, 3, 4}, {2, 3, 0}, {0, 1, 0}, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-2, -3, -4, 1}}}},
        // Straight down with z as up (not unit length).
        {{0, 5, 0}, {0, 0, 0}, {0, 0, -0.5f}, {{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, -5, 1}}}},
        // Up tilted toward the eye: only its part across the line of sight counts.
        {{0, 0, 5}, {0, 0, 0}, {0, 1, 1}, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -5, 1}}}},
    };
    for (const auto& c : cases) {
        ab::Camera camera;
        camera.setView(c.eye, c.target, c.up);
        // The eye is packed into one number to tell the cases apart: 3, 432, 50 and 500.
        SCOPED_TRACE(c.eye.x + c.eye.y * 10 + c.eye.z * 100);
        expectNear(camera.view(), c.expected, 1e-6f);
        // getMatrices must pass the same view through as view().
        expectNear(camera.getMatrices(ab::ViewKind::Full).view, c.expected, 1e-6f);
    }
}

TEST(AbCamera, HalfWidthViewsHalveTheAspect)
{
    ab::Camera camera;
    // The angle goes in as degrees and is kept in radians, as the next check converts with pi /
    // 180.
    camera.setPerspective(60.0f, 16.0f / 9.0f, 0.5f, 50.0f);
    EXPECT_FLOAT_EQ(camera.fieldOfView(), 60.0f * 0.017453292f);
    const LMat full = camera.getMatrices(ab::ViewKind::Full).projection;
    const LMat half = camera.getMatrices(ab::ViewKind::Half).projection;
    // Halving the aspect doubles x scale = y scale / aspect; doubling is exact in float, so exact
    // equality is required.
    EXPECT_EQ(half.m[0][0], 2.0f * full.m[0][0]);
    // Every row but the first must match the full-width projection bit for bit.
    for (int i = 1; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_EQ(half.m[i][j], full.m[i][j]) << i << "," << j;
    }
    // 60 degrees is the whole vertical angle, so y scale is 1 / tan(30 degrees) = sqrt(3).
    EXPECT_NEAR(full.m[1][1], 1.7320508f, 1e-6f);  // 1 / tan(30 degrees)
}

TEST(AbCamera, TheCacheIsRebuiltOncePerChangeOfViewOrPerspective)
{
    ab::Camera camera;
    struct Step {
        enum { Get, Perspective, View } action;
        ab::ViewKind kind;
        uint32_t rebuilds;  // after the step
    };
    // Trace: the first Full get builds (1); Full again or None reuse it; Half rebuilds (2);
    // setView leaves the cache alone, so Half stays cached; Full rebuilds (3); setPerspective
    // clears the cached kind without building; the next get builds (4).
    const Step steps[] = {
        {Step::Get, ab::ViewKind::Full, 1},
        {Step::Get, ab::ViewKind::Full, 1},
        {Step::Get, ab::ViewKind::None, 1},  // any kind but Half is full width
        {Step::Get, ab::ViewKind::Half, 2},
        {Step::Get, ab::ViewKind::Half, 2},
        {Step::View, ab::ViewKind::Half, 2},  // moving the eye keeps the projection
        {Step::Get, ab::ViewKind::Half, 2},
        {Step::Get, ab::ViewKind::Full, 3},
        {Step::Perspective, ab::ViewKind::Full, 3},
        {Step::Get, ab::ViewKind::Full, 4},
        {Step::Get, ab::ViewKind::Full, 4},
    };
    // The one Perspective step sets 40 degrees, a real change from the default.
    float fov = 30.0f;
    for (size_t s = 0; s < std::size(steps); ++s) {
        SCOPED_TRACE(s);
        const Step& step = steps[s];
        switch (step.action) {
        case Step::Get: {
            const ab::CameraMatrices matrices = camera.getMatrices(step.kind);
            // Any request other than Half is expected to be cached as Full.
            const ab::ViewKind width = step.kind == ab::ViewKind::Half ? ab::ViewKind::Half : ab::ViewKind::Full;
            EXPECT_EQ(camera.cachedKind(), width);
            // The expected x scale comes from the plain projection, doubled only for Half.
            const float xScale = camera.projection().m[0][0] * (width == ab::ViewKind::Half ? 2.0f : 1.0f);
            EXPECT_EQ(matrices.projection.m[0][0], xScale);
            // After setView the cached Half matrices are reused, yet the view returned must be the
            // new one.
            EXPECT_TRUE(battletest::sameMatrix(matrices.view, camera.view()));
            break;
        }
        case Step::Perspective:
            camera.setPerspective(fov += 10.0f, 1.5f, 1.0f, 10.0f);
            // A change of perspective drops the cached kind to None, so the next get has to
            // rebuild.
            EXPECT_EQ(camera.cachedKind(), ab::ViewKind::None);
            break;
        case Step::View:
            camera.setView({0, 1, 4}, {0, 0, 0}, {0, 1, 0});
            break;
        }
        // Checked after every step, so setView and setPerspective are shown not to rebuild by
        // themselves.
        EXPECT_EQ(camera.cacheRebuilds(), step.rebuilds);
    }
}

TEST(AbCamera, InputThatMakesNoMatrixKeepsThePreviousOne)
{
    // Each entry must be refused: an angle of 0, 180 degrees or below zero, an aspect that is
    // zero, negative or not finite, near equal to far, planes that are not finite, and two whose
    // scales overflow.
    struct {
        float fov;
        float aspect;
        float zNear;
        float zFar;
    } const perspectives[] = {
        {0.0f, 1.0f, 1.0f, 10.0f},   {180.0f, 1.0f, 1.0f, 10.0f}, {-45.0f, 1.0f, 1.0f, 10.0f},
        {kNan, 1.0f, 1.0f, 10.0f},   {45.0f, 0.0f, 1.0f, 10.0f},  {45.0f, -1.0f, 1.0f, 10.0f},
        {45.0f, kNan, 1.0f, 10.0f},  {45.0f, kInf, 1.0f, 10.0f},  {45.0f, 1.0f, 5.0f, 5.0f},
        {45.0f, 1.0f, 1.0f, kInf},   {45.0f, 1.0f, kNan, 10.0f},
        {45.0f, 1e-38f, 1.0f, 10.0f},  // the half-width x scale would overflow
        {1e-37f, 1.0f, 1.0f, 10.0f},   // so would the y scale
    };
    struct {
        LVec3 eye;
        LVec3 target;
        LVec3 up;
    } const views[] = {
        {{1, 2, 3}, {1, 2, 3}, {0, 1, 0}},        // eye on the target
        {{0, 0, 5}, {0, 0, 0}, {0, 0, 0}},        // no up
        {{0, 5, 0}, {0, 0, 0}, {0, 1, 0}},        // up along the line of sight
        {{0, 5, 0}, {0, 0, 0}, {0, -3, 0}},       // and against it
        {{0, 5, 0}, {0, 0, 0}, {1e-9f, 1, 0}},    // nearly along it
        {{kNan, 0, 5}, {0, 0, 0}, {0, 1, 0}},
        {{0, 0, 5}, {0, kInf, 0}, {0, 1, 0}},
        {{0, 0, 5}, {0, 0, 0}, {0, kNan, 0}},
        {{0, 0, 3e38f}, {0, 0, -3e38f}, {0, 1, 0}},  // the distance overflows
    };

    // The start state is a scripted camera with a new view and one Half get, so the cache holds
    // Half and one rebuild has been counted before any bad input.
    ab::Camera camera;
    camera.resetForScript();
    camera.setView({4, 1, -2}, {0, 1, 0}, {0, 1, 0});
    camera.getMatrices(ab::ViewKind::Half);
    const LMat projection = camera.projection();
    const LMat view = camera.view();
    const float fov = camera.fieldOfView();
    const float aspect = camera.aspect();
    const float zNear = camera.nearPlane();
    const float zFar = camera.farPlane();

    for (const auto& p : perspectives) {
        SCOPED_TRACE(testing::Message() << p.fov << " " << p.aspect << " " << p.zNear << " " << p.zFar);
        camera.setPerspective(p.fov, p.aspect, p.zNear, p.zFar);
        EXPECT_TRUE(battletest::sameMatrix(camera.projection(), projection));
        EXPECT_EQ(camera.fieldOfView(), fov);
        EXPECT_EQ(camera.aspect(), aspect);
        EXPECT_EQ(camera.nearPlane(), zNear);
        EXPECT_EQ(camera.farPlane(), zFar);
        // A refused perspective must not clear the Half cache, unlike an accepted one.
        EXPECT_EQ(camera.cachedKind(), ab::ViewKind::Half);
    }
    for (const auto& v : views) {
        SCOPED_TRACE(testing::Message() << v.eye.x << " " << v.eye.y << " " << v.eye.z);
        camera.setView(v.eye, v.target, v.up);
        EXPECT_TRUE(battletest::sameMatrix(camera.view(), view));
    }
    // The only rebuild is the Half request made before the loops, so no refused call touched the
    // cache.
    EXPECT_EQ(camera.cacheRebuilds(), 1u);

    // Extreme but sound values are taken.
    camera.setPerspective(179.9f, 1e-30f, 1e-6f, 1e30f);
    EXPECT_EQ(camera.aspect(), 1e-30f);
    // Up 1e-3 off the line of sight is taken, where 1e-9 was refused.
    camera.setView({0, 5, 0}, {0, 0, 0}, {1e-3f, 1, 0});
    EXPECT_FALSE(battletest::sameMatrix(camera.view(), view));
    for (ab::ViewKind kind : {ab::ViewKind::Full, ab::ViewKind::Half}) {
        const ab::CameraMatrices matrices = camera.getMatrices(kind);
        for (int i = 0; i < 16; ++i) {
            EXPECT_TRUE(std::isfinite(matrices.projection.m[i / 4][i % 4]));
            EXPECT_TRUE(std::isfinite(matrices.view.m[i / 4][i % 4]));
        }
    }
}

}  // namespace
