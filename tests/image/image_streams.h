#pragma once

#include "base/dbtl/ddata.h"
#include "tests/base/fake_override.h"

#include <cstring>
#include <string>

// Streams over bytes held by the test: a readable memory block, and a
// growable back end for writers.

inline bool OpenBytes(dbtl::DData& stream, const std::string& bytes, const char* name = "picture")
{
    dbtl::rcptr<unsigned char> block;
    block.Alloc(bytes.size() + 1);
    std::memcpy(block.Get(), bytes.data(), bytes.size());
    return stream.OpenMemory(name, block, static_cast<std::int64_t>(bytes.size()), dbtl::DData::kRead);
}

inline dbtl::rcptr<FakeOverride> OpenGrowable(dbtl::DData& stream, const char* name = "written")
{
    dbtl::rcptr<FakeOverride> backend;
    backend.Create();
    stream.OpenOverride(name, backend);
    return backend;
}
