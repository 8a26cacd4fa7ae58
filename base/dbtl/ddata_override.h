#pragma once

#include "base/dbtl/dobject.h"

#include <cstdint>

namespace dbtl {

// Back end of a stream that is neither a disk file nor a memory block: the
// framework's virtual files and its log implement it.
class DDataOverride : public DObject {
public:
    // Origins of Seek.
    static constexpr int kFromStart = 1;
    static constexpr int kFromEnd = 4;

    // Bytes written or read, negative on failure.
    virtual std::int64_t Write(const void* data, std::int64_t size) = 0;
    virtual std::int64_t Read(void* buffer, std::int64_t size) = 0;
    virtual bool Seek(std::int64_t position, int origin) = 0;
    virtual std::int64_t Tell() = 0;
    // Total size, negative on failure.
    virtual std::int64_t GetSize() = 0;
    // Ends the data at the current position.
    virtual bool SetEnd() = 0;
    virtual bool Flush() = 0;
};

} // namespace dbtl
