#pragma once

#include "base/dbtl/darray.h"
#include "base/dbtl/dpath.h"
#include "base/dbtl/rcptr.h"
#include "platform/d3d/d3d9.h"
#include "render/device/l3dtexture.h"
#include "render/renderer/l3d_resmanager.h"
#include "sound/lse_manager.h"

#include <bit>
#include <cstdint>
#include <vector>

// The effect definition file ("EFSD") and the effect files ("EFDT") as they
// are held in memory.

constexpr std::uint32_t L3D_EFFECT_PROP_MAGIC = 0x44534645; // "EFSD"
constexpr std::uint32_t L3D_EFFECT_PROP_VERSION = 0;
constexpr std::uint32_t L3D_EFFECT_DATA_MAGIC = 0x54444645; // "EFDT"
constexpr std::uint32_t L3D_EFFECT_DATA_VERSION = 5;

// Root flags.
constexpr std::uint32_t EFFECT_FOLLOW = 0x1;
constexpr std::uint32_t EFFECT_OWNED = 0x2;
constexpr std::uint32_t EFFECT_OPTIONAL = 0x4;
// Set at load when the root follows, is owned or has an owned part: only
// such roots go into their owner's key chain.
constexpr std::uint32_t EFFECT_KEYED = 0x10000;
// Part flags.
constexpr std::uint32_t PART_ATTACHED = 0x1;
constexpr std::uint32_t PART_OWNED = 0x2;

enum L3D_EFFECT_EVENT_TYPE : std::uint32_t {
    EFFECT_EVENT_END,
    EFFECT_EVENT_JUMP,
    EFFECT_EVENT_SPAWN,
    EFFECT_EVENT_IMAGE,
    EFFECT_EVENT_IMAGE_SEQUENCE,
    EFFECT_EVENT_IMAGE_RANDOM,
    EFFECT_EVENT_IMAGE_PICK,
    EFFECT_EVENT_IMAGE_STOP,
    EFFECT_EVENT_COLOR,
    EFFECT_EVENT_COLOR_ADD,
    EFFECT_EVENT_COLOR_RANDOM,
    EFFECT_EVENT_COLOR_PICK,
    EFFECT_EVENT_COLOR_STOP,
    EFFECT_EVENT_MOVE,
    EFFECT_EVENT_MOVE_ADD,
    EFFECT_EVENT_MOVE_RANDOM,
    EFFECT_EVENT_MOVE_PICK,
    EFFECT_EVENT_MOVE_STOP,
    EFFECT_EVENT_SCALE,
    EFFECT_EVENT_SCALE_ADD,
    EFFECT_EVENT_SCALE_RANDOM,
    EFFECT_EVENT_SCALE_PICK,
    EFFECT_EVENT_SCALE_STOP,
    EFFECT_EVENT_TURN,
    EFFECT_EVENT_SPIN,
    EFFECT_EVENT_TURN_RANDOM,
    EFFECT_EVENT_TURN_PICK,
    EFFECT_EVENT_SPIN_STOP,
    EFFECT_EVENT_SOUND,
    EFFECT_EVENT_COLOR_ADD_PICK,
    EFFECT_EVENT_MOVE_ADD_PICK,
    EFFECT_EVENT_SCALE_ADD_PICK,
    EFFECT_EVENT_SPIN_PICK,
    EFFECT_EVENT_SCALE2_RANDOM,
    EFFECT_EVENT_SCALE2_PICK,
    EFFECT_EVENT_SCALE2_ADD_PICK,
    EFFECT_EVENT_SCALE1_RANDOM,
    EFFECT_EVENT_SCALE1_PICK,
    EFFECT_EVENT_SCALE1_ADD_PICK,
    EFFECT_EVENT_TRAIL,
    EFFECT_EVENT_TYPE_COUNT
};

constexpr std::uint32_t L3D_EFFECT_EVENT_SLOTS = 9;

// JUMP targets besides part numbers: the part itself, at once, and the root
// part, at its next step.
constexpr std::int32_t L3D_EFFECT_JUMP_SELF = -1;
constexpr std::int32_t L3D_EFFECT_JUMP_ROOT = -2;

// The 4-byte parameters each event type stores after its frame and type.
extern const std::uint8_t l3dEffectEventParamCount[EFFECT_EVENT_TYPE_COUNT];

// One event of a part's script. The parameter slots hold what the type
// stores, floats by their bits; angles are radians, and TURN and SPIN hold
// their unit quaternion (x, y, z, w).
struct L3D_EFFECT_EVENT {
    std::int32_t frame;
    std::uint32_t type;
    std::uint32_t slots[L3D_EFFECT_EVENT_SLOTS];

    std::uint32_t U(std::uint32_t i) const { return slots[i]; }
    std::int32_t S(std::uint32_t i) const { return static_cast<std::int32_t>(slots[i]); }
    float F(std::uint32_t i) const { return std::bit_cast<float>(slots[i]); }
};

// A part definition that no event of its root jumps.
constexpr std::uint32_t L3D_EFFECT_NO_JUMP_MARK = 0xFFFFFFFF;

struct L3D_EFFECT_PARTDEF {
    std::uint32_t flags = 0;
    std::uint32_t eventCount = 0;
    dbtl::rcptr<L3D_EFFECT_EVENT> events; // by frame, ascending
    // Where the part's own jumps lead back (see l3d_jump_plan.h).
    std::vector<std::uint32_t> jumpPlan;
    // The number under which a playing root keeps the mark of the part's
    // kind (L3D_EFFECT_NO_JUMP_MARK when no event of the root jumps it).
    std::uint32_t jumpMark = L3D_EFFECT_NO_JUMP_MARK;
};

// The jump plan of a part's sorted events: a pass over a frame jumps at its
// first jump of the part itself, unless an end comes first.
std::vector<std::uint32_t> l3dPlanEffectPart(const L3D_EFFECT_PARTDEF& part);

struct L3D_EFFECT_ROOTDEF {
    std::uint32_t flags = 0;
    L3D_EFFECT_PARTDEF rootPart;
    std::uint32_t partCount = 0;
    dbtl::rcptr<L3D_EFFECT_PARTDEF> parts;
};

// One loaded effect file. Callers keep it by counted reference; once the
// manager unloads it (a new definition file or the manager's end) it is
// marked unloaded, holds no roots and no groups, and plays nothing.
struct L3D_EFFECT_DATA {
    const L3D_RENDERER_NNID* nnid = nullptr;
    std::int32_t pack = 0;
    char name[dbtl::kPathSize] = {};
    bool loaded = true;
    dbtl::DArray<LSeGroupHandle> seGroups;
    std::uint32_t rootCount = 0;
    dbtl::rcptr<L3D_EFFECT_ROOTDEF> roots;
};

// Blend kinds of images, 0 to 5.
constexpr std::uint32_t L3D_EFFECT_BLEND_COUNT = 6;

struct L3D_EFFECT_DRAWSTATE {
    std::uint32_t blend;
    IDirect3DTexture9* texture;
};

// The most textures a definition file may list; each is a texture file of
// its own, and real definitions use a handful.
constexpr std::uint32_t L3D_EFFECT_MAX_TEXTURES = 4096;

struct L3D_EFFECT_TEXTURE {
    dbtl::rcptr<L3DTexture> texture;
    L3D_EFFECT_DRAWSTATE states[L3D_EFFECT_BLEND_COUNT] = {};
};

// An image of the definition file, stored as one 56-byte record.
struct L3D_EFFECT_IMAGE {
    std::uint32_t texture;
    float texLeft;
    float texTop;
    float texRight;
    float texBottom;
    float pivotX;
    float pivotY;
    float unused[2];
    float color[4];
    std::uint32_t blend;
};
static_assert(sizeof(L3D_EFFECT_IMAGE) == 56, "the image record of the file");

struct L3D_EFFECT_MODELVERTEX {
    float position[3];
    float color[4];
    float u;
    float v;
};
static_assert(sizeof(L3D_EFFECT_MODELVERTEX) == 36, "the model vertex of the file");

// A small model of the definition file: a triangle list whose indices all
// lie below the vertex count.
struct L3D_EFFECT_MODEL {
    std::uint32_t vertexCount = 0;
    dbtl::rcptr<L3D_EFFECT_MODELVERTEX> vertices;
    std::uint32_t indexCount = 0;
    dbtl::rcptr<std::uint16_t> indices;
};

// Model numbers below 0 name the built-in shapes, down to this one (the
// trail).
constexpr std::int32_t L3D_EFFECT_MODEL_TRAIL = -5;
