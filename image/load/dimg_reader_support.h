#pragma once

#include "base/dbtl/ddata.h"

#include <cstdint>

// What every image reader shares: it runs with the stream's throw flag
// cleared, so a failed transfer is a result and not an exception, it never
// decodes a picture beyond the pixel cap, and it ends its decode early when
// the run is ending.

// What a reader made of a stream. A refusal is the file's: not the reader's
// format, damaged, or beyond a bound. A stop is the run's: the run is ending
// (kovRunEnding, asked between rows, row groups and scans), so the decode
// ended before the picture was whole; the file may well be good. Either way
// the image is left empty.
enum class DimgRead { Done, Refused, Stopped };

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

// The most pixels a reader decodes: 2048 x 2048, twice the side the device
// must reach and more than any picture a game ships (a full-screen
// background at 1280 x 1024 has a third of it). A compressed picture's size
// comes without the bytes that back it (2 KB of deflated 1-bit zeros claim
// 4096 x 4096, which the texture path turned into hundreds of megabytes), so
// a picture beyond the cap is refused from its header, before anything is
// allocated or decoded; one within it costs at most 16 MiB decoded, whatever
// its data turns out to be.
inline constexpr std::uint64_t kDimgMaxPixels = std::uint64_t{2048} * 2048;

// True when a picture of this size is within kDimgMaxPixels; otherwise logs
// "[DimgLoad] <width> x <height> pixels: more than a picture may have
// (4194304)" and gives false.
bool DimgPictureWithinCap(std::uint32_t width, std::uint32_t height);

// Reads from the stream without ever letting an exception out (back ends may
// throw even with the throw flag cleared): bytes read, -1 on failure.
std::int64_t DimgReadQuiet(dbtl::DData& stream, std::int64_t n, void* buffer) noexcept;

// Prints the texts one after another to the library's debug log.
void DimgLog(const char* first, const char* second = nullptr, const char* third = nullptr);
