#pragma once

#include "battle/units/ab_shapes.h"

class L3DObjectData;

namespace ab {

// The body cylinder's size from the model's collision groups of type 0, in
// model space (not animated): radius = the largest sphere radius, top = the
// largest centre y + radius, bottom = the smallest centre y - radius. False,
// and the cylinder untouched, without a model or without such a sphere; the
// centre is never touched.
bool buildBodyCylinder(L3DObjectData* model, BodyCylinder& cylinder);

} // namespace ab
