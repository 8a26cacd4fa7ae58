#pragma once

#include "base/dbtl/dlist.h"
#include "base/dbtl/rcptr.h"
#include "model/anim/l3d_texanim.h"
#include "model/anim/l3d_texset.h"
#include "model/anim/l3d_timeline.h"
#include "model/data/l3d_objdata_event.h"
#include "model/data/l3d_objdata_texarea.h"
#include "model/data/l3d_placement.h"

#include <cstdint>
#include <vector>

class L3DCollGroupInstance;
class L3DObjectInstance;
class L3DTexture;
struct L3D_EFFECT_DATA;
struct L3D_PARTINST_MAT;

// Event kinds.
constexpr std::uint32_t L3D_EVENT_TEXSET = 0;
constexpr std::uint32_t L3D_EVENT_SE = 1;
constexpr std::uint32_t L3D_EVENT_EFFECT_SHARED = 2;
constexpr std::uint32_t L3D_EVENT_EFFECT_OWN = 3;
constexpr std::uint32_t L3D_EVENT_SETCOLL = 4;
constexpr std::uint32_t L3D_EVENT_GOFRAME = 5;
constexpr std::uint32_t L3D_EVENT_TEXANIM = 6;

// A model event resolved for one object instance: every name it uses is
// turned into a pointer when the timeline is built, so running it is a
// switch on the kind. Only the fields of its kind are set.
struct L3D_OBJINST_EVENT {
    std::int32_t frame = 0;
    const L3D_OBJDATA_EVENT* event = nullptr; // kept alive by the model data
    std::uint32_t kind = 0;

    // Texture set and texture animation: the material they change.
    L3D_PARTINST_MAT* material = nullptr;
    // Texture set.
    dbtl::rcptr<L3DTexture> texture;
    L3D_TEXSET_MAPPING mapping{};
    // Sound: sound `sound` of group `group`, or one of the alternatives.
    std::uint32_t group = 0;
    std::uint32_t sound = 0;
    std::uint32_t alternativeCount = 0;
    const std::uint32_t* alternatives = nullptr;
    // Sound source, or the placement an effect follows.
    const L3D_PLACEMENT* source = nullptr;
    // Effects.
    dbtl::rcptr<L3D_EFFECT_DATA> effectData;
    std::uint32_t root = 0;
    const L3D_PLACEMENT* trailA = nullptr;
    const L3D_PLACEMENT* trailB = nullptr;
    // Collision switch.
    L3DCollGroupInstance* collGroup = nullptr;
    std::uint32_t switchBits = 0;
    // Jump.
    std::int32_t target = 0;
    // Texture animation.
    L3D_TEXANIM_PARAMS texAnim{};
};

// An event timeline: `count` events sorted by frame, their jump plan, and
// where it stands.
struct L3D_OBJINST_EVENTSET {
    std::uint32_t count = 0;
    dbtl::rcptr<L3D_OBJINST_EVENT> events;
    std::vector<std::uint32_t> jumpPlan;
    L3D_TIMELINE_POSITION position;

    void Reset() { position = L3D_TIMELINE_POSITION{}; }
};

// Fills `timeline` from model events for `owner`: names resolved, events
// whose texture areas, part or material are missing dropped with a warning,
// the rest sorted by frame (equal frames keep their order). `areas` are the
// animation's texture areas, looked in before the model's; null for none.
// Fatal for an unknown kind, missing effect data or an unknown collision
// group.
void l3dCreateEvents(L3DObjectInstance& owner, L3D_OBJINST_EVENTSET& timeline,
                     dbtl::DList<L3D_OBJDATA_EVENT>& events, dbtl::DList<L3D_OBJDATA_TEXAREA>* areas);

// The first area named `name` (no case), or empty.
dbtl::rcptr<L3D_OBJDATA_TEXAREA> l3dFindTexArea(dbtl::DList<L3D_OBJDATA_TEXAREA>& areas, const char* name);
