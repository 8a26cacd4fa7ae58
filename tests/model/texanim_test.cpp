// Texture sets and texture animation: scroll periods and offsets, the wave over the sine
// table, the height-scaled wave.
#include "model/anim/l3d_texanim.h"
#include "model/anim/l3d_texset.h"

#include "base/dbtl/dmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Each test starts from two source vertices with different u, v and heights; copy receives what a
// step writes from source, so source never changes during a run.
class TexAnim : public testing::Test {
protected:
    std::vector<L3D_RENDERER_VERTEX> source = std::vector<L3D_RENDERER_VERTEX>(2);
    std::vector<L3D_RENDERER_VERTEX> copy = std::vector<L3D_RENDERER_VERTEX>(2);
    L3D_TEXANIM_PARAMS params;
    L3D_OBJINST_TSR tsr;

    TexAnim()
    {
        // The table is filled before any test runs a step, so every wave test reads a built table.
        dbtl::DMathInitSinTable();
        source[0].u = 0.5f;
        source[0].v = 0.1f;
        // Vertex 0 stands at height 2 and vertex 1 at height 1, which lets the height-scaled test
        // put vertex 1 exactly on the origin.
        source[0].position.y = 2.0f;
        source[1].u = 0.2f;
        source[1].v = 0.3f;
        source[1].position.y = 1.0f;
    }

    // The u offset of vertex 0 on each of `steps` steps.
    std::vector<float> OffsetsU(int steps, int vertex = 0)
    {
        // Starting again on every call means a test can change params and call OffsetsU again
        // without carrying over the earlier run's position.
        l3dTexAnimStart(tsr, params, source.data(), 2);
        std::vector<float> offsets;
        for (int i = 0; i < steps; ++i) {
            l3dTexAnimStep(tsr, source.data(), copy.data(), 2);
            // The offset is measured against the untouched source, so it is the total shift after
            // this many steps, not the change from the previous step.
            offsets.push_back(copy[vertex].u - source[vertex].u);
        }
        return offsets;
    }
};

// A size mismatch stops the comparison before any element is read; each element failure streams
// its index.
void ExpectNear(const std::vector<float>& got, const std::vector<float>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-6f) << i;
}

TEST_F(TexAnim, ScrollRunsUpToItsLimitAndStartsOver)
{
    params.scrollOn = 1;
    params.scrollStepU = 0.25f;
    params.scrollLimitU = 1.0f;
    // With a step of 0.25 and a limit of 1.0 the offsets go 0, 0.25, 0.5 and then back to 0, so
    // 0.75 never appears and the cycle is three steps long.
    ExpectNear(OffsetsU(5), {0, 0.25f, 0.5f, 0, 0.25f});
    EXPECT_EQ(tsr.scrollPeriodU, 3u);
}

TEST_F(TexAnim, ScrollPeriodsSaturate)
{
    params.scrollOn = 1;
    const struct {
        float step;
        float limit;
        std::uint32_t period;
    } cases[] = {
        {0.0f, 1.0f, 0x80000000u}, // no step: an endless count
        {0.0f, 0.2f, 0u},          // no step and no way to go
        {1e-30f, 1e10f, 0x7FFFFFFFu},
        {-1e-30f, 1e10f, 0x7FFFFFFFu},
        {0.5f, -10.0f, 0xFFFFFFECu}, // past the limit: -20 as stored
    };
    // Only the step and limit change between cases, and each case restarts so its period is
    // computed afresh.
    for (const auto& c : cases) {
        params.scrollStepU = c.step;
        params.scrollLimitU = c.limit;
        l3dTexAnimStart(tsr, params, source.data(), 2);
        EXPECT_EQ(tsr.scrollPeriodU, c.period) << c.step << " " << c.limit;
    }
}

TEST_F(TexAnim, WaveFollowsTheSineAndCosine)
{
    params.waveOn = 1;
    params.waveAmplitudeU = 0.1f;
    params.waveAmplitudeV = 0.1f;
    params.wavePeriodU = 5;
    params.wavePeriodV = 5;
    // The sixth step is back at 0, one full period of five after the first.
    ExpectNear(OffsetsU(6), {0, 0.1f, 0, -0.1f, 0, 0});
    l3dTexAnimStart(tsr, params, source.data(), 2);
    l3dTexAnimStep(tsr, source.data(), copy.data(), 2);
    // On the first step v already stands at the full amplitude while u is still at 0.
    EXPECT_NEAR(copy[0].v - source[0].v, 0.1f, 1e-6f);
    // Periods of 0 and 1 do not divide by zero.
    for (const std::uint32_t period : {0u, 1u}) {
        // Only the u period changes here; the v period stays at 5.
        params.wavePeriodU = period;
        for (const float offset : OffsetsU(3))
            EXPECT_TRUE(std::isfinite(offset));
    }
}

TEST_F(TexAnim, AWaveScaledByHeightSparesTheOrigin)
{
    params.waveOn = 1;
    params.waveAmplitudeU = 0.1f;
    params.wavePeriodU = 5;
    params.waveScaledByHeight = 1;
    params.heightOriginU = 1.0f;
    // Vertex 1's height of 1 equals the origin, so its offset stays 0 on both steps; vertex 0, one
    // unit above, gets the plain 0.1 on its second step.
    ExpectNear(OffsetsU(2, 1), {0, 0});
    ExpectNear(OffsetsU(2, 0), {0, 0.1f});
}

TEST_F(TexAnim, TextureSetsMapAreaOntoAreaFromTheSource)
{
    L3D_OBJDATA_TEXAREA a;
    a.width = 0.5f;
    a.height = 0.5f;
    L3D_OBJDATA_TEXAREA b = a;
    b.originU = 0.5f;
    b.originV = 0.5f;
    source[0].u = 0.25f;
    source[0].v = 0.1f;
    // Both areas are the same size and b's origin is 0.5 further on each axis, so u 0.25 maps to
    // 0.75 and v 0.1 to 0.6.
    const L3D_TEXSET_MAPPING mapping = l3dTexSetMapping(a, b);
    // Applying twice from the same source gives the same result, so applying the mapping does not
    // build on an earlier call.
    for (int twice = 0; twice < 2; ++twice) {
        l3dTexSetApply(mapping, source.data(), copy.data(), 2);
        EXPECT_FLOAT_EQ(copy[0].u, 0.75f);
        EXPECT_FLOAT_EQ(copy[0].v, 0.6f);
    }
    // A flat area scales by 1.
    a.width = 0.0f;
    a.height = 0.0f;
    // With a zero-sized source area the mapping falls back to a scale of 1 instead of dividing by
    // zero.
    const L3D_TEXSET_MAPPING flat = l3dTexSetMapping(a, b);
    EXPECT_FLOAT_EQ(flat.scaleU, 1.0f);
    EXPECT_FLOAT_EQ(flat.scaleV, 1.0f);
}

} // namespace
