#pragma once

#include "battle/actor/ab_motion.h"
#include "battle/units/ab_units.h"

#include "game/resource/da3d_object.h"
#include "game/script/script_handle.h"

#include "base/dbtl/rcptr.h"
#include "model/anim/l3d_anim_instance.h"
#include "render/math/l3dmath.h"
#include "squirrel/squirrel.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace ab {

class Battle;
struct Color;
struct Geometry;

// One animation of a geometry as scripts pick it: the instance's animation,
// or none for the default entry of a model without a "default" animation.
struct AnimationEntry {
    Geometry* geometry = nullptr;
    dbtl::rcptr<L3DAnimInstance> anim;
    ScriptHandle handle;
};

// One model an actor loaded: its data and instance, and an entry per
// animation the scripts may play.
struct Geometry {
    Da3dObject object;
    std::vector<std::unique_ptr<AnimationEntry>> entries;
    AnimationEntry* defaultEntry = nullptr;
    ScriptHandle handle;
};

enum ObjectKind : int32_t {
    OBJECT_PLAYER = 0,
    OBJECT_BULLET = 1,
};

// Object flags.
inline constexpr uint32_t OBJECT_KEYED = 0x1;
// Both players hear of the release.
inline constexpr uint32_t OBJECT_NOTIFY_PLAYERS = 0x2;
inline constexpr uint32_t OBJECT_HIDDEN = 0x4;

// The animation that only the model editor shows; it never becomes an entry.
inline constexpr const char* EDITOR_VIEW_ANIMATION = "__ZQOR_FOR_EDIT_VIEW_ANIM__";

// Every moving thing of a battle that has a model: a position in units, a
// rotation, the motion of each frame, and the geometries it loaded with one
// of them current. Scripts hold geometries and animation entries by handles
// of this actor's own tables, so a handle of another actor or a stale one is
// refused.
class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Lets go of the geometries and tells the players of the release when
    // asked to; harmless once it has let go of the battle.
    virtual void release();
    // What an actor does when another keyed actor goes; nothing by default.
    virtual void notifyRelease(const void* key);
    // The current model lit from `lightDirection` with the two colours;
    // nothing without a current model or while hidden.
    virtual void draw(const LVec3& lightDirection, const Color& lightColor, const Color& ambientColor);

    void init(Battle& battle, const LQuat& startRotation, const Vec3i& startPosition, const SQChar* actorDirectory,
              ObjectKind objectKind);

    // The model `name` beside the actor's scripts, with the sound-effect
    // groups of the stage and of this actor's directory.
    Geometry& loadGeometry(const SQChar* name);
    // The other geometry's model data with an instance of its own.
    Geometry& copyGeometry(const Geometry& other);
    // The first entry whose animation is named `name` (ASCII case ignored),
    // else the geometry's default entry.
    AnimationEntry* findAnimation(Geometry& geometry, const SQChar* name) const;
    // Makes the entry current and restarts its animation.
    void setAnimation(AnimationEntry& entry);
    // Blends the entry's animation into the current geometry without a
    // restart; the current entry stays (without a current geometry: as
    // setAnimation).
    void addAnimation(AnimationEntry& entry);
    // Ends the effects and sounds of the current entry's instance.
    void stopAnimationEffects();
    // The animation's last frame; 0 for an entry without one.
    static int32_t lastFrame(const AnimationEntry& entry);
    // min(loop frame + 1, last frame); 0 for an entry without an animation.
    static int32_t loopFrame(const AnimationEntry& entry);

    // Starts effect `number` of the current geometry's model (its system
    // effect file, or its own) at `offset` from the model, following it and
    // keyed to its instance. Nothing without a current geometry or such a
    // file.
    void playEffect(const Vec3i& offset, uint32_t number, bool systemEffects, int32_t life, const LQuat& effectRotation,
                    const LVec3& scale);

    // The geometry or entry a script handle of this actor names; a handle of
    // another kind or actor, or a stale one, is a level-0 report and null.
    Geometry* findGeometry(ScriptHandle handle) const { return geometryHandles_.find(handle); }
    AnimationEntry* findEntry(ScriptHandle handle) const { return entryHandles_.find(handle); }

    // This frame's world move from the velocity and the rotation.
    void updateWorldMove();
    // After the clamps: position, velocity and limit stepped; the model
    // follows and plays one frame.
    void integrateMotion();

    L3DObjectInstance* currentInstance() const
    {
        return currentGeometry ? currentGeometry->object.instance.Get() : nullptr;
    }
    bool isHidden() const { return (flags & OBJECT_HIDDEN) != 0; }
    void setHidden(bool hidden);

    Battle* battle = nullptr;
    const SQChar* directory = nullptr;
    ObjectKind kind = OBJECT_PLAYER;
    uint32_t flags = 0;
    const void* key = nullptr;
    Vec3i position{};
    LQuat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Motion motion;
    std::list<std::unique_ptr<Geometry>> geometries;
    Geometry* currentGeometry = nullptr;
    AnimationEntry* currentEntry = nullptr;

protected:
    // Tells both players of the release when the actor asked for it; the key
    // and the move result are cleared.
    void notifyReleased();
    // The geometries with their entries, instances and data.
    void releaseGeometries();

private:
    Geometry& attachGeometry(std::unique_ptr<Geometry> geometry);

    ScriptHandleTable<Geometry> geometryHandles_{ScriptHandleKind::geometry};
    ScriptHandleTable<AnimationEntry> entryHandles_{ScriptHandleKind::animation};
};

} // namespace ab
