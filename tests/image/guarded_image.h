#pragma once

#include "image/dbtl/dimage_holder.h"
#include "image/dimg_kind.h"

#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

// An image whose rows are followed by guard bytes: under AddressSanitizer the
// guards are poisoned while a transfer runs (any read or write past a row is
// reported), and in every build they hold a pattern that must survive. The
// last guard ends the allocation, so a read past the last row also hits the
// heap's own red zone.
class GuardedImage {
public:
    static constexpr std::uint8_t kGuard = 0xE7;

    GuardedImage(std::uint32_t kind, std::uint32_t width, std::uint32_t height, std::mt19937& random)
        : rowBytes_(DimgBytesPerPixel(kind) * width),
          pitch_((rowBytes_ + 7) / 8 * 8 + 8),
          height_(height),
          memory_(new std::uint8_t[std::size_t{pitch_} * height])
    {
        std::uniform_int_distribution<int> byte(0, 255);
        for (std::uint32_t i = 0; i < Size(); ++i) {
            memory_[i] = (i % pitch_) < rowBytes_ ? static_cast<std::uint8_t>(byte(random)) : kGuard;
        }
        holder_.Create(memory_.get(), pitch_, kind, width, height);
    }
    ~GuardedImage() { Unpoison(); }
    GuardedImage(const GuardedImage&) = delete;
    GuardedImage& operator=(const GuardedImage&) = delete;

    dbtl::DImageHolder& Image() { return holder_; }
    std::uint8_t* Row(std::uint32_t y) { return memory_.get() + std::size_t{y} * pitch_; }
    std::uint32_t RowBytes() const { return rowBytes_; }
    std::uint32_t Pitch() const { return pitch_; }
    std::uint32_t Size() const { return pitch_ * height_; }
    const std::uint8_t* Bytes() const { return memory_.get(); }

    void Poison()
    {
        for (std::uint32_t y = 0; y < height_; ++y) {
            ASAN_POISON_MEMORY_REGION(Row(y) + rowBytes_, pitch_ - rowBytes_);
        }
    }
    void Unpoison() { ASAN_UNPOISON_MEMORY_REGION(memory_.get(), Size()); }

    bool GuardsIntact()
    {
        for (std::uint32_t y = 0; y < height_; ++y) {
            for (std::uint32_t i = rowBytes_; i < pitch_; ++i) {
                if (Row(y)[i] != kGuard) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    std::uint32_t rowBytes_;
    std::uint32_t pitch_;
    std::uint32_t height_;
    std::unique_ptr<std::uint8_t[]> memory_;
    dbtl::DImageHolder holder_;
};

// Every byte of the image, guards included.
inline std::vector<std::uint8_t> Snapshot(const GuardedImage& image)
{
    return std::vector<std::uint8_t>(image.Bytes(), image.Bytes() + image.Size());
}
