#pragma once

#include "base/dbtl/ddata_override.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// A back end over a byte string that records what it is asked and can be
// told to refuse.
class FakeOverride : public dbtl::DDataOverride {
public:
    std::int64_t Write(const void* data, std::int64_t size) override
    {
        // The write is logged before the failure check, so a refused write still shows in writes.
        writes.emplace_back(static_cast<const char*>(data), static_cast<std::size_t>(size));
        if (failWrites)
            return -1;
        const std::size_t at = static_cast<std::size_t>(position);
        // Writing past the end grows the string with zero bytes: 3 bytes at position 5 of a 2-byte
        // string leave zeros at 2..4 and a size of 8.
        if (bytes.size() < at + size)
            bytes.resize(at + size);
        std::memcpy(bytes.data() + at, data, size);
        position += size;
        return size;
    }
    std::int64_t Read(void* buffer, std::int64_t size) override
    {
        // At or past the end nothing is available, so the read returns 0.
        const std::int64_t available = std::max<std::int64_t>(0, static_cast<std::int64_t>(bytes.size()) - position);
        const std::int64_t n = std::min(size, available);
        std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        return n;
    }
    bool Seek(std::int64_t to, int origin) override
    {
        seeks.push_back(to);
        // Each target is logged even when refused, and a refused seek leaves the position
        // unchanged.
        if (refuseSeeksFrom >= 0 && to >= refuseSeeksFrom)
            return false;
        // Any origin other than kFromEnd is taken as an absolute position.
        position = origin == kFromEnd ? static_cast<std::int64_t>(bytes.size()) + to : to;
        return true;
    }
    std::int64_t Tell() override { return position; }
    std::int64_t GetSize() override { return static_cast<std::int64_t>(bytes.size()); }
    bool SetEnd() override
    {
        bytes.resize(position);
        return true;
    }
    bool Flush() override
    {
        ++flushes;
        return true;
    }

    std::string bytes;
    std::int64_t position = 0;
    std::vector<std::string> writes;
    std::vector<std::int64_t> seeks;
    int flushes = 0;
    bool failWrites = false;
    std::int64_t refuseSeeksFrom = -1;
};
