#pragma once

#include <cstdint>

// Scripts hold sprite objects as checked handles, never as addresses: a
// handle names a slot of one table together with the object's kind and the
// slot's generation, so a handle whose object is gone, or that names an
// object of another kind, finds nothing. 0 is never a handle. Main thread
// only.

enum class SpriteKind : uint32_t { Image = 1, Font = 2, Renderer = 3, Rect = 4 };

using SpriteHandle = uint64_t;

// A new handle for a live object; running out of slots is the fatal
// "Error: Out of memory.".
SpriteHandle spriteHandleAdd(SpriteKind kind, void* object);
// The handle stops finding its object; its slot is reused with a new
// generation. An unknown handle is ignored.
void spriteHandleRemove(SpriteHandle handle);
// The object of a live handle of that kind, else null.
void* spriteHandleFind(SpriteKind kind, SpriteHandle handle);
