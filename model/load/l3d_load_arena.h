#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/rcptr.h"
#include "model/data/l3d_animdata.h"
#include "model/data/l3d_partdata.h"
#include "render/math/l3dmath.h"
#include "render/renderer/l3d_renderer_vertex.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

// The blocks that one model load reads the plain arrays of its stream into,
// by element type: each array is a counted view of a block of its type, so
// that a load makes a few allocations per element type instead of one per
// array, and a block goes with the last array of it. A type's first block
// holds 16 KiB, a later one as much as all earlier ones together (or the
// array that opens it, if larger), so that a file of many small arrays and
// one of a few large ones both take few blocks, and a load reserves about
// twice what its arrays take at most. No block is larger than what the
// stream has left, whatever counts the file claims, and the pages of a
// block that no array reaches are never written. The arena made last on a
// thread is the one the array reader uses until it goes.
class L3DLoadArena {
public:
    explicit L3DLoadArena(dbtl::DData& stream);
    ~L3DLoadArena();
    L3DLoadArena(const L3DLoadArena&) = delete;
    L3DLoadArena& operator=(const L3DLoadArena&) = delete;

    // The arena of the load running on this thread, or null.
    static L3DLoadArena* Current();

    // Makes `array` a view of `count` elements whose bytes are next in
    // `stream` (a count checked against the bytes left); false, with `array`
    // untouched, for another stream than the arena's or elements that do not
    // fit the block after all.
    template <class T>
    bool Take(dbtl::DData& stream, std::uint32_t count, dbtl::rcptr<T>& array)
    {
        if constexpr (!_HasBlock<T>(static_cast<Blocks*>(nullptr))) {
            return false;
        } else {
            static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>,
                          "a block is made without touching its elements");
            if (&stream != &stream_)
                return false;
            Block<T>& block = std::get<Block<T>>(blocks_);
            if (count == 0) {
                array.Reset();
                return true;
            }
            if (count > block.capacity - block.used) {
                const std::size_t room = _BytesLeft() / sizeof(T);
                const std::size_t capacity =
                    std::min(room, std::max({std::size_t{count}, kFirstBlockBytes / sizeof(T), block.reserved}));
                if (capacity < count)
                    return false;
                block.elements.Alloc(capacity);
                block.used = 0;
                block.capacity = capacity;
                block.reserved += capacity;
            }
            array = block.elements.CopyOffset(static_cast<std::ptrdiff_t>(block.used * sizeof(T)));
            block.used += count;
            return true;
        }
    }

private:
    template <class T>
    struct Block {
        dbtl::rcptr<T> elements;
        std::size_t used = 0;
        std::size_t capacity = 0;
        std::size_t reserved = 0; // all blocks of the type so far
    };

    static constexpr std::size_t kFirstBlockBytes = 16384;

    // The element types of the arrays a model file stores; arrays of other
    // types (other files' readers share the array reader) are allocated on
    // their own.
    using Blocks = std::tuple<Block<std::uint8_t>, Block<std::uint32_t>, Block<LVec3>, Block<L3D_PARTDATA_TEXCOORD>,
                              Block<L3D_PARTDATA_VERTEXREF>, Block<L3D_PARTDATA_MAPENTRY>,
                              Block<L3D_RENDERER_VERTEX>, Block<L3D_ANIMDATA_KEY>>;

    template <class T, class... Kinds>
    static constexpr bool _HasBlock(std::tuple<Kinds...>*)
    {
        return (std::is_same_v<Block<T>, Kinds> || ...);
    }

    std::size_t _BytesLeft();

    dbtl::DData& stream_;
    L3DLoadArena* previous_;
    Blocks blocks_;
};
