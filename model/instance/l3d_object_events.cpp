// An object instance's animation events when they fire, and its running texture animations.
#include "base/lerr/lerr.h"
#include "model/effect/l3d_effect_manager.h"
#include "model/instance/l3d_object_instance.h"
#include "model/random/l3d_random_range.h"
#include "model/se/l3d_se_manager.h"
#include "render/renderer/l3d_renderer.h"

#include <algorithm>

namespace {

// A texture set marks its material for refill and new UVs; a texture-animation step also marks it
// changed and texture-animated.
constexpr std::uint32_t kTexSetMarks = L3D_PARTMAT_REFILL | L3D_PARTMAT_UV_CHANGED;
constexpr std::uint32_t kTexAnimMarks =
    L3D_PARTMAT_CHANGED | L3D_PARTMAT_REFILL | L3D_PARTMAT_UV_CHANGED | L3D_PARTMAT_TEXANIMATED;

} // namespace

// Every kind but GOFRAME returns false; GOFRAME writes its frame into target and returns true so
// the timeline jumps. Only effect events use delay.
bool L3DObjectInstance::_workEvent(std::int32_t& target, const L3D_OBJINST_EVENT& event, std::uint32_t delay)
{
    switch (event.kind) {
    case L3D_EVENT_TEXSET: {
        L3D_PARTINST_MAT& mat = *event.material;
        // The event's texture wins; without one, the active material's first texture comes back;
        // with neither, the base texture stays released.
        mat.baseTexture.Release();
        if (event.texture)
            mat.baseTexture = event.texture;
        else if (mat.active)
            mat.baseTexture = mat.active->textures[0];
        l3dTexSetApply(event.mapping, mat.group->vertices.Get(), mat.vertices.Get(), mat.vertexCount);
        mat.flags |= kTexSetMarks;
        return false;
    }
    case L3D_EVENT_SE: {
        LSeManager* se = renderer ? l3dGetSeManager(*renderer) : nullptr;
        // Sounds stay silent during Create's first frame, without a sound manager, or when the
        // event's group index is past the instance's loaded groups.
        if ((flags & L3D_OBJINST_CREATING) || !se || event.group >= seGroups.count)
            return false;
        std::uint32_t number = event.sound;
        // With N alternatives, an index from 0 to N-1 is drawn from the renderer's random source
        // and its sound replaces the event's own; with 3, the draw is between 0 and 2.
        if (event.alternativeCount != 0) {
            const auto last = static_cast<std::int32_t>(event.alternativeCount - 1);
            number = event.alternatives[l3dRandomRange(0, last, renderer->random)];
        }
        se->Play(seGroups.items[event.group], number, this, l3dSeSource(*event.source));
        return false;
    }
    case L3D_EVENT_EFFECT_SHARED:
    case L3D_EVENT_EFFECT_OWN: {
        L3DEffectManager* effects = renderer ? l3dGetEffectManager(*renderer) : nullptr;
        if (!event.effectData || !effects)
            return false;
        // The effect's life and start position, rotation and scale come from the event's data
        // record; the root, source and trail ends come from the instance event.
        const auto& source = static_cast<const L3D_OBJDATA_EVENT_EFFECT&>(*event.event);
        effects->Play(event.effectData.Get(), event.root, delay, source.life, source.position, source.rotation,
                      source.scale, this, event.source, event.trailA, event.trailB);
        return false;
    }
    case L3D_EVENT_SETCOLL:
        // Bit 0 enables the group; bit 1 disables it only when bit 0 is clear; with neither bit,
        // the flag is left as it is.
        if (event.switchBits & 0x1)
            event.collGroup->flags |= L3D_COLLINST_ENABLED;
        else if (event.switchBits & 0x2)
            event.collGroup->flags &= ~L3D_COLLINST_ENABLED;
        return false;
    case L3D_EVENT_GOFRAME:
        target = event.target;
        return true;
    case L3D_EVENT_TEXANIM:
        _StartTexAnim(event);
        return false;
    default:
        lErrFatal("[L3DObjectInstance::_workEvent] 未対応のイベント種類(%d)", static_cast<int>(event.kind));
    }
}

void L3DObjectInstance::_StartTexAnim(const L3D_OBJINST_EVENT& event)
{
    // An event that fires again (a looping timeline) restarts its record
    // rather than adding one more each loop.
    const auto running = std::find_if(texAnims.begin(), texAnims.end(),
                                      [&event](const L3D_OBJINST_TEXANIM& record) { return record.event == &event; });
    if (running != texAnims.end())
        texAnims.erase(running);
    // The new record starts from the group's vertices and goes to the back, so texture animations
    // step in the order they last started.
    L3D_OBJINST_TEXANIM record;
    record.event = &event;
    const L3D_PARTINST_MAT& mat = *event.material;
    l3dTexAnimStart(record.tsr, event.texAnim, mat.group->vertices.Get(), mat.vertexCount);
    texAnims.push_back(record);
}

void L3DObjectInstance::_StepTexAnim(L3D_OBJINST_TEXANIM& running)
{
    L3D_PARTINST_MAT& mat = *running.event->material;
    l3dTexAnimStep(running.tsr, mat.group->vertices.Get(), mat.vertices.Get(), mat.vertexCount);
    mat.flags |= kTexAnimMarks;
}
