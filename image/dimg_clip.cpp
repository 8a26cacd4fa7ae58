#include "image/dimg_clip.h"

#include <cmath>
#include <limits>

// Every step of both clips touches one axis only, so each routine clips the
// x axis and then the y axis; the order of the steps within an axis is what
// decides the result.

namespace {

using Wide = std::int64_t;

constexpr Wide kMaxSize = std::numeric_limits<std::uint32_t>::max();

// a - n, or 0 when n exceeds a.
std::uint32_t Cut(std::uint32_t a, Wide n) { return n <= Wide{a} ? static_cast<std::uint32_t>(a - n) : 0; }

// Pixels of an image of `imageSize` from `origin` on, or 0 past its end.
std::uint32_t Room(std::uint32_t imageSize, std::int32_t origin)
{
    const Wide room = Wide{imageSize} - origin;
    return room < 0 ? 0 : static_cast<std::uint32_t>(room);
}

std::int32_t SaturatedAdd(std::int32_t origin, Wide n)
{
    const Wide sum = Wide{origin} + n;
    if (sum > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(sum);
}

bool ReachesPast(std::int32_t origin, std::uint32_t size, std::uint32_t imageSize)
{
    return Wide{origin} + size > imageSize;
}

// A non-negative single-precision value rounded to nearest, ties to even,
// held at the largest size.
Wide Nearest(float value)
{
    const float rounded = std::nearbyint(value);
    return rounded >= static_cast<float>(kMaxSize) ? kMaxSize : static_cast<Wide>(rounded);
}

Wide Times(Wide n, float ratio) { return Nearest(static_cast<float>(n) * ratio); }

// n / ratio; callers pass a zero ratio only with n = 0 (an empty destination
// stays empty), which gives 0.
Wide Over(Wide n, float ratio) { return ratio == 0.0f ? 0 : Nearest(static_cast<float>(n) / ratio); }

void ClipAxis(std::int32_t& dPos, std::uint32_t& dSize, std::uint32_t dImage, std::int32_t& sPos,
              std::uint32_t& sSize, std::uint32_t sImage, float ratio)
{
    if (dPos < 0) {
        const Wide n = -Wide{dPos};
        if (ratio == 0.0f) {
            dSize = 0;
            sSize = 0;
            dPos = 0;
            sPos = 0;
        } else {
            const Wide m = Over(n, ratio);
            dSize = Cut(dSize, n);
            dPos = 0;
            sSize = Cut(sSize, m);
            sPos = SaturatedAdd(sPos, m);
        }
    }
    if (sPos < 0) {
        const Wide n = -Wide{sPos};
        const Wide m = Times(n, ratio);
        sSize = Cut(sSize, n);
        sPos = 0;
        dSize = Cut(dSize, m);
        dPos = SaturatedAdd(dPos, m);
    }
    if (ReachesPast(dPos, dSize, dImage)) {
        dSize = Room(dImage, dPos);
        const Wide m = Over(dSize, ratio);
        if (Wide{sSize} >= m) {
            sSize = static_cast<std::uint32_t>(m);
        } else {
            dSize = static_cast<std::uint32_t>(Times(sSize, ratio));
        }
    }
    if (ReachesPast(sPos, sSize, sImage)) {
        sSize = Room(sImage, sPos);
        const Wide m = Times(sSize, ratio);
        if (Wide{dSize} >= m) {
            dSize = static_cast<std::uint32_t>(m);
        } else {
            sSize = static_cast<std::uint32_t>(Over(dSize, ratio));
        }
    }
}

void ClipSharedAxis(std::int32_t& dPos, std::int32_t& sPos, std::uint32_t& size, std::uint32_t dImage,
                    std::uint32_t sImage)
{
    if (dPos < 0) {
        const Wide n = -Wide{dPos};
        size = Cut(size, n);
        sPos = SaturatedAdd(sPos, n);
        dPos = 0;
    }
    if (sPos < 0) {
        const Wide n = -Wide{sPos};
        size = Cut(size, n);
        dPos = SaturatedAdd(dPos, n);
        sPos = 0;
    }
    if (ReachesPast(dPos, size, dImage)) {
        size = Room(dImage, dPos);
    }
    if (ReachesPast(sPos, size, sImage)) {
        size = Room(sImage, sPos);
    }
}

} // namespace

void DimgClipRect(std::int32_t& dx, std::int32_t& dy, std::int32_t& sx, std::int32_t& sy, std::uint32_t& w,
                  std::uint32_t& h, std::uint32_t dstImageWidth, std::uint32_t dstImageHeight,
                  std::uint32_t srcImageWidth, std::uint32_t srcImageHeight)
{
    ClipSharedAxis(dx, sx, w, dstImageWidth, srcImageWidth);
    ClipSharedAxis(dy, sy, h, dstImageHeight, srcImageHeight);
}

void DimgClipRectScaled(std::int32_t& dx, std::int32_t& dy, std::uint32_t& dw, std::uint32_t& dh,
                        std::uint32_t dstImageWidth, std::uint32_t dstImageHeight, std::int32_t& sx, std::int32_t& sy,
                        std::uint32_t& sw, std::uint32_t& sh, std::uint32_t srcImageWidth,
                        std::uint32_t srcImageHeight)
{
    if (sw == 0 || sh == 0) {
        return;
    }
    const float rx = static_cast<float>(dw) / static_cast<float>(sw);
    const float ry = static_cast<float>(dh) / static_cast<float>(sh);
    ClipAxis(dx, dw, dstImageWidth, sx, sw, srcImageWidth, rx);
    ClipAxis(dy, dh, dstImageHeight, sy, sh, srcImageHeight, ry);
}
