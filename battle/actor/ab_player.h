#pragma once

#include "battle/actor/ab_object.h"
#include "battle/rules/ab_combat.h"
#include "battle/units/ab_shapes.h"

#include <cstdint>
#include <memory>

class Controller;
class ScriptVM;

namespace ab {

// One of the two fighters: an actor driven by a controller and by its own
// script ("main" of its directory), with a body cylinder for the clamps and
// the separation, body and attack spheres, parameters and attacks.
class Player : public Object {
public:
    Player();
    ~Player() override;

    // Owns the controller from here on; turns toward the start angle and
    // starts the script.
    void init(Battle& owner, int32_t playerIndex, const SQChar* playerDirectory, std::unique_ptr<Controller> input,
              int32_t startAngle, const Vec3i& startPosition);
    // Back to the state of a fresh player (parameters from the battle's
    // definitions, no geometries, no attacks), then a new script machine
    // with the player environment runs "main".
    void start();

    // The battle step before the clamps: input, script, body cylinder (taken
    // once, from the first geometry that has one) and the world move.
    void update();
    // After the clamps and the separation: the move, then the spheres and
    // the damage target at the new position.
    void postUpdate();

    void release() override;

    // Wrapped into 0..6434; the rotation quaternion follows.
    void setRotation(int32_t angle);

    Controller* controller() const { return controller_.get(); }
    ScriptVM* script() const { return script_; }

    int32_t index = 0;
    int32_t rotationAngle = 0;
    // A second angle the scripts keep (bullets fired along it).
    int32_t rotationTrack = 0;
    BodyCylinder body;
    CombatState combat;
    Vec3i damageTarget{};

private:
    // The spheres of one collision kind of the current geometry at the
    // position; empty without a geometry.
    void rebuildSpheres(SphereSet& set, uint32_t kind);
    void deleteScript();

    std::unique_ptr<Controller> controller_;
    // Owned; the battle's manager lists it.
    ScriptVM* script_ = nullptr;
};

} // namespace ab
