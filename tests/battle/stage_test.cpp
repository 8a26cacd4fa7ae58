// The stage's settings: defaults, script setters, fog and the shadow quad.
#include "battle/stage/ab_stage.h"

#include "render/renderer/l3d_renderer.h"

#include <gtest/gtest.h>

namespace {

TEST(AbStage, DefaultsPutThePlayersFacingEachOtherInsideTenUnitBoxes)
{
    const ab::Stage stage;
    // 1024 is one world unit; 3217 against 0 turns the players to face each other, as -90 degrees
    // maps to -1608.
    EXPECT_EQ(stage.startPosition[0], (ab::Vec3i{0, 0, 1024}));
    EXPECT_EQ(stage.startPosition[1], (ab::Vec3i{0, 0, -1024}));
    EXPECT_EQ(stage.startAngle[0], 3217);
    EXPECT_EQ(stage.startAngle[1], 0);
    // ±5120 is five units each way.
    for (const ab::Box* box : {&stage.moveBox, &stage.bulletBox}) {
        EXPECT_EQ(box->min, (ab::Vec3i{-5120, -5120, -5120}));
        EXPECT_EQ(box->max, (ab::Vec3i{5120, 5120, 5120}));
    }
    EXPECT_EQ(stage.lightDirection.y, 1.0f);
    EXPECT_EQ(stage.lightDirection.z, 1.0f);
    EXPECT_EQ(stage.lightColor.r, 0.6f);
    EXPECT_EQ(stage.ambientColor.b, 0.4f);
    EXPECT_FALSE(stage.fogEnabled);
    EXPECT_EQ(stage.fogColor.a, 1.0f);
    EXPECT_FALSE(stage.shadowTexture);
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stage.shadowVertices[i].color, 0xFFFFFFFFu);
        EXPECT_EQ(stage.shadowVertices[i].u, uv[i][0]);
        EXPECT_EQ(stage.shadowVertices[i].v, uv[i][1]);
    }
    EXPECT_EQ(stage.shadowScaleBase, 1.0f);
    EXPECT_EQ(stage.shadowScaleCut, 1.0f);
}

TEST(AbStage, SettersTakeWorldUnitsAndDegrees)
{
    ab::Stage stage;
    // Units are scaled by 1024 and rounded to nearest: -0.0005 x 1024 = -0.512 gives -1, not 0.
    stage.setPlayerStartPosition(1, {1.5f, -0.0005f, 2.0f});
    EXPECT_EQ(stage.startPosition[1], (ab::Vec3i{1536, -1, 2048}));
    stage.setPlayerStartAngle(0, -90.0f);
    EXPECT_EQ(stage.startAngle[0], -1608); // wrapped by the player, not here
    stage.setMoveBox({-1, -2, -3}, {1, 2, 3});
    EXPECT_EQ(stage.moveBox.min, (ab::Vec3i{-1024, -2048, -3072}));
    // Setting the move box leaves the bullet box alone.
    EXPECT_EQ(stage.bulletBox.max, (ab::Vec3i{5120, 5120, 5120}));
    stage.lightColor.a = 0.5f;
    stage.setLightColor(0.1f, 0.2f, 0.3f);
    // setLightColor sets alpha to 0 and setAmbientColor sets it to 1, whatever alpha was before.
    EXPECT_EQ(stage.lightColor.a, 0.0f);
    EXPECT_EQ(stage.lightColor.g, 0.2f);
    stage.ambientColor.a = 0.5f;
    stage.setAmbientColor(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(stage.ambientColor.a, 1.0f);
    stage.setShadowColor(2.0f, 0.5f, -1.0f, 0.25f);
    for (const L3D_RENDERER_VERTEX& vertex : stage.shadowVertices)
        EXPECT_EQ(vertex.color, 0x40FF8000u); // 0.25 x 255 + 0.5 = 64, 0.5 -> 128
    stage.setShadowArea(0.25f, 0.5f, 0.75f, 1.0f);
    // setShadowArea takes u0, v0, u1, v1: vertex 1 gets (u0, v1) and vertex 2 gets (u1, v0).
    EXPECT_EQ(stage.shadowVertices[1].u, 0.25f);
    EXPECT_EQ(stage.shadowVertices[1].v, 1.0f);
    EXPECT_EQ(stage.shadowVertices[2].u, 0.75f);
    EXPECT_EQ(stage.shadowVertices[2].v, 0.5f);

    // resetDefaults restores the boxes and the shadow colour.
    stage.resetDefaults();
    EXPECT_EQ(stage.moveBox.min.x, -5120);
    EXPECT_EQ(stage.shadowVertices[0].color, 0xFFFFFFFFu);
}

TEST(AbStage, FogNeedsDistinctDistances)
{
    L3DRenderer renderer;
    ab::Stage stage;
    renderer.fogOn = 1;
    // Fog off in the stage switches it off in the renderer.
    stage.applyFog(renderer);
    EXPECT_EQ(renderer.fogOn, 0);

    stage.setFogLinear(10.0f, 50.0f);
    stage.setFogColor(1.0f, 0.0f, 0.5f);
    stage.applyFog(renderer);
    EXPECT_EQ(renderer.fogOn, 1);
    // The factor is offset + scale x distance: at 10 it is 1.25 - 0.25 = 1, and at 50 it is 0.
    EXPECT_EQ(renderer.fogScale, -1.0f / 40.0f);
    EXPECT_EQ(renderer.fogOffset, 50.0f / 40.0f);
    // Fog colour is packed 0x00RRGGBB with alpha 0; 0.5 gives 0x80.
    EXPECT_EQ(renderer.fogColor, 0x00FF0080u);

    stage.setFogLinear(20.0f, 20.0f);
    renderer.fogScale = 7.0f;
    // Equal distances would divide by zero: fog goes off and the scale is kept.
    stage.applyFog(renderer);
    EXPECT_EQ(renderer.fogOn, 0);
    EXPECT_EQ(renderer.fogScale, 7.0f);
}

TEST(AbStage, ShadowQuadLiesOnTheFloorAndShrinksWithHeight)
{
    ab::Stage stage;
    // The floor is the move box's min y, -1 unit.
    stage.setMoveBox({-5, -1, -5}, {5, 5, 5});
    stage.shadowOffset = 0.125f;
    stage.shadowScaleBase = 2.0f;

    // Scale rate 0: the base size at any height.
    ab::ShadowQuad quad = stage.shadowQuad({1024, 4096, -2048});
    const float corners[4][2] = {{0, -3}, {0, -1}, {2, -3}, {2, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad.vertices[i].position.x, corners[i][0]);
        // -1 + 0.125 offset = -0.875, at any height.
        EXPECT_EQ(quad.vertices[i].position.y, -0.875f);
        EXPECT_EQ(quad.vertices[i].position.z, corners[i][1]);
        EXPECT_EQ(quad.vertices[i].color, 0xFFFFFFFFu);
    }
    // The quad is centred on the position's x and z in units (1, -2), with side 2, so corners run
    // from 0 to 2 and -3 to -1.
    EXPECT_EQ(quad.sortPoint.x, 1.0f);
    EXPECT_EQ(quad.sortPoint.y, -0.875f);
    EXPECT_EQ(quad.sortPoint.z, -2.0f);

    // With a rate the size falls by the height above the floor, down to the cut.
    stage.shadowScaleRate = 0.25f;
    stage.shadowScaleCut = 0.5f;
    quad = stage.shadowQuad({0, 1024, 0}); // 2 above the floor: 2 - 0.5 = 1.5
    // Vertex 3 x is half the size, as the quad is centred on x 0.
    EXPECT_EQ(quad.vertices[3].position.x, 0.75f);
    // 6 units above the floor: 2 - 0.25 x 6 = 0.5, half 0.25.
    quad = stage.shadowQuad({0, 5 * 1024, 0}); // 2 - 1.5 = 0.5
    EXPECT_EQ(quad.vertices[3].position.x, 0.25f);
    quad = stage.shadowQuad({0, 9 * 1024, 0}); // 2 - 2.5 below the cut
    // 10 units above gives 2 - 2.5 = -0.5, raised to the cut 0.5, half 0.25.
    EXPECT_EQ(quad.vertices[3].position.x, 0.25f);
}

} // namespace
