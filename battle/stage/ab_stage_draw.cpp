// Drawing the stage's model, and what that makes ahead of the first frame.

#include "battle/stage/ab_stage.h"

#include "model/instance/l3d_object_instance.h"
#include "render/renderer/l3d_renderer.h"

namespace ab {

// Nothing is drawn without a loaded model instance, so calling this before setup or after release
// does nothing.
void Stage::draw(L3DRenderer& renderer) const
{
    L3DObjectInstance* instance = model.instance.Get();
    if (!instance)
        return;
    const float light[4] = {lightColor.r, lightColor.g, lightColor.b, lightColor.a};
    const float ambient[4] = {ambientColor.r, ambientColor.g, ambientColor.b, ambientColor.a};
    renderer.SetLightDirection(lightDirection);
    renderer.DrawObjectInstance(light, ambient, *instance);
}

void Stage::prepareDrawing(L3DRenderer& renderer) const
{
    if (L3DObjectInstance* instance = model.instance.Get()) {
        applyFog(renderer);
        renderer.PrepareObjectInstance(*instance);
        renderer.fogOn = 0;
    }
    // The shadows' programs are prepared even without a model, since prepareShadows checks only
    // the shadow texture.
    prepareShadows(renderer);
}

} // namespace ab
