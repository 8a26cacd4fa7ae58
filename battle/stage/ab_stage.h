#pragma once

#include "battle/units/ab_shapes.h"
#include "battle/units/ab_units.h"

#include "base/dbtl/rcptr.h"
#include "render/device/l3dtexture.h"
#include "render/math/l3dmath.h"
#include "render/renderer/l3d_renderer_vertex.h"

#include <cstdint>

class L3DRenderer;

namespace ab {

struct Color {
    float r;
    float g;
    float b;
    float a;
};

// The shadow quad of one actor: four vertices on the floor under it and the
// point whose depth sorts it among the blended geometry.
struct ShadowQuad {
    L3D_RENDERER_VERTEX vertices[4];
    LVec3 sortPoint;
};

// The battle's place: where the players start and which way they face, the
// boxes that hold players and bullets, the light, the fog, and the drop
// shadow drawn under every player. The stage script sets them up in its
// "init", before the players exist.
class Stage {
public:
    Stage() { resetDefaults(); }

    // Players 1 world unit in front of and behind the centre, facing each
    // other; boxes of 5 world units each way; a grey light from (0, 1, 1);
    // no fog, no shadow texture, a white shadow quad of size 1.
    void resetDefaults();

    // Script values: world units and degrees.
    void setPlayerStartPosition(size_t player, const LVec3& position);
    // Not wrapped: the player wraps it when it starts.
    void setPlayerStartAngle(size_t player, float degrees);
    void setMoveBox(const LVec3& min, const LVec3& max);
    void setBulletBox(const LVec3& min, const LVec3& max);
    void setLightColor(float r, float g, float b);
    void setAmbientColor(float r, float g, float b);
    void setFogLinear(float fogNear, float fogFar);
    void setFogColor(float r, float g, float b);
    // Each channel to a byte (0 at or below 0, 255 at or above 1), into the
    // four vertices as A8R8G8B8.
    void setShadowColor(float r, float g, float b, float a);
    // The texture coordinates of the four vertices: (left, top), (left,
    // bottom), (right, top), (right, bottom).
    void setShadowArea(float left, float top, float right, float bottom);

    // Linear fog on the renderer while it is enabled and its far distance
    // differs from its near one (scale -1 / (far - near), offset
    // far / (far - near)); fog off otherwise.
    void applyFog(L3DRenderer& renderer) const;
    // The shadow under an actor standing at `position`: on the move box's
    // floor raised by the offset, its size shrinking with the height above
    // the floor by the scale rate down to the scale cut.
    ShadowQuad shadowQuad(const Vec3i& position) const;

    Vec3i startPosition[2];
    int32_t startAngle[2];
    Box moveBox;
    Box bulletBox;
    LVec3 lightDirection;
    Color lightColor;
    Color ambientColor;
    bool fogEnabled;
    float fogNear;
    float fogFar;
    Color fogColor;
    // Empty: no shadows are drawn.
    dbtl::rcptr<L3DTexture> shadowTexture;
    L3D_RENDERER_VERTEX shadowVertices[4];
    float shadowOffset;
    float shadowScaleBase;
    float shadowScaleRate;
    float shadowScaleCut;
};

} // namespace ab
