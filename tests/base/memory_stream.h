#pragma once

#include "base/dbtl/ddata.h"

#include <cstring>
#include <string>

// Opens a readable memory stream over a copy of the bytes.
inline bool OpenMemoryStream(dbtl::DData& stream, const std::string& bytes, const char* name = "memory")
{
    dbtl::rcptr<unsigned char> block;
    block.Alloc(bytes.size() + 1);
    std::memcpy(block.Get(), bytes.data(), bytes.size());
    return stream.OpenMemory(name, block, static_cast<std::int64_t>(bytes.size()), dbtl::DData::kRead);
}
