// Drawing the bullets in flight, lit by the stage's light.

#include "battle/bullet/ab_bullet_manager.h"

#include "battle/bullet/ab_bullet.h"
#include "battle/stage/ab_stage.h"

#include "render/renderer/l3d_renderer.h"

namespace ab {

// Walks each player's in-flight list and draws every bullet that has a current instance and is not
// hidden. The light direction is set again before each draw, and the colours are copied once into
// the float arrays the renderer takes.
void BulletManager::draw(L3DRenderer& renderer, const LVec3& lightDirection, const Color& light,
                         const Color& ambient) const
{
    const float lightColor[4] = {light.r, light.g, light.b, light.a};
    const float ambientColor[4] = {ambient.r, ambient.g, ambient.b, ambient.a};
    for (const std::list<Bullet*>& flying : inFlight_) {
        for (const Bullet* bullet : flying) {
            L3DObjectInstance* instance = bullet->currentInstance();
            if (!instance || bullet->isHidden())
                continue;
            renderer.SetLightDirection(lightDirection);
            renderer.DrawObjectInstance(lightColor, ambientColor, *instance);
        }
    }
}

} // namespace ab
