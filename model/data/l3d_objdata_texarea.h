#pragma once

#include "render/renderer/l3d_nameref.h"

// A named rectangle of a material group's texture, in texture coordinates.
// A texture-set event maps the coordinates of area A onto area B. Plain data.
struct L3D_OBJDATA_TEXAREA {
    L3D_NAMEREF name;
    L3D_NAMEREF part;
    L3D_NAMEREF material;
    L3D_NAMEREF texture;
    float originU = 0;
    float originV = 0;
    float width = 0;
    float height = 0;
};
