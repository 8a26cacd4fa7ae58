#include "model/load/l3d_load_arena.h"

namespace {

thread_local L3DLoadArena* currentArena = nullptr;

} // namespace

L3DLoadArena::L3DLoadArena(dbtl::DData& stream) : stream_(stream), previous_(currentArena)
{
    currentArena = this;
}

L3DLoadArena::~L3DLoadArena()
{
    currentArena = previous_;
}

L3DLoadArena* L3DLoadArena::Current()
{
    return currentArena;
}

// A stream that cannot tell leaves no room, and its arrays are allocated
// each on their own.
std::size_t L3DLoadArena::_BytesLeft()
{
    std::int64_t position = -1;
    const std::int64_t size = stream_.GetSizeAndPosition(position);
    if (position < 0 || size <= position)
        return 0;
    return static_cast<std::size_t>(size - position);
}
