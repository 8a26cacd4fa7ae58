#pragma once

#include "base/dbtl/ddata.h"
#include "base/lerr/lerr.h"
#include "base/lerr/lexcept_game.h"
#include "model/data/l3d_objectdata.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// What the model fuzz targets share: errors that neither show a box nor
// stop the run, and a model loaded from the fuzz bytes.
namespace model_fuzz {

inline void Quiet(const char*, const char*) {}

inline void Silence()
{
    lErrSetMessageBoxHook(&Quiet);
    lErrSetMode(0);
    lLogSetThreshold(0);
}

// Reads the bytes as a model file; the reader's refusal comes out as its
// LExceptGame.
inline dbtl::rcptr<L3DObjectData> LoadModel(const void* bytes, std::size_t size)
{
    dbtl::rcptr<unsigned char> block;
    block.Alloc(size + 1);
    std::memcpy(block.Get(), bytes, size);
    dbtl::DData stream;
    stream.OpenMemory("fuzz.dgo", block, static_cast<std::int64_t>(size), dbtl::DData::kRead);
    dbtl::rcptr<L3DObjectData> data;
    data.Create();
    data->Load(stream);
    return data;
}

// The model, or null when the reader refuses the bytes.
inline dbtl::rcptr<L3DObjectData> LoadModelOrNull(const void* bytes, std::size_t size)
{
    try {
        return LoadModel(bytes, size);
    } catch (const LExceptGame&) {
        return {};
    }
}

} // namespace model_fuzz
