/*
 * Composes a placement's world matrix from its scale, its rotation quaternion and its position.
 */
#include "model/anim/l3d_mat_placement.h"

void l3dMatFromPlacement(LMat& out, const L3D_PLACEMENT& placement)
{
    const LVec3& s = placement.scale;
    const LVec3& p = placement.position;
    const LMat scale{{{s.x, 0, 0, 0}, {0, s.y, 0, 0}, {0, 0, s.z, 0}, {0, 0, 0, 1}}};
    // The translation sits in the bottom row, as these matrices act on row vectors.
    const LMat move{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {p.x, p.y, p.z, 1}}};
    LMat rotation;
    l3dMatRotationQuat(rotation, placement.rotation);
    l3dMatMultiply(scale, rotation, out);
    l3dMatMultiply(out, move, out);
}
