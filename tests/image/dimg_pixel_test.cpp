/*
 * Checks single-pixel conversion between the 16-bit word kinds and RGBA8888. Widening shifts each
 * field into the high bits with zeros below, and narrowing drops the low bits. Sources without
 * alpha write full alpha, 1555 to 4444 keeps bit 15 where it is, and a same-kind call copies the
 * bytes unchanged. Words pass through PixelWord and WordOf low byte first.
 */
#include "image/dimg_convert.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

std::array<std::uint8_t, 2> PixelWord(std::uint16_t w) { return {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)}; }

std::uint16_t WordOf(const std::array<std::uint8_t, 2>& bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

template <std::uint32_t Kind> std::array<std::uint8_t, 4> ToRgba(std::uint16_t w)
{
    const auto bytes = PixelWord(w);
    std::array<std::uint8_t, 4> rgba{};
    DimgConvertPixel<DIMG_RGBA8888, Kind>(rgba.data(), bytes.data());
    return rgba;
}

template <std::uint32_t Kind> std::uint16_t FromRgba(std::array<std::uint8_t, 4> rgba)
{
    std::array<std::uint8_t, 2> bytes{};
    DimgConvertPixel<Kind, DIMG_RGBA8888>(bytes.data(), rgba.data());
    return WordOf(bytes);
}

using Rgba = std::array<std::uint8_t, 4>;

TEST(DimgPixel, WideningShiftsWithoutReplicatingBits)
{
    EXPECT_EQ(ToRgba<DIMG_ARGB1555>(0xFFFF), (Rgba{248, 248, 248, 255}));
    EXPECT_EQ(ToRgba<DIMG_ARGB1555>(0x7FFF), (Rgba{248, 248, 248, 0}));
    EXPECT_EQ(ToRgba<DIMG_ARGB4444>(0xFFFF), (Rgba{240, 240, 240, 240}));
    EXPECT_EQ(ToRgba<DIMG_ARGB4444>(0x1234), (Rgba{0x20, 0x30, 0x40, 0x10}));
    EXPECT_EQ(ToRgba<DIMG_RGB565>(0xFFFF), (Rgba{248, 248, 248, 255}));
    EXPECT_EQ(ToRgba<DIMG_RGB565>(0x0020), (Rgba{0, 0, 0, 255})); // bit 5 is not part of green
    EXPECT_EQ(ToRgba<DIMG_RGB565>(0x07C0), (Rgba{0, 248, 0, 255}));
}

TEST(DimgPixel, NarrowingTruncates)
{
    EXPECT_EQ(FromRgba<DIMG_RGB565>({255, 255, 255, 255}), 0xFFDF); // bit 5 stays clear
    EXPECT_EQ(FromRgba<DIMG_ARGB1555>({255, 255, 255, 255}), 0xFFFF);
    EXPECT_EQ(FromRgba<DIMG_ARGB4444>({255, 255, 255, 255}), 0xFFFF);
    EXPECT_EQ(FromRgba<DIMG_ARGB1555>({7, 8, 15, 127}), 0x0021);
    EXPECT_EQ(FromRgba<DIMG_ARGB1555>({0, 0, 0, 128}), 0x8000);
    EXPECT_EQ(FromRgba<DIMG_ARGB4444>({0x1F, 0x2F, 0x3F, 0x4F}), 0x4123);
    EXPECT_EQ(FromRgba<DIMG_RGB565>({0x08, 0x10, 0x18, 0}), 0x0883);
}

TEST(DimgPixel, SourcesWithoutAlphaWriteOpaque)
{
    const std::uint8_t bgr[3] = {1, 2, 3};
    std::uint8_t rgba[4] = {};
    DimgConvertPixel<DIMG_RGBA8888, DIMG_BGR888>(rgba, bgr);
    EXPECT_EQ((Rgba{rgba[0], rgba[1], rgba[2], rgba[3]}), (Rgba{3, 2, 1, 255}));
    std::array<std::uint8_t, 2> word{};
    DimgConvertPixel<DIMG_ARGB4444, DIMG_RGB888>(word.data(), bgr);
    EXPECT_EQ(WordOf(word), 0xF000);
    DimgConvertPixel<DIMG_ARGB1555, DIMG_RGB565>(word.data(), PixelWord(0).data());
    EXPECT_EQ(WordOf(word), 0x8000);
}

TEST(DimgPixel, DirectOneFiveToFourFourKeepsBitFifteenInPlace)
{
    struct Case {
        std::uint16_t in, out;
    };
    const Case cases[] = {{0x8000, 0x8000}, {0xFFFF, 0x8FFF}, {0x7FFF, 0x0FFF}, {0x4210, 0x0888}};
    for (const Case& c : cases) {
        std::array<std::uint8_t, 2> out{};
        DimgConvertPixel<DIMG_ARGB4444, DIMG_ARGB1555>(out.data(), PixelWord(c.in).data());
        EXPECT_EQ(WordOf(out), c.out) << std::hex << c.in;
    }
}

TEST(DimgPixel, SameKindCopiesBytes)
{
    std::array<std::uint8_t, 2> out{};
    DimgConvertPixel<DIMG_RGB565, DIMG_RGB565>(out.data(), PixelWord(0x0027).data());
    EXPECT_EQ(WordOf(out), 0x0027); // bit 5 survives a copy, unlike a conversion
}

} // namespace
