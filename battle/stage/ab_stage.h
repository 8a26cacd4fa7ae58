#pragma once

#include "battle/units/ab_shapes.h"
#include "battle/units/ab_units.h"

#include "game/resource/da3d_object.h"

#include "squirrel/squirrel.h"

#include "base/dbtl/rcptr.h"
#include "render/device/l3dtexture.h"
#include "render/math/l3dmath.h"
#include "render/renderer/l3d_renderer_vertex.h"

#include <cstdint>

class L3DRenderer;
class ScriptVM;

namespace ab {

class Battle;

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
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Lets go of what an earlier set-up made, restores the defaults, loads
    // the model "main" with its animation "start" and runs the stage script
    // "main" of the directory.
    void setup(Battle& owner, const SQChar* stageDirectory);
    // The texture, animation, model and script; the battle is forgotten.
    void release();
    // The battle step of the stage: its script, then its model's frame.
    void step();

    // An empty name changes nothing; otherwise the texture beside the stage
    // replaces the shadow texture, with its area.
    void setShadowTexture(const SQChar* name, float left, float top, float right, float bottom);
    // The stage model lit by the stage's light and ambient colours.
    void draw(L3DRenderer& renderer) const;
    // Queues the shadow of an actor at `position` in the renderer's alpha
    // queue; nothing without a shadow texture.
    void queueShadow(L3DRenderer& renderer, const Vec3i& position) const;
    // Has the renderer make the programs of the players' shadows.
    void prepareShadows(L3DRenderer& renderer) const;
    // The alpha queue's callback for consecutive shadows: blended, no depth
    // writes, no culling, the texture on unit 0.
    static void drawShadowBatch(L3DRenderer& renderer, const L3D_RENDERER_VERTEX* vertices, uint32_t vertexCount,
                                const uint16_t* indices, uint32_t indexCount, void* user);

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
    // The light's alpha becomes 0 and the ambient term's 1.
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
    // Has the renderer make now the shader programs drawing the model takes,
    // fogged as the battle draws it, and those of the players' shadows, so
    // that the first frame makes none. The renderer is left unfogged, as
    // drawing leaves it.
    void prepareDrawing(L3DRenderer& renderer) const;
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

    Battle* battle = nullptr;
    const SQChar* directory = nullptr;
    // Owned; the battle's manager lists it.
    ScriptVM* script = nullptr;
    Da3dObject model;
    dbtl::rcptr<L3DAnimInstance> animation;
};

} // namespace ab
