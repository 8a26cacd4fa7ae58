/*
 * Builds one table of stretch routines indexed by destination and source kind, each pairing blit
 * conversion with filtered block resampling, and passes the public call to the shared pair-table
 * driver.
 */
#include "image/dimg_stretch_blit.h"

#include "image/dimg_resample.h"
#include "image/dimg_scaled_transfer.h"

namespace {

template <std::uint32_t Kd, std::uint32_t Ks> struct StretchPair {
    static constexpr DimgPairRoutine kRoutine =
        &DimgScaledPair<DimgOp::Blit, Kd, Ks, &DimgFilterBlocks<&DimgResample<Kd, Ks>>>;
};

constexpr DimgPairTable kStretchPairs = DimgMakePairTable<StretchPair>();

} // namespace

void DimgStretchBlit(dbtl::DImage& dst, std::uint32_t dw, std::uint32_t dh, dbtl::DImage& src, std::uint32_t sw,
                     std::uint32_t sh)
{
    DimgRunPairTransfer(kStretchPairs, dst, dw, dh, src, sw, sh, 0);
}
