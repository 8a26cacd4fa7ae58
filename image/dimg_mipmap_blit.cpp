/*
 * Builds at compile time a table of scaled Blit pair routines, one per kind pair, each filtering
 * with that pair's mipmap reducer; DimgMipmapBlit runs it with alpha 0.
 */
#include "image/dimg_mipmap_blit.h"

#include "image/dimg_mipmap_reduce.h"
#include "image/dimg_scaled_transfer.h"

namespace {

template <std::uint32_t Kd, std::uint32_t Ks> struct MipmapPair {
    static constexpr DimgPairRoutine kRoutine =
        &DimgScaledPair<DimgOp::Blit, Kd, Ks, &DimgFilterBlocks<&DimgMipmapReduce<Kd, Ks>>>;
};

constexpr DimgPairTable kMipmapPairs = DimgMakePairTable<MipmapPair>();

} // namespace

void DimgMipmapBlit(dbtl::DImage& dst, std::uint32_t dw, std::uint32_t dh, dbtl::DImage& src, std::uint32_t sw,
                    std::uint32_t sh)
{
    DimgRunPairTransfer(kMipmapPairs, dst, dw, dh, src, sw, sh, 0);
}
