/*
 * Draws square RGB pictures for textures (checks, a vertical gradient, a soft dot, a ring and a
 * streak). Each one starts from an all-black Blank picture and sets every pixel from its position.
 * BmpBytes turns a picture into the bytes of a BMP file through the image library and throws when
 * the library cannot create or write the image.
 */
#include "tools/modelgen/texture.h"

#include "base/dbtl/ddata.h"
#include "image/dbtl/dimage.h"
#include "image/load/dimg_bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tools::modelgen {

namespace {

Picture Blank(std::uint32_t size)
{
    Picture picture;
    picture.width = size;
    picture.height = size;
    picture.pixels.assign(std::size_t{size} * size, Rgb{0, 0, 0});
    return picture;
}

Rgb Scaled(const Rgb& colour, float amount)
{
    Rgb out;
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<std::uint8_t>(std::lround(std::clamp(amount, 0.0f, 1.0f) * colour[i]));
    return out;
}

// Distance of the pixel centre from the picture's centre, in radii.
float Radius(std::uint32_t size, std::uint32_t x, std::uint32_t y)
{
    const float half = static_cast<float>(size) / 2;
    // Coordinates are normalised so the picture's edge midpoints are at 1 and its corners near
    // 1.41; with size 4, pixel x 0 gives dx = (0.5 - 2) / 2 = -0.75.
    const float dx = (static_cast<float>(x) + 0.5f - half) / half;
    const float dy = (static_cast<float>(y) + 0.5f - half) / half;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

Picture Checks(std::uint32_t size, std::uint32_t cells, const Rgb& first, const Rgb& second)
{
    Picture picture = Blank(size);
    // The cell side is size / cells, at least 1 pixel, and cells 0 counts as 1; size 64 with 2
    // cells gives four 32-pixel squares.
    const std::uint32_t cell = std::max<std::uint32_t>(1, size / std::max<std::uint32_t>(1, cells));
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x)
            picture.At(x, y) = ((x / cell + y / cell) % 2 == 0) ? first : second;
    return picture;
}

Picture Gradient(std::uint32_t size, const Rgb& top, const Rgb& bottom)
{
    Picture picture = Blank(size);
    for (std::uint32_t y = 0; y < size; ++y) {
        // t runs from 0 on the top row to 1 on the bottom row, and a one-pixel picture keeps the
        // top colour. The colour differences are computed in int, so they may be negative.
        const float t = size > 1 ? static_cast<float>(y) / static_cast<float>(size - 1) : 0;
        Rgb row;
        for (int i = 0; i < 3; ++i)
            row[i] = static_cast<std::uint8_t>(std::lround(top[i] + (bottom[i] - top[i]) * t));
        for (std::uint32_t x = 0; x < size; ++x)
            picture.At(x, y) = row;
    }
    return picture;
}

Picture SoftDot(std::uint32_t size, const Rgb& colour)
{
    Picture picture = Blank(size);
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            // Squared fall-off: full colour at the centre, a quarter of it at half the radius, and
            // black at the radius and beyond.
            const float falloff = std::max(0.0f, 1 - Radius(size, x, y));
            picture.At(x, y) = Scaled(colour, falloff * falloff);
        }
    return picture;
}

Picture Ring(std::uint32_t size, const Rgb& colour)
{
    Picture picture = Blank(size);
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            // Brightest on radius 0.75 and black from 0.2 to either side (0.55 and 0.95). Scaled
            // clamps the negative values outside that band to black.
            const float off = std::fabs(Radius(size, x, y) - 0.75f) / 0.2f;
            picture.At(x, y) = Scaled(colour, 1 - off * off);
        }
    return picture;
}

Picture Streak(std::uint32_t size, const Rgb& colour)
{
    Picture picture = Blank(size);
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            // across is 0 on the middle row and near 1 at the top and bottom, and along rises from
            // left to right, so the brightest pixel is at the right end of the middle row.
            const float across = std::fabs((static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1);
            const float along = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            picture.At(x, y) = Scaled(colour, (1 - across * across) * along);
        }
    return picture;
}

std::string BmpBytes(const Picture& picture)
{
    dbtl::DImage image;
    if (!image.Create(picture.width, picture.height, DIMG_RGBA8888))
        throw std::invalid_argument("a picture needs a width and a height");
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        std::uint8_t* row = image.GetPixelPtr(0, static_cast<std::int32_t>(y));
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const Rgb& pixel = picture.pixels[std::size_t{y} * picture.width + x];
            // The RGB bytes are copied in that order into an RGBA8888 row, with alpha always 255.
            row[4 * x] = pixel[0];
            row[4 * x + 1] = pixel[1];
            row[4 * x + 2] = pixel[2];
            row[4 * x + 3] = 255;
        }
    }
    // Headers, then rows of at most four bytes a pixel and four of padding.
    const std::int64_t room = 64 + std::int64_t{picture.height} * (std::int64_t{picture.width} * 4 + 4);
    dbtl::rcptr<unsigned char> block;
    block.Alloc(static_cast<std::size_t>(room));
    dbtl::DData stream;
    // The allocated block is opened as a memory stream of `room` bytes; a failed open or write
    // throws std::runtime_error.
    if (!stream.OpenMemory("picture.bmp", block, room, dbtl::DData::kRead | dbtl::DData::kWrite) ||
        !DimgWriteBitmap(stream, image))
        throw std::runtime_error("the image library could not write the picture");
    // The stream position after writing is the number of bytes written, and only those bytes are
    // copied into the result.
    const std::int64_t size = stream.Tell();
    return std::string(reinterpret_cast<const char*>(block.Get()), static_cast<std::size_t>(size));
}

} // namespace tools::modelgen
