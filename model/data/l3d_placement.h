#pragma once

#include "render/math/l3dmath.h"

// Where something of the 3D scene is: object instances, part and bone motions
// embed one; sounds and effects take one as their source (sounds read the
// position and its delta, effects follow the position and the rotation).
// All floats, in this order.
struct L3D_PLACEMENT {
    LVec3 position;
    LVec3 previousPosition;
    LVec3 delta; // position change per frame
    LQuat rotation;
    LQuat previousRotation;
    LVec3 scale;
    LVec3 previousScale;
};

static_assert(sizeof(L3D_PLACEMENT) == 23 * sizeof(float), "a placement is 23 floats without padding");
