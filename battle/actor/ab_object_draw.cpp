// Drawing an actor: its current model instance, lit as the stage lights it.

#include "battle/actor/ab_object.h"
#include "battle/stage/ab_stage.h"

#include "model/instance/l3d_object_instance.h"
#include "render/renderer/l3d_renderer.h"

namespace ab {

void Object::draw(const LVec3& lightDirection, const Color& lightColor, const Color& ambientColor)
{
    L3DObjectInstance* instance = currentInstance();
    if (!instance || isHidden() || !instance->renderer)
        return;
    L3DRenderer& renderer = *instance->renderer;
    const float light[4] = {lightColor.r, lightColor.g, lightColor.b, lightColor.a};
    const float ambient[4] = {ambientColor.r, ambientColor.g, ambientColor.b, ambientColor.a};
    renderer.SetLightDirection(lightDirection);
    renderer.DrawObjectInstance(light, ambient, *instance);
}

} // namespace ab
