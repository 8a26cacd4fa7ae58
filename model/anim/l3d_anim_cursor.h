#pragma once

#include "model/anim/l3d_anim_key.h"
#include "model/data/l3d_placement.h"

#include <cstdint>

// Where playback of one track stands: the current runtime key and the
// frames left in it.
struct L3D_ANIM_CURSOR {
    std::uint32_t keyIndex = 0;
    std::uint32_t remaining = 0;
};

// Back to the first key; the frames left are kept when the slot has no keys.
void l3dAnimRewindKeys(const L3D_ANIMINST_KEYS* slot, L3D_ANIM_CURSOR& cursor);

// Moves `frames` frames on (past the last key playback continues at the loop
// key) and returns the fraction of the current key to evaluate. The slot
// has at least one key.
float l3dAnimAdvanceKeys(const L3D_ANIMINST_KEYS& slot, L3D_ANIM_CURSOR& cursor, std::uint32_t frames);

// Moves a placement to world position p and rotation q. A restart forgets
// the history: no delta, previous values equal to the new ones.
void l3dPlacementFollow(L3D_PLACEMENT& placement, bool restart, const LVec3& p, const LQuat& q);
