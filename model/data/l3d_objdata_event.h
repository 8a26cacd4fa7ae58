#pragma once

#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"
#include "model/data/l3d_texanim_params.h"
#include "render/math/l3dmath.h"
#include "render/renderer/l3d_nameref.h"

#include <cstdint>

// Animation events: what happens when a model's timeline reaches a frame.
// One class per kind; names point into the string pool of the model or the
// animation that holds the event.
class L3D_OBJDATA_EVENT : public dbtl::DObject {
public:
    std::uint32_t frame = 0;
    std::uint32_t kind = 0;
};

// Kind 0: the texture of area A's material group becomes area B's.
class L3D_OBJDATA_EVENT_TEXSET : public L3D_OBJDATA_EVENT {
public:
    static constexpr std::uint32_t kKind = 0;
    L3D_NAMEREF areaA;
    L3D_NAMEREF areaB;
};

// Kind 1: plays a sound effect at a part or bone; with alternatives, one of
// them is picked at random.
class L3D_OBJDATA_EVENT_SE : public L3D_OBJDATA_EVENT {
public:
    static constexpr std::uint32_t kKind = 1;
    std::uint32_t group = 0; // index into the instance's sound-effect groups
    std::uint32_t sound = 0;
    std::uint32_t alternativeCount = 0;
    dbtl::rcptr<std::uint32_t> alternatives;
    L3D_NAMEREF part;
    L3D_NAMEREF bone;
};

// Kinds 2 and 3: starts an effect, from the renderer's shared effect data
// (2) or from the model's own (3).
class L3D_OBJDATA_EVENT_EFFECT : public L3D_OBJDATA_EVENT {
public:
    static constexpr std::uint32_t kLifeUnlimited = 0xFFFFFFFF;
    std::uint32_t effect = 0;
    std::uint32_t life = kLifeUnlimited; // frames
    L3D_NAMEREF followPart;
    L3D_NAMEREF followBone;
    LVec3 position{};
    LQuat rotation{};
    LVec3 scale{};
    L3D_NAMEREF extra; // kept with the event; nothing reads it
    L3D_NAMEREF trailAPart;
    L3D_NAMEREF trailABone;
    L3D_NAMEREF trailBPart;
    L3D_NAMEREF trailBBone;
};

// Kind 4: switches a collision group: bit 0 enables it, else bit 1 disables
// it.
class L3D_OBJDATA_EVENT_SETCOLL : public L3D_OBJDATA_EVENT {
public:
    static constexpr std::uint32_t kKind = 4;
    L3D_NAMEREF group;
    std::uint32_t switchBits = 0;
};

// Kind 5: the timeline jumps to a frame.
class L3D_OBJDATA_EVENT_GOFRAME : public L3D_OBJDATA_EVENT {
public:
    static constexpr std::uint32_t kKind = 5;
    std::uint32_t target = 0;
};

// Kind 6: from then on waves and scrolls the texture coordinates of a
// material group every frame.
class L3D_OBJDATA_EVENT_TEXANIM : public L3D_OBJDATA_EVENT {
public:
    static constexpr std::uint32_t kKind = 6;
    L3D_NAMEREF part;
    L3D_NAMEREF material;
    L3D_TEXANIM_PARAMS params;
};
