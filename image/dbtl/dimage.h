#pragma once

#include "base/dbtl/dobject.h"
#include "image/dimg_address.h"
#include "image/dimg_kind.h"

#include <cstdint>
#include <memory>

namespace dbtl {

// Pixel memory of an image: the owner keeps an allocation alive and is shared
// by every image that holds the block; it is empty when the memory belongs to
// someone else (a locked texture level, a captured surface). `pixels` is the
// first byte of the block, the lowest address of its rows.
struct DImageBlock {
    std::shared_ptr<std::uint8_t[]> owner;
    std::uint8_t* pixels = nullptr;
};

// A rectangle of pixels of one kind (DimgKind). Rows are addressed only
// through the virtual row operations, so a transfer written against this class
// serves top-down and bottom-up images alike. The row operations are plain
// address arithmetic (DimgAdvance) with no bounds test.
class DImage : public DObject {
public:
    // Limits that keep every size and offset of an image far inside 32 bits.
    static constexpr std::uint32_t kMaxSide = 65535;
    static constexpr std::uint64_t kMaxBlockBytes = std::uint64_t{1} << 31;
    // The kind of an image that was never created or attached: no transfer accepts it.
    static constexpr std::uint32_t kNoKind = 0xFFFFFFFFu;

    DImage() = default;
    DImage(const DImage&) = delete;
    DImage& operator=(const DImage&) = delete;
    ~DImage() override;

    // Gives the image a block of height rows of `pitch` bytes (0: the row size
    // rounded up to a multiple of 4), its first row on a 16-byte boundary. An
    // image that already has this height and pitch is only re-typed in place;
    // one with a block of another shape is refused. False changes nothing.
    virtual bool Create(std::uint32_t width, std::uint32_t height, std::uint32_t pitch, std::uint32_t kind);
    virtual bool Create(std::uint32_t width, std::uint32_t height, std::uint32_t kind);
    // Drops the block and the geometry; the kind stays. False when empty.
    virtual bool Release();

    virtual std::uint32_t GetWidth() const { return width_; }
    virtual std::uint32_t GetHeight() const { return height_; }
    virtual std::uint32_t GetPitch() const { return pitch_; }
    virtual std::uint32_t GetBitCount() const { return bitsPerPixel_; }
    virtual std::uint32_t GetPixelBytes() const { return bytesPerPixel_; }
    virtual std::uint32_t GetFormat() const { return kind_; }

    virtual std::uint8_t* OffsetPixel(std::uint8_t* row, std::int32_t x, std::int32_t y) const;
    const std::uint8_t* OffsetPixel(const std::uint8_t* row, std::int32_t x, std::int32_t y) const
    {
        return OffsetPixel(const_cast<std::uint8_t*>(row), x, y);
    }
    virtual std::uint8_t* GetPixelPtr(std::int32_t x, std::int32_t y);
    const std::uint8_t* GetPixelPtr(std::int32_t x, std::int32_t y) const
    {
        return const_cast<DImage*>(this)->GetPixelPtr(x, y);
    }
    virtual std::uint8_t* OffsetRows(std::uint8_t* row, std::int32_t rows) const;
    const std::uint8_t* OffsetRows(const std::uint8_t* row, std::int32_t rows) const
    {
        return OffsetRows(const_cast<std::uint8_t*>(row), rows);
    }
    virtual std::uint8_t* NextRow(std::uint8_t* row) const;
    const std::uint8_t* NextRow(const std::uint8_t* row) const { return NextRow(const_cast<std::uint8_t*>(row)); }

    std::uint8_t* GetTop() { return LockTop(); }
    std::uint8_t* GetBuffer() { return LockBuffer(); }
    // Row 0 of the picture as the image sees it.
    virtual std::uint8_t* LockTop();
    const std::uint8_t* LockTop() const { return const_cast<DImage*>(this)->LockTop(); }
    // The lowest address of the block.
    virtual std::uint8_t* LockBuffer();
    const std::uint8_t* LockBuffer() const { return const_cast<DImage*>(this)->LockBuffer(); }
    virtual void Unlock() {}

    const DImageBlock& GetBlock() const { return block_; }

protected:
    std::int64_t SignedPitch() const { return static_cast<std::int64_t>(pitch_); }

    // Sets the block and geometry of a kind already checked; a pitch of 0
    // becomes the row size rounded up to a multiple of 4.
    void Adopt(DImageBlock block, std::uint32_t width, std::uint32_t height, std::uint32_t pitch, std::uint32_t kind);

private:
    DImageBlock block_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t pitch_ = 0;
    std::uint32_t bitsPerPixel_ = 0;
    std::uint32_t bytesPerPixel_ = 0;
    std::uint32_t kind_ = kNoKind;
};

} // namespace dbtl
