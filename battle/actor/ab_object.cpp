/*
 * Carries an actor through its life: init ties it to a battle, and release or the destructor let
 * go of it. loadGeometry and copyGeometry build a model, and attachGeometry registers it and an
 * animation entry per animation in the actor's handle tables, so each geometry always ends with a
 * default entry. Changing the animation first ends the effects and sounds of the current entry's
 * instance. Each frame, updateWorldMove and then integrateMotion move the actor and copy its
 * position and rotation into the instance's placement before playing one animation frame.
 */
#include "battle/actor/ab_object.h"

#include "battle/actor/ab_player.h"
#include "battle/core/ab_battle.h"

#include "game/resource/resource_path.h"
#include "game/script/script_vm_manager.h"
#include "game/system/system.h"

#include "base/dbtl/dstring.h"
#include "base/text/convert.h"
#include "model/effect/l3d_effect_manager.h"
#include "model/se/l3d_se_manager.h"
#include "render/renderer/l3d_renderer.h"

#include <algorithm>

namespace ab {

namespace {

// Wanted names of this many bytes or more are cut to one byte less before comparing, so a long
// name can match a stored name equal to its first 127 bytes.
constexpr size_t ANIMATION_NAME_CAPACITY = 128;

const char* animationName(const dbtl::rcptr<L3DAnimData>& anim)
{
    // Missing animation data counts as an empty name.
    return anim ? anim->name.Text() : "";
}

} // namespace

Object::Object() = default;

Object::~Object()
{
    // Only the geometries; the players are told only through release.
    releaseGeometries();
}

void Object::notifyRelease(const void*)
{
}

void Object::init(Battle& owner, const LQuat& startRotation, const Vec3i& startPosition, const SQChar* actorDirectory,
                  ObjectKind objectKind)
{
    battle = &owner;
    // A null directory becomes an empty one.
    directory = owner.manager()->internDirectory(actorDirectory ? actorDirectory : u"");
    kind = objectKind;
    flags = 0;
    key = nullptr;
    position = startPosition;
    rotation = startRotation;
    // Back to defaults, ratios 1024 included.
    motion = Motion{};
    currentGeometry = nullptr;
    currentEntry = nullptr;
}

void Object::release()
{
    // A null battle marks a released object, so a second release does nothing.
    if (!battle)
        return;
    // Players are told while the battle is still set, since notifyReleased needs it to reach them.
    notifyReleased();
    releaseGeometries();
    battle = nullptr;
}

void Object::notifyReleased()
{
    if (!(flags & OBJECT_KEYED))
        return;
    const bool tell = (flags & OBJECT_NOTIFY_PLAYERS) != 0;
    // The flags are cleared before the players are told, so a release reached again during the
    // notification returns at the KEYED check; the key is cleared only after, so the players
    // receive the old one.
    flags &= ~(OBJECT_KEYED | OBJECT_NOTIFY_PLAYERS | OBJECT_HIDDEN);
    if (tell && battle) {
        for (size_t i = 0; i < Battle::PLAYER_COUNT; ++i)
            if (Player* player = battle->player(i))
                player->notifyRelease(key);
    }
    key = nullptr;
    motion.result = 0;
}

void Object::releaseGeometries()
{
    // Effects end while currentEntry and its geometry still exist, since stopAnimationEffects
    // reads them.
    if (currentEntry)
        stopAnimationEffects();
    currentGeometry = nullptr;
    currentEntry = nullptr;
    // Handles leave the tables before the geometries are destroyed, so a handle a script still
    // holds is refused instead of naming a freed entry.
    for (const std::unique_ptr<Geometry>& geometry : geometries) {
        for (const std::unique_ptr<AnimationEntry>& entry : geometry->entries)
            entryHandles_.remove(entry->handle);
        geometryHandles_.remove(geometry->handle);
    }
    geometries.clear();
}

Geometry& Object::loadGeometry(const SQChar* name)
{
    constexpr const char* tag = "ab::Object::loadGeometry";
    const std::u16string path = resourceResolve(directory, name ? name : u"", tag);
    const std::vector<char16_t> seList = battle->seGroupList(battle->stageDirectory(), directory, false);
    auto geometry = std::make_unique<Geometry>();
    geometry->object.load(path.c_str(), *battle->system(), seList.data());
    // Its copies share its states, so one preparation serves them all.
    if (L3DObjectInstance* instance = geometry->object.instance.Get(); instance && instance->renderer)
        instance->renderer->PrepareObjectInstance(*instance);
    return attachGeometry(std::move(geometry));
}

Geometry& Object::copyGeometry(const Geometry& other)
{
    auto geometry = std::make_unique<Geometry>();
    geometry->object.copyFrom(other.object);
    return attachGeometry(std::move(geometry));
}

Geometry& Object::attachGeometry(std::unique_ptr<Geometry> owned)
{
    Geometry& geometry = *owned;
    geometries.push_back(std::move(owned));
    // Entries and geometries are held by unique_ptr, so the references given to the handle tables
    // stay valid as the containers grow.
    geometry.handle = geometryHandles_.add(geometry);
    L3DObjectInstance& instance = *geometry.object.instance;
    dbtl::DList<L3DAnimData>& anims = geometry.object.data->anims;
    for (auto a = anims.GetHeadPosition(); a != anims.GetEndPosition(); a = anims.GetNextPosition(a)) {
        const dbtl::rcptr<L3DAnimData> data = anims.GetAt(a);
        const char* name = animationName(data);
        // The editor-only animation gets no entry and cannot be found by name.
        if (dbtl::DString::Compare(name, EDITOR_VIEW_ANIMATION) == 0)
            continue;
        auto entry = std::make_unique<AnimationEntry>();
        entry->geometry = &geometry;
        entry->anim = instance.CreateAnimFromData(data);
        entry->handle = entryHandles_.add(*entry);
        // With several animations named "default", the last one becomes the default entry.
        if (dbtl::DString::Compare(name, "default") == 0)
            geometry.defaultEntry = entry.get();
        geometry.entries.push_back(std::move(entry));
    }
    // A model without a "default" animation gets an entry with no animation, so every attached
    // geometry has a non-null default entry.
    if (!geometry.defaultEntry) {
        auto entry = std::make_unique<AnimationEntry>();
        entry->geometry = &geometry;
        entry->handle = entryHandles_.add(*entry);
        geometry.defaultEntry = entry.get();
        geometry.entries.push_back(std::move(entry));
    }
    return geometry;
}

AnimationEntry* Object::findAnimation(Geometry& geometry, const SQChar* name) const
{
    // Script names are UTF-16; model animation names are compared as Shift-JIS. A null name
    // becomes empty.
    std::string wanted = text::utf16ToSjis(name ? name : u"");
    if (wanted.size() >= ANIMATION_NAME_CAPACITY)
        wanted.resize(ANIMATION_NAME_CAPACITY - 1);
    for (const std::unique_ptr<AnimationEntry>& entry : geometry.entries) {
        // The animation-less default entry is never found by name, only returned as the fallback.
        if (!entry->anim)
            continue;
        if (dbtl::DString::CompareNoCase(animationName(entry->anim->GetData()), wanted.c_str()) == 0)
            return entry.get();
    }
    // No match falls back to the default entry, which attachGeometry always sets.
    return geometry.defaultEntry;
}

void Object::stopAnimationEffects()
{
    if (!currentEntry || !battle)
        return;
    const L3DObjectInstance* instance = currentEntry->geometry->object.instance.Get();
    const dbtl::rcptr<L3DRenderer>& renderer = battle->system()->renderer();
    if (!renderer || !instance)
        return;
    // Effects and sounds are keyed by the instance, so this ends everything the current entry's
    // model started.
    if (L3DEffectManager* effects = l3dGetEffectManager(*renderer))
        effects->ReleaseKey(instance);
    if (LSeManager* sounds = l3dGetSeManager(*renderer))
        sounds->ReleaseKey(instance);
}

void Object::setAnimation(AnimationEntry& entry)
{
    stopAnimationEffects();
    currentGeometry = entry.geometry;
    currentEntry = &entry;
    currentGeometry->object.instance->SetAnim(entry.anim, true);
}

void Object::addAnimation(AnimationEntry& entry)
{
    stopAnimationEffects();
    // Without a current geometry there is nothing to blend into, so the entry is made current
    // instead.
    if (!currentGeometry) {
        setAnimation(entry);
        return;
    }
    // The current entry stays, so lastFrame and loopFrame of it still describe the earlier
    // animation.
    currentGeometry->object.instance->SetAnim(entry.anim, false);
}

int32_t Object::lastFrame(const AnimationEntry& entry)
{
    if (!entry.anim)
        return 0;
    return static_cast<int32_t>(entry.anim->GetData()->endFrame);
}

int32_t Object::loopFrame(const AnimationEntry& entry)
{
    if (!entry.anim)
        return 0;
    const L3DAnimData& data = *entry.anim->GetData();
    // Example: loop frame 30, end frame 60 gives 31; loop frame 60, end frame 60 gives 60, never
    // past the end.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{data.loopFrame} + 1, data.endFrame));
}

void Object::playEffect(const Vec3i& offset, uint32_t number, bool systemEffects, int32_t life,
                        const LQuat& effectRotation, const LVec3& scale)
{
    L3DObjectInstance* instance = currentInstance();
    if (!instance || !instance->renderer)
        return;
    L3DEffectManager* effects = l3dGetEffectManager(*instance->renderer);
    // systemEffects picks the instance's shared effect file, else its own.
    L3D_EFFECT_DATA* data = systemEffects ? instance->sharedEffects.Get() : instance->ownEffects.Get();
    if (!effects || !data)
        return;
    const LVec3 at{fixedToFloat(offset.x), fixedToFloat(offset.y), fixedToFloat(offset.z)};
    effects->PlayNoTrail(data, number, static_cast<uint32_t>(life), at, effectRotation, scale, instance,
                         &instance->placement);
}

void Object::setHidden(bool hidden)
{
    if (hidden)
        flags |= OBJECT_HIDDEN;
    else
        flags &= ~OBJECT_HIDDEN;
}

void Object::updateWorldMove()
{
    motion.updateWorldMove(rotation);
}

void Object::integrateMotion()
{
    // The position moves first so the placement below receives the new one.
    motion.integrate(position);
    L3DObjectInstance* instance = currentInstance();
    if (!instance)
        return;
    L3D_PLACEMENT& placement = instance->placement;
    const LVec3 now{fixedToFloat(position.x), fixedToFloat(position.y), fixedToFloat(position.z)};
    // Previous position saved before it is overwritten; the delta is new minus previous, e.g. x
    // 1.0 to 1.5 gives 0.5.
    placement.previousPosition = placement.position;
    placement.position = now;
    placement.delta = {now.x - placement.previousPosition.x, now.y - placement.previousPosition.y,
                       now.z - placement.previousPosition.z};
    placement.previousRotation = placement.rotation;
    placement.rotation = rotation;
    // One animation frame per integrated motion frame.
    instance->ForwardAnimFrame();
}

} // namespace ab
