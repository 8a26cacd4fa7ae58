#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/pack/lfm.h"
#include "image/dbtl/dimage.h"
#include "image/dimg_kind.h"
#include "tests/render/device/l3d_test_support.h"
#include "tests/base/memory_pack.h"
#include "tools/dgt/dgt_writer.h"
#include "tools/dgt/png_encoder.h"

// Red, green, blue and alpha of a pixel at (x, y).
using PixelRule = std::function<std::array<uint8_t, 4>(uint32_t x, uint32_t y)>;

// A DIMG_RGBA8888 picture painted by the rule.
inline void paint(dbtl::DImage& picture, uint32_t width, uint32_t height, const PixelRule& rule)
{
    picture.Release();
    ASSERT_TRUE(picture.Create(width, height, DIMG_RGBA8888));
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const std::array<uint8_t, 4> rgba = rule(x, y);
            std::copy(rgba.begin(), rgba.end(), picture.GetPixelPtr(static_cast<int32_t>(x), static_cast<int32_t>(y)));
        }
    }
}

// A PNG of the rule's pixels, with or without its alpha.
inline std::string pngOf(uint32_t width, uint32_t height, bool alpha, const PixelRule& rule)
{
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const std::array<uint8_t, 4> rgba = rule(x, y);
            rows.insert(rows.end(), rgba.begin(), rgba.begin() + (alpha ? 4 : 3));
        }
    }
    std::string png;
    std::string error;
    EXPECT_TRUE(tools::EncodePng(width, height, alpha, rows, png, error)) << error;
    return png;
}

// A texture data file of the rule's pixels as our writer makes it.
inline std::string dgtOf(uint32_t size, bool alpha, const PixelRule& rule)
{
    dbtl::DImage picture;
    paint(picture, size, size, rule);
    std::string file;
    std::string error;
    EXPECT_TRUE(tools::BuildDgt(picture, size, alpha, file, error)) << error;
    return file;
}

// Pixels that differ in every channel from their neighbours.
inline std::array<uint8_t, 4> pattern(uint32_t x, uint32_t y)
{
    return {static_cast<uint8_t>(x * 37 + y * 11), static_cast<uint8_t>(x * 5 + y * 29),
            static_cast<uint8_t>(200 - x * 3 - y * 7), static_cast<uint8_t>(x * 16 + y)};
}
