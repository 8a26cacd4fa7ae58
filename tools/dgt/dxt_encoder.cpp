/*
 * Compresses 4 x 4 pixel blocks to DXT1 colour blocks and DXT3 blocks, and whole levels to those
 * blocks laid out row by row. Each block's colours become doubles, and power iteration on their
 * covariance finds the axis they spread along most. The two pixels furthest apart on that axis,
 * packed to 565, are the first endpoints, and each pixel takes its nearest palette entry.
 * Least-squares refits of the endpoints to those indices then run up to four times, kept only
 * while the summed squared error falls. DXT3 puts a 4-bit alpha block before that colour block.
 */
#include "tools/dgt/dxt_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tools {

namespace {

constexpr int kPixels = 16;

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
};

Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Colour operator-(Colour a, Colour b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
Colour operator*(double s, Colour a) { return {s * a.r, s * a.g, s * a.b}; }
double dot(Colour a, Colour b) { return a.r * b.r + a.g * b.g + a.b * b.b; }

// Rounds to nearest after clamping, so out-of-range refit results such as -12.3 or 300.7 become 0
// or 255 instead of wrapping.
int clampByte(double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0))); }

// The 565 value whose expansion lies nearest each channel.
std::uint16_t pack565(Colour c)
{
    // Rounded scaling of 0..255 onto 0..31: 255 gives (7905 + 127) / 255 = 31, and 128 gives (3968
    // + 127) / 255 = 16.
    const int r = (clampByte(c.r) * 31 + 127) / 255;
    const int g = (clampByte(c.g) * 63 + 127) / 255;
    const int b = (clampByte(c.b) * 31 + 127) / 255;
    return static_cast<std::uint16_t>(r << 11 | g << 5 | b);
}

// The colour a decoder gives a 565 value: each channel's bits repeated.
Colour expand565(std::uint16_t value)
{
    // Expansion of the top bits into the low ones maps 31 to 248 | 7 = 255 and 16 to 128 | 4 =
    // 132, so the ends of the range are exact.
    const int r = value >> 11 & 31;
    const int g = value >> 5 & 63;
    const int b = value & 31;
    return {static_cast<double>(r << 3 | r >> 2), static_cast<double>(g << 2 | g >> 4),
            static_cast<double>(b << 3 | b >> 2)};
}

struct ColourBlock {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    // One palette entry, 0 to 3, per pixel in row order.
    std::uint8_t index[kPixels] = {};
    // Sum over the block of squared RGB distances to the chosen entries; used only to compare
    // candidate fits.
    double error = 0;
};

// Four-colour mode: the endpoints, then two thirds of the way from each.
void paletteOf(std::uint16_t first, std::uint16_t second, Colour (&palette)[4])
{
    const Colour a = expand565(first);
    const Colour b = expand565(second);
    palette[0] = a;
    palette[1] = b;
    palette[2] = (1.0 / 3.0) * (2.0 * a + b);
    palette[3] = (1.0 / 3.0) * (a + 2.0 * b);
}

// Orders the endpoints for four-colour mode and gives each pixel its
// nearest palette entry. Equal endpoints are pulled one step apart, the
// colour itself staying an endpoint.
ColourBlock fitIndices(std::uint16_t a, std::uint16_t b, const Colour (&pixels)[kPixels])
{
    ColourBlock block;
    // The larger value goes first so the decoder stays in four-colour mode whatever order the
    // caller passes.
    block.first = std::max(a, b);
    block.second = std::min(a, b);
    if (block.first == block.second) {
        // Both zero cannot step down, so the first endpoint rises to 1 instead, keeping first
        // above second.
        if (block.first == 0)
            block.first = 1;
        else
            --block.second;
    }
    Colour palette[4];
    paletteOf(block.first, block.second, palette);
    for (int i = 0; i < kPixels; ++i) {
        double best = 0;
        for (std::uint8_t entry = 0; entry < 4; ++entry) {
            const Colour d = pixels[i] - palette[entry];
            const double distance = dot(d, d);
            // Strict comparison keeps the lower entry on a tie, and entry 0 always seeds the
            // search.
            if (entry == 0 || distance < best) {
                best = distance;
                block.index[i] = entry;
            }
        }
        block.error += best;
    }
    return block;
}

// The axis along which the block's colours spread most.
Colour principalAxis(const Colour (&pixels)[kPixels], Colour mean)
{
    // Unnormalised covariance: scaling does not change the direction power iteration converges to.
    double c[3][3] = {};
    for (const Colour& p : pixels) {
        const double d[3] = {p.r - mean.r, p.g - mean.g, p.b - mean.b};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                c[i][j] += d[i] * d[j];
        }
    }
    // Power iteration from the channel that varies most, which a rank-one
    // spread (two colours) is never orthogonal to.
    const int widest = c[0][0] >= c[1][1] && c[0][0] >= c[2][2] ? 0 : c[1][1] >= c[2][2] ? 1 : 2;
    Colour axis{widest == 0 ? 1.0 : 0.0, widest == 1 ? 1.0 : 0.0, widest == 2 ? 1.0 : 0.0};
    for (int step = 0; step < 8; ++step) {
        const Colour next{c[0][0] * axis.r + c[0][1] * axis.g + c[0][2] * axis.b,
                          c[1][0] * axis.r + c[1][1] * axis.g + c[1][2] * axis.b,
                          c[2][0] * axis.r + c[2][1] * axis.g + c[2][2] * axis.b};
        const double length = std::sqrt(dot(next, next));
        // A zero product means no spread along this axis (a single-colour block), and the current
        // unit axis is kept as it is.
        if (length < 1e-9)
            break;
        axis = (1.0 / length) * next;
    }
    return axis;
}

// Endpoints that best reproduce the pixels with the indices already chosen
// (least squares over the palette weights).
bool refitEndpoints(const ColourBlock& block, const Colour (&pixels)[kPixels], Colour& a, Colour& b)
{
    // Share of the first endpoint in each palette entry, indexed the same way as paletteOf fills
    // the palette.
    constexpr double kWeightOfFirst[4] = {1.0, 0.0, 2.0 / 3.0, 1.0 / 3.0};
    double aa = 0;
    double bb = 0;
    double ab = 0;
    Colour ax;
    Colour bx;
    for (int i = 0; i < kPixels; ++i) {
        const double w = kWeightOfFirst[block.index[i]];
        aa += w * w;
        bb += (1 - w) * (1 - w);
        ab += w * (1 - w);
        ax = ax + w * pixels[i];
        bx = bx + (1 - w) * pixels[i];
    }
    // The 2 x 2 normal equations of minimising the sum of |w a + (1 - w) b - p|^2, solved by
    // Cramer's rule. The determinant is zero when every pixel has the same weight, for example all
    // on index 0, and then the endpoints cannot be separated.
    const double determinant = aa * bb - ab * ab;
    if (std::fabs(determinant) < 1e-9)
        return false;
    // Results may fall outside 0..255; pack565 clamps them.
    a = (1.0 / determinant) * (bb * ax - ab * bx);
    b = (1.0 / determinant) * (aa * bx - ab * ax);
    return true;
}

ColourBlock encodeColours(const DxtBlockPixels& source)
{
    Colour pixels[kPixels];
    Colour mean;
    for (int i = 0; i < kPixels; ++i) {
        pixels[i] = {static_cast<double>(source[i][0]), static_cast<double>(source[i][1]),
                     static_cast<double>(source[i][2])};
        mean = mean + pixels[i];
    }
    mean = (1.0 / kPixels) * mean;

    // The pixels at both ends of the main axis; a block of one or two
    // colours has exactly those as its ends.
    const Colour axis = principalAxis(pixels, mean);
    int low = 0;
    int high = 0;
    // Starting both at pixel 0 with strict comparisons keeps the first pixel found at each end
    // when projections tie.
    for (int i = 1; i < kPixels; ++i) {
        if (dot(pixels[i], axis) < dot(pixels[low], axis))
            low = i;
        if (dot(pixels[i], axis) > dot(pixels[high], axis))
            high = i;
    }
    ColourBlock best = fitIndices(pack565(pixels[high]), pack565(pixels[low]), pixels);
    // Endpoints refitted to the chosen indices, while that helps.
    constexpr int kRefinements = 4;
    // An exact fit (error 0) skips refinement altogether.
    for (int step = 0; step < kRefinements && best.error > 0; ++step) {
        Colour a;
        Colour b;
        if (!refitEndpoints(best, pixels, a, b))
            break;
        const ColourBlock refined = fitIndices(pack565(a), pack565(b), pixels);
        // A refit that does not strictly lower the error ends the loop, so the result is never
        // worse than the first fit.
        if (refined.error >= best.error)
            break;
        best = refined;
    }
    return best;
}

void putColourBlock(const ColourBlock& block, std::uint8_t* out)
{
    // Both endpoints are stored little-endian, first then second.
    out[0] = static_cast<std::uint8_t>(block.first);
    out[1] = static_cast<std::uint8_t>(block.first >> 8);
    out[2] = static_cast<std::uint8_t>(block.second);
    out[3] = static_cast<std::uint8_t>(block.second >> 8);
    std::uint32_t bits = 0;
    for (int i = 0; i < kPixels; ++i)
        bits |= std::uint32_t{block.index[i]} << (2 * i);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

} // namespace

std::array<std::uint8_t, 8> EncodeDxt1Block(const DxtBlockPixels& pixels)
{
    std::array<std::uint8_t, 8> out{};
    putColourBlock(encodeColours(pixels), out.data());
    return out;
}

std::array<std::uint8_t, 16> EncodeDxt3Block(const DxtBlockPixels& pixels)
{
    std::array<std::uint8_t, 16> out{};
    std::uint64_t alpha = 0;
    for (int i = 0; i < kPixels; ++i)
        alpha |= std::uint64_t{static_cast<std::uint8_t>(pixels[i][3] >> 4)} << (4 * i);
    // The 64 alpha bits are written little-endian into the first eight bytes, and the colour block
    // follows at offset 8.
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(alpha >> (8 * i));
    putColourBlock(encodeColours(pixels), out.data() + 8);
    return out;
}

std::string EncodeDxtLevel(const dbtl::DImage& level, bool alpha)
{
    const std::uint32_t width = level.GetWidth();
    const std::uint32_t height = level.GetHeight();
    std::string out;
    // Output holds ceil(width / 4) x ceil(height / 4) blocks of 8 or 16 bytes. A zero width or
    // height gives an empty string.
    for (std::uint32_t top = 0; top < height; top += 4) {
        for (std::uint32_t left = 0; left < width; left += 4) {
            DxtBlockPixels pixels;
            for (std::uint32_t i = 0; i < kPixels; ++i) {
                // Clamped coordinates repeat the edge: with width 6, the block at left 4 reads x =
                // 4, 5, 5, 5.
                const std::uint32_t x = std::min(left + i % 4, width - 1);
                const std::uint32_t y = std::min(top + i / 4, height - 1);
                const std::uint8_t* pixel =
                    level.GetPixelPtr(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
                // Four bytes are copied per pixel, so the level must hold four-byte pixels.
                std::copy(pixel, pixel + 4, pixels[i].begin());
            }
            if (alpha) {
                const auto block = EncodeDxt3Block(pixels);
                out.append(reinterpret_cast<const char*>(block.data()), block.size());
            } else {
                const auto block = EncodeDxt1Block(pixels);
                out.append(reinterpret_cast<const char*>(block.data()), block.size());
            }
        }
    }
    return out;
}

} // namespace tools
