#pragma once

#include "image/dbtl/dimage.h"

namespace dbtl {

// An image over pixel memory it may not own: a block shared with another
// image, or raw memory (a locked texture level, a captured surface) that
// releasing the holder leaves alone.
class DImageHolder : public DImage {
public:
    using DImage::Create;

    // Holds `block` (one more holder of a shared block) in place of the
    // current one. The caller vouches that the memory covers height rows of
    // `pitch` bytes (0: the row size rounded up to a multiple of 4).
    bool Attach(const DImageBlock& block, std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
                std::uint32_t kind);
    // Wraps raw memory that the holder never frees.
    bool Create(std::uint8_t* pixels, std::uint32_t pitch, std::uint32_t kind, std::uint32_t width,
                std::uint32_t height);
};

} // namespace dbtl
