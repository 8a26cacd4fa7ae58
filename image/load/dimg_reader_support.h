#pragma once

#include "base/dbtl/ddata.h"

#include <cstdint>

// What every image reader shares: it runs with the stream's throw flag
// cleared, so a failed transfer is a result and not an exception, and it never
// allocates an image that the stream is too short to describe.

// Clears the stream's throw flag for a scope and puts the old one back.
class DimgQuietStream {
public:
    explicit DimgQuietStream(dbtl::DData& stream) : stream_(stream), previous_(stream.SetThrow(false)) {}
    ~DimgQuietStream() { stream_.SetThrow(previous_); }
    DimgQuietStream(const DimgQuietStream&) = delete;
    DimgQuietStream& operator=(const DimgQuietStream&) = delete;

private:
    dbtl::DData& stream_;
    bool previous_;
};

// Pictures this small are accepted from any stream: the allocation is modest
// even when the data turns out to be a lie.
inline constexpr std::uint64_t kDimgAlwaysAcceptedBytes = std::uint64_t{16} << 20;

// True when an image of `imageBytes` may be allocated for a stream of
// `streamBytes` (negative: unknown) whose coded data expands to at most
// `expansionPerByte` units per byte while the picture needs `units` of them.
bool DimgImageFitsStream(std::uint64_t imageBytes, std::uint64_t units, std::uint64_t expansionPerByte,
                         std::int64_t streamBytes);

// Reads from the stream without ever letting an exception out (back ends may
// throw even with the throw flag cleared): bytes read, -1 on failure.
std::int64_t DimgReadQuiet(dbtl::DData& stream, std::int64_t n, void* buffer) noexcept;

// Prints the texts one after another to the library's debug log.
void DimgLog(const char* first, const char* second = nullptr, const char* third = nullptr);
