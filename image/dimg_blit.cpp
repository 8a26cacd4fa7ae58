#include "image/dimg_blit.h"

#include "image/dimg_transfer.h"

#include <array>
#include <utility>

namespace {

// Clips both rectangles (starting at the origins) and hands them to the
// straight driver when the cut sizes agree, else to the stretched one.
template <DimgOp Op, std::uint32_t Kd, std::uint32_t Ks>
void PairRoutine(std::uint8_t* dstTop, dbtl::DImage& dst, std::uint32_t dw, std::uint32_t dh,
                 const std::uint8_t* srcTop, const dbtl::DImage& src, std::uint32_t sw, std::uint32_t sh,
                 std::uint32_t alpha)
{
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t sx = 0;
    std::int32_t sy = 0;
    DimgClipRectScaled(dx, dy, dw, dh, dst.GetWidth(), dst.GetHeight(), sx, sy, sw, sh, src.GetWidth(),
                       src.GetHeight());
    if (dw == sw && dh == sh) {
        DimgTransferRect<Op, Kd, Ks>(dst, dstTop, dx, dy, src, srcTop, sx, sy, sw, sh, alpha);
        return;
    }
    std::uint8_t* dstStart =
        DimgAdvance(dst.OffsetRows(dstTop, dy), std::int64_t{dx} * DimgBytesPerPixel(Kd));
    const std::uint8_t* srcStart =
        DimgAdvance(src.OffsetRows(srcTop, sy), std::int64_t{sx} * DimgBytesPerPixel(Ks));
    DimgTransferStretch<Op, Kd, Ks>(dstStart, dst, dw, dh, srcStart, src, sw, sh, alpha);
}

using PairFunction = void (*)(std::uint8_t*, dbtl::DImage&, std::uint32_t, std::uint32_t, const std::uint8_t*,
                              const dbtl::DImage&, std::uint32_t, std::uint32_t, std::uint32_t);

// Cells whose conversion is another operation's (the colour operations into
// kinds without alpha are all the plain conversion) share its routine.
template <DimgOp Op, std::uint32_t Kd, std::uint32_t Ks>
constexpr PairFunction kPairRoutine = &PairRoutine<DimgConverter<Op, Kd, Ks>::kOp, Kd, Ks>;

// The 64 pair routines of one operation, indexed by destination kind * 8 + source kind.
template <DimgOp Op, std::size_t... Cell>
constexpr std::array<PairFunction, sizeof...(Cell)> MakePairTable(std::index_sequence<Cell...>)
{
    return {kPairRoutine<Op, static_cast<std::uint32_t>(Cell / kDimgKindCount),
                         static_cast<std::uint32_t>(Cell % kDimgKindCount)>...};
}

template <DimgOp Op>
constexpr auto kPairTable = MakePairTable<Op>(std::make_index_sequence<kDimgKindCount * kDimgKindCount>{});

template <DimgOp Op>
void Dispatch(dbtl::DImage& dst, dbtl::DImage& src, std::uint32_t dw, std::uint32_t dh, std::uint32_t sw,
              std::uint32_t sh, std::uint8_t alpha)
{
    const std::uint32_t dstKind = dst.GetFormat();
    if (!DimgIsValidKind(dstKind)) {
        return;
    }
    const std::uint32_t srcKind = src.GetFormat();
    if (!DimgIsValidKind(srcKind)) {
        return;
    }
    std::uint8_t* dstTop = dst.LockTop();
    std::uint8_t* srcTop = src.LockTop();
    kPairTable<Op>[dstKind * kDimgKindCount + srcKind](dstTop, dst, dw, dh, srcTop, src, sw, sh, alpha);
    src.Unlock();
    dst.Unlock();
}

} // namespace

void DimgBlit(dbtl::DImage& dst, dbtl::DImage& src, std::uint32_t dw, std::uint32_t dh, std::uint32_t sw,
              std::uint32_t sh, std::uint8_t alpha)
{
    Dispatch<DimgOp::Blit>(dst, src, dw, dh, sw, sh, alpha);
}

void DimgBlitColor(dbtl::DImage& dst, dbtl::DImage& src, std::uint32_t dw, std::uint32_t dh, std::uint32_t sw,
                   std::uint32_t sh, std::uint8_t alpha)
{
    Dispatch<DimgOp::Color>(dst, src, dw, dh, sw, sh, alpha);
}

void DimgBlitAlpha(dbtl::DImage& dst, dbtl::DImage& src, std::uint32_t dw, std::uint32_t dh, std::uint32_t sw,
                   std::uint32_t sh, std::uint8_t alpha)
{
    Dispatch<DimgOp::Alpha>(dst, src, dw, dh, sw, sh, alpha);
}

void DimgBlitSetAlpha(dbtl::DImage& dst, dbtl::DImage& src, std::uint32_t dw, std::uint32_t dh, std::uint32_t sw,
                      std::uint32_t sh, std::uint8_t alpha)
{
    Dispatch<DimgOp::SetAlpha>(dst, src, dw, dh, sw, sh, alpha);
}
