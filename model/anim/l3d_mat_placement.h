#pragma once

#include "model/data/l3d_placement.h"
#include "render/math/l3dmath.h"

// The world matrix of a placement: scaled, then rotated, then moved to its
// position. The previous values and the delta play no part.
void l3dMatFromPlacement(LMat& out, const L3D_PLACEMENT& placement);
