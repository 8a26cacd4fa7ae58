#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dstring.h"
#include "base/dbtl/rcptr.h"
#include "base/pack/lfm_codec.h"
#include "model/load/l3d_load_arena.h"
#include "model/load/l3d_load_pool.h"
#include "render/math/l3dmath.h"
#include "render/renderer/l3d_copy_name.h"
#include "render/renderer/l3d_nameref.h"

#include <bit>
#include <cstdint>

// Field readers of model files over the pack codec, with the checks that
// keep a damaged file from being followed: counts against the bytes left,
// references against their pool, name fields against their buffer.

static_assert(std::endian::native == std::endian::little, "arrays are read as the file stores them");

// The most deeply a bone list or a legacy tree may nest.
constexpr std::uint32_t L3D_MAX_NESTING = 256;

// Fatal "cannot read" with the stream's name: the file is cut short or
// damaged.
[[noreturn]] void l3dLoadDamaged(dbtl::DData& stream);

// Reads a count of records of at least `minimumBytes` bytes each; fatal when
// that many cannot fit in what is left of the stream.
std::uint32_t l3dLoadCount(dbtl::DData& stream, std::uint32_t minimumBytes);

// Fatal unless `bytes` more bytes are left in the stream.
void l3dLoadRequire(dbtl::DData& stream, std::uint64_t bytes);

// A text field whose bytes become a string pool.
L3DLoadPool l3dLoadPool(dbtl::DData& stream, dbtl::DString& pool);

// A stored reference into `pool`; one reaching past the pool's stored bytes
// is fatal.
L3D_NAMEREF l3dLoadRef(dbtl::DData& stream, const L3DLoadPool& pool);

// A name field into a buffer of L3D_NAME_SIZE bytes; more than 262 bytes is
// fatal.
void l3dLoadName(dbtl::DData& stream, char* name);

LVec3 l3dLoadVec3(dbtl::DData& stream);
LQuat l3dLoadQuat(dbtl::DData& stream);

// Reads and drops `bytes` bytes through the codec.
void l3dLoadSkip(dbtl::DData& stream, std::uint64_t bytes);

// Reads a count and that many plain records into a new array: a view of the
// current load arena's block when the arena reads this stream, an array of
// its own otherwise.
template <class T>
std::uint32_t l3dLoadArray(dbtl::DData& stream, dbtl::rcptr<T>& array)
{
    const std::uint32_t count = l3dLoadCount(stream, sizeof(T));
    L3DLoadArena* arena = L3DLoadArena::Current();
    if (!arena || !arena->Take(stream, count, array))
        array.Alloc(count);
    if (count != 0)
        lfmReadData(array.Get(), static_cast<std::int64_t>(count) * sizeof(T), stream);
    return count;
}
