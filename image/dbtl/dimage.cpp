/*
 * Holds the pixel block of a top-down image. Create checks the size limits, then either re-types
 * an image that already has this height and pitch or allocates a fresh 16-byte-aligned block.
 * Adopt is the one place that sets the block and the geometry together. The row steps here move
 * forward through memory, so LockTop and LockBuffer give the same address.
 */
#include "image/dbtl/dimage.h"


#include <new>

namespace dbtl {

namespace {

constexpr std::uint64_t kBlockAlignment = 16;

// Rounds up to a multiple of 4: 15 bytes become 16, and 16 stays 16.
std::uint64_t RoundedRowBytes(std::uint64_t rowBytes) { return (rowBytes + 3) / 4 * 4; }

} // namespace

DImage::~DImage() { Release(); }

bool DImage::Create(std::uint32_t width, std::uint32_t height, std::uint32_t pitch, std::uint32_t kind)
{
    if (width == 0 || height == 0 || !DimgIsValidKind(kind) || width > kMaxSide || height > kMaxSide) {
        return false;
    }
    // Taken in 64 bits, so width x pixel bytes and pitch x height cannot wrap before the limit
    // test below.
    const std::uint64_t rowBytes = std::uint64_t{DimgBytesPerPixel(kind)} * width;
    const std::uint64_t rowPitch = pitch != 0 ? pitch : RoundedRowBytes(rowBytes);
    if (rowBytes > rowPitch || rowPitch * height + kBlockAlignment > kMaxBlockBytes) {
        return false;
    }
    // Reachable only with a block already held, since height_ is 0 on an empty image; the memory
    // stays and only the width and the kind change.
    if (height == height_ && rowPitch == pitch_) {
        width_ = width;
        bitsPerPixel_ = DimgBitsPerPixel(kind);
        bytesPerPixel_ = DimgBytesPerPixel(kind);
        kind_ = kind;
        return true;
    }
    if (block_.pixels != nullptr) {
        return false;
    }
    const std::size_t allocation = static_cast<std::size_t>(rowPitch * height + kBlockAlignment);
    DImageBlock block;
    block.owner.reset(new std::uint8_t[allocation]);
    const auto start = reinterpret_cast<std::uintptr_t>(block.owner.get());
    // Moves 1 to 16 bytes forward, never 0. A start 4 bytes past a boundary gains 12, an aligned
    // start gains the full 16, and the extra 16 bytes allocated cover both cases.
    block.pixels = block.owner.get() + (kBlockAlignment - start % kBlockAlignment);
    Adopt(std::move(block), width, height, static_cast<std::uint32_t>(rowPitch), kind);
    return true;
}

bool DImage::Create(std::uint32_t width, std::uint32_t height, std::uint32_t kind)
{
    return Create(width, height, 0, kind);
}

bool DImage::Release()
{
    if (block_.pixels == nullptr) {
        return false;
    }
    // Dropping the block gives up this image's share of the owner; raw memory with no owner is
    // only forgotten.
    block_ = DImageBlock{};
    width_ = 0;
    height_ = 0;
    pitch_ = 0;
    bitsPerPixel_ = 0;
    bytesPerPixel_ = 0;
    return true;
}

void DImage::Adopt(DImageBlock block, std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
                   std::uint32_t kind)
{
    block_ = std::move(block);
    width_ = width;
    height_ = height;
    bitsPerPixel_ = DimgBitsPerPixel(kind);
    bytesPerPixel_ = DimgBytesPerPixel(kind);
    pitch_ = pitch != 0 ? pitch : static_cast<std::uint32_t>(RoundedRowBytes(std::uint64_t{bytesPerPixel_} * width));
    kind_ = kind;
}

std::uint8_t* DImage::OffsetPixel(std::uint8_t* row, std::int32_t x, std::int32_t y) const
{
    return DimgAdvance(row, std::int64_t{x} * bytesPerPixel_ + std::int64_t{y} * SignedPitch());
}

std::uint8_t* DImage::GetPixelPtr(std::int32_t x, std::int32_t y)
{
    return OffsetPixel(block_.pixels, x, y);
}

std::uint8_t* DImage::OffsetRows(std::uint8_t* row, std::int32_t rows) const
{
    return DimgAdvance(row, std::int64_t{rows} * SignedPitch());
}

std::uint8_t* DImage::NextRow(std::uint8_t* row) const { return DimgAdvance(row, SignedPitch()); }

std::uint8_t* DImage::LockTop() { return block_.pixels; }

std::uint8_t* DImage::LockBuffer() { return block_.pixels; }

} // namespace dbtl
