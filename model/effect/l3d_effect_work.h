#pragma once

#include "model/data/l3d_placement.h"
#include "model/effect/l3d_effect_data.h"
#include "render/math/l3dmath.h"

#include <cstdint>

// The pooled records of playing effects. Nothing here is cleared when it
// goes back to its pool: taking a record sets every field that is read.

struct L3D_EFFECT_WORKROOT;
struct L3D_EFFECT_TRACKER;

// The image channel's modes (drawMode).
constexpr std::uint32_t L3D_EFFECT_DRAW_NONE = 0;
constexpr std::uint32_t L3D_EFFECT_DRAW_FIXED = 1;
constexpr std::uint32_t L3D_EFFECT_DRAW_SEQUENCE = 2;
constexpr std::uint32_t L3D_EFFECT_DRAW_RANDOM = 3;

// The scale channel's modes beyond off (0), adding (1) and random (2): one
// random value for x and y with its own z, one for all three.
constexpr std::uint32_t L3D_EFFECT_SCALE_RANDOM2 = 3;
constexpr std::uint32_t L3D_EFFECT_SCALE_RANDOM1 = 4;

// The fields every step reads lie in the record's first cache lines, and
// the record starts a line, so that a step touches few lines: first what
// the draw reads as well (the image, the model, the colour, the world
// matrix), then the channels, then the placement. What only events, random
// channels and the chains' upkeep read comes after. A part's translation,
// scale and rotation matrices are not kept: they are made from its
// translation, scale and rotation when needed, which costs less than the
// lines that would hold them; an attached part reads its parent's matrix and
// turn from the root part.
struct alignas(64) L3D_EFFECT_WORKPART {
    L3D_EFFECT_WORKROOT* root; // null while free
    L3D_EFFECT_WORKPART* next;
    L3D_EFFECT_WORKPART* drawNext;
    std::int32_t image; // -1 none
    std::int32_t model;
    float drawColor[4];
    LMat worldMatrix;

    const L3D_EFFECT_PARTDEF* def;
    std::int32_t jumpFrame; // -1 none
    std::int32_t frame;     // -1 before the first step
    std::uint32_t eventIndex;
    std::uint32_t drawMode;
    std::int32_t imageTimer;
    std::int32_t imageInterval;
    std::int32_t imageLast;
    std::uint32_t colorMode;
    std::uint32_t translationMode;
    std::uint32_t scaleMode;
    std::uint32_t rotationMode;
    L3D_EFFECT_TRACKER* tracker;
    float color[4];
    float colorA[4];
    LVec3 translation;
    LVec3 translationA;
    LVec3 scale;
    LVec3 scaleA;
    LQuat rotation;
    LQuat spin;
    // The part's origin in the world; the source of the sounds it starts.
    // Its rotation is the part's turn in the world.
    L3D_PLACEMENT worldPlacement;

    L3D_EFFECT_WORKPART* prev;
    L3D_EFFECT_WORKPART* drawPrev;
    // On the root's jump clock: when the part set its own jumpFrame, and
    // when it last took a jump or was made (a mark of its definition from
    // after that is due).
    std::uint64_t jumpStamp;
    std::uint64_t jumpSeen;
    // The parent's matrix and turn of a part that is not attached.
    LMat parentMatrix;
    LQuat parentRotation;
    std::int32_t priority;
    std::int32_t basePriority;
    // In the root's waiting chain rather than its draw order (drawPrev and
    // drawNext link the one it is in).
    bool drawWaiting;
    std::int32_t imageFirst;
    float colorB[4];
    std::int32_t colorInterval;
    std::int32_t colorTimer;
    LVec3 translationB;
    std::int32_t translationInterval;
    std::int32_t translationTimer;
    LVec3 scaleB;
    std::int32_t scaleInterval;
    std::int32_t scaleTimer;
    LVec3 axisA;
    LVec3 axisB;
    float angleA;
    float angleB;
    std::int32_t rotationInterval;
    std::int32_t rotationTimer;
};

// Hold flags of a root: bit 0 makes Task skip the root while its hold
// counter runs.
constexpr std::uint32_t L3D_EFFECT_HOLD_SKIP = 0x1;
// What the battle's quiescence sets on every playing root.
constexpr std::uint32_t L3D_EFFECT_HOLD_ALL = 0x3;

struct L3D_EFFECT_WORKROOT {
    L3D_EFFECT_DATA* data;
    // The owner's placement, kept only for a root with EFFECT_FOLLOW.
    const L3D_PLACEMENT* follow;
    LVec3 followPosition;
    LQuat followRotation;
    // Live trail ends; only their positions are read.
    const L3D_PLACEMENT* trailA;
    const L3D_PLACEMENT* trailB;
    LMat placement;   // scale x rotation x translation of the start
    LMat scaleMatrix; // the start scale alone
    LQuat rotation;
    std::uint32_t delay;
    std::uint32_t life; // 0xFFFFFFFF: unlimited
    const L3D_EFFECT_ROOTDEF* def;
    L3D_EFFECT_WORKPART rootPart;
    L3D_EFFECT_WORKPART* partHead; // children, newest first
    L3D_EFFECT_WORKPART* drawHead; // ascending priority
    // Parts placed since the root's step began, newest first.
    L3D_EFFECT_WORKPART* drawWaiting;
    L3D_EFFECT_WORKROOT* prev;
    L3D_EFFECT_WORKROOT* next;
    std::int32_t keyIndex; // -1 outside the key list
    L3D_EFFECT_WORKROOT* keyPrev;
    L3D_EFFECT_WORKROOT* keyNext;
    std::uint32_t holdFlags;
    std::uint32_t holdCounter;
    // The clock that orders the root's jumps. It stays with the record in
    // its pool and only grows, so that what an earlier effect did is older
    // than every part of the next. jumpNewest, the stamp of the root's latest
    // jump of a kind, spares a part the search for its kind's mark (see
    // L3DEffectJumpMarks) when no such jump came since it last looked.
    std::uint64_t jumpClock = 0;
    std::uint64_t jumpNewest = 0;
};

constexpr std::uint32_t L3D_EFFECT_LIFE_UNLIMITED = 0xFFFFFFFF;

struct L3D_EFFECT_SAMPLE {
    std::int32_t life; // frames left
    LVec3 a;
    LVec3 b;
};

constexpr std::uint32_t L3D_EFFECT_SAMPLE_COUNT = 64;

// The trail sampler of a part; samples[0] is the oldest.
struct L3D_EFFECT_TRACKER {
    std::int32_t timer;
    std::int32_t life;
    float invLife;
    std::int32_t interval;
    std::uint32_t count;
    L3D_EFFECT_SAMPLE samples[L3D_EFFECT_SAMPLE_COUNT];
};

// One owner key and the first of its roots (the rest follow keyNext).
struct L3D_EFFECT_KEY {
    const void* owner;
    L3D_EFFECT_WORKROOT* first;
};
