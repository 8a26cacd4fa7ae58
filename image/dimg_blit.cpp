/*
 * Each public blit picks the routine table of its operation and passes it to DimgRunPairTransfer,
 * together with both images, their sizes and alpha. Each cell of a table is DimgScaledPair wrapped
 * around the stretch transfer for one destination and source kind.
 */
#include "image/dimg_blit.h"

#include "image/dimg_scaled_transfer.h"

namespace {

// The routines of one operation. Cells whose conversion is another
// operation's (the colour operations into kinds without alpha are all the
// plain conversion) share its routine.
template <DimgOp Op> struct BlitPairs {
    template <std::uint32_t Kd, std::uint32_t Ks> struct Pair {
        // The operation that DimgConverter says this pair really performs, so cells that share a
        // conversion also share one instantiated routine.
        static constexpr DimgOp kOp = DimgConverter<Op, Kd, Ks>::kOp;
        static constexpr DimgPairRoutine kRoutine = &DimgScaledPair<kOp, Kd, Ks, &DimgTransferStretch<kOp, Kd, Ks>>;
    };
};

// One constant table per operation, instantiated once for each DimgOp named below.
template <DimgOp Op> constexpr DimgPairTable kPairTable = DimgMakePairTable<BlitPairs<Op>::template Pair>();

} // namespace

void DimgBlit(dbtl::DImage& dst, dbtl::DImage& src, std::uint32_t dw, std::uint32_t dh, std::uint32_t sw,
              std::uint32_t sh, std::uint8_t alpha)
{
    // The runner takes each image directly followed by its own size, an order different from the
    // public signature.
    DimgRunPairTransfer(kPairTable<DimgOp::Blit>, dst, dw, dh, src, sw, sh, alpha);
}

void DimgBlitColor(dbtl::DImage& dst, dbtl::DImage& src, std::uint32_t dw, std::uint32_t dh, std::uint32_t sw,
                   std::uint32_t sh, std::uint8_t alpha)
{
    DimgRunPairTransfer(kPairTable<DimgOp::Color>, dst, dw, dh, src, sw, sh, alpha);
}

void DimgBlitAlpha(dbtl::DImage& dst, dbtl::DImage& src, std::uint32_t dw, std::uint32_t dh, std::uint32_t sw,
                   std::uint32_t sh, std::uint8_t alpha)
{
    DimgRunPairTransfer(kPairTable<DimgOp::Alpha>, dst, dw, dh, src, sw, sh, alpha);
}

void DimgBlitSetAlpha(dbtl::DImage& dst, dbtl::DImage& src, std::uint32_t dw, std::uint32_t dh, std::uint32_t sw,
                      std::uint32_t sh, std::uint8_t alpha)
{
    DimgRunPairTransfer(kPairTable<DimgOp::SetAlpha>, dst, dw, dh, src, sw, sh, alpha);
}
