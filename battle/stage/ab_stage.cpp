/*
 * Holds the stage settings that scripts write and the battle reads: start positions and angles,
 * the movement and bullet boxes, light, fog and the shadow quad template. resetDefaults sets every
 * field, including ones no setter touches, such as the initial vertex colours. Positions and boxes
 * are stored in fixed-point units converted from floats. applyFog pushes the fog onto the
 * renderer, and shadowQuad builds one shadow quad for each position from the stored vertices.
 */
#include "battle/stage/ab_stage.h"

#include "game/script/script_object.h"
#include "render/renderer/l3d_renderer.h"

namespace ab {

namespace {

constexpr int32_t DEFAULT_BOX_REACH = 5120;

Box boxFrom(const LVec3& min, const LVec3& max)
{
    return {vec3ToFixed(min), vec3ToFixed(max)};
}

} // namespace

void Stage::resetDefaults()
{
    startPosition[0] = {0, 0, 1024};
    startPosition[1] = {0, 0, -1024};
    startAngle[0] = 3217;
    startAngle[1] = 0;
    // The move and bullet boxes start as the same cube, with equal reach on every axis.
    const Box box{{-DEFAULT_BOX_REACH, -DEFAULT_BOX_REACH, -DEFAULT_BOX_REACH},
                  {DEFAULT_BOX_REACH, DEFAULT_BOX_REACH, DEFAULT_BOX_REACH}};
    moveBox = box;
    bulletBox = box;
    lightDirection = {0.0f, 1.0f, 1.0f};
    lightColor = {0.6f, 0.6f, 0.6f, 1.0f};
    ambientColor = {0.4f, 0.4f, 0.4f, 1.0f};
    fogEnabled = false;
    fogNear = 0.0f;
    fogFar = 0.0f;
    fogColor = {0.4f, 0.4f, 0.4f, 1.0f};
    shadowTexture.Reset();
    for (L3D_RENDERER_VERTEX& vertex : shadowVertices) {
        vertex = L3D_RENDERER_VERTEX{};
        vertex.color = 0xFFFFFFFFu;
    }
    // This runs after the vertex reset above, which also cleared the texture coordinates.
    setShadowArea(0.0f, 0.0f, 1.0f, 1.0f);
    shadowOffset = 0.0f;
    shadowScaleBase = 1.0f;
    shadowScaleRate = 0.0f;
    shadowScaleCut = 1.0f;
}

void Stage::setPlayerStartPosition(size_t player, const LVec3& position)
{
    // There is no bound check here; the script natives keep player within the two slots.
    startPosition[player] = vec3ToFixed(position);
}

void Stage::setPlayerStartAngle(size_t player, float degrees)
{
    startAngle[player] = degreesToAngle(degrees);
}

void Stage::setMoveBox(const LVec3& min, const LVec3& max)
{
    moveBox = boxFrom(min, max);
}

void Stage::setBulletBox(const LVec3& min, const LVec3& max)
{
    bulletBox = boxFrom(min, max);
}

// The scripts' colours carry alpha 0 for the light and 1 for the ambient
// term, whatever the defaults held.
void Stage::setLightColor(float r, float g, float b)
{
    lightColor = {r, g, b, 0.0f};
}

void Stage::setAmbientColor(float r, float g, float b)
{
    ambientColor = {r, g, b, 1.0f};
}

void Stage::setFogLinear(float fogNearValue, float fogFarValue)
{
    fogNear = fogNearValue;
    fogFar = fogFarValue;
    fogEnabled = true;
}

void Stage::setFogColor(float r, float g, float b)
{
    fogColor = {r, g, b, 1.0f};
}

void Stage::setShadowColor(float r, float g, float b, float a)
{
    // The bytes pack as 0xAARRGGBB, with alpha in the top byte, and every shadow vertex gets the
    // same colour.
    const uint32_t color = uint32_t{ScriptObject::colorToByte(a)} << 24 | uint32_t{ScriptObject::colorToByte(r)} << 16
        | uint32_t{ScriptObject::colorToByte(g)} << 8 | ScriptObject::colorToByte(b);
    for (L3D_RENDERER_VERTEX& vertex : shadowVertices)
        vertex.color = color;
}

void Stage::setShadowArea(float left, float top, float right, float bottom)
{
    // The vertex order is left-top, left-bottom, right-top, right-bottom, the same corner order
    // shadowQuad uses for x and z.
    const float u[4] = {left, left, right, right};
    const float v[4] = {top, bottom, top, bottom};
    for (int i = 0; i < 4; ++i) {
        shadowVertices[i].u = u[i];
        shadowVertices[i].v = v[i];
    }
}

void Stage::applyFog(L3DRenderer& renderer) const
{
    // Equal distances would divide by zero: such a fog is no fog.
    if (!fogEnabled || fogFar == fogNear) {
        renderer.fogOn = 0;
        return;
    }
    renderer.fogOn = 1;
    // For linear fog, a near of 10 and a far of 110 give scale -0.01 and offset 1.1, so scale * d
    // + offset is 1 at d = 10 and 0 at d = 110.
    renderer.fogScale = -1.0f / (fogFar - fogNear);
    renderer.fogOffset = fogFar / (fogFar - fogNear);
    renderer.SetFogColor(fogColor.r, fogColor.g, fogColor.b);
}

ShadowQuad Stage::shadowQuad(const Vec3i& position) const
{
    const float cx = fixedToFloat(position.x);
    const float cz = fixedToFloat(position.z);
    const float floor = fixedToFloat(moveBox.min.y) + shadowOffset;
    // The difference is taken in 64 bits so that a large height cannot overflow int32.
    const float height = static_cast<float>(int64_t{position.y} - moveBox.min.y) * UNIT_TO_FLOAT;
    float size = shadowScaleBase - height * shadowScaleRate;
    // scaleCut is a lower bound: base 2, rate 0.5 and height 3 give 0.5, which a cut of 1 raises
    // to 1.
    if (shadowScaleCut > size)
        size = shadowScaleCut;
    const float half = size / 2.0f;

    ShadowQuad quad;
    const float x[4] = {cx - half, cx - half, cx + half, cx + half};
    const float z[4] = {cz - half, cz + half, cz - half, cz + half};
    for (int i = 0; i < 4; ++i) {
        quad.vertices[i] = shadowVertices[i];
        quad.vertices[i].position = {x[i], floor, z[i]};
    }
    quad.sortPoint = {cx, floor, cz};
    return quad;
}

} // namespace ab
