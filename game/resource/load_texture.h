#pragma once

#include "base/dbtl/rcptr.h"

class L3DTexture;
class System;

// A texture by a script-relative name: `name` resolved against `directory`
// (128 units), then loadTextureByPath.
void loadTexture(const char16_t* name, dbtl::rcptr<L3DTexture>& out, System& system, const char16_t* directory,
                 bool mip);
// The texture of a game-pack path (converted to code page 932, 128 bytes)
// from the system's renderer: shared when already loaded, else loaded from
// the first of the path with "dgt", "dgi", "png", "jpg", "jpeg" or "bmp".
void loadTextureByPath(System& system, const char16_t* path, dbtl::rcptr<L3DTexture>& out, bool mip);
