#include "image/dimg_mipmap_blit.h"

#include "image/dimg_filtered_transfer.h"
#include "image/dimg_mipmap_reduce.h"

namespace {

template <std::uint32_t Kd, std::uint32_t Ks> struct DimgMipmapBlitPair {
    static void Run(dbtl::DImage& dst, std::uint8_t* dstTop, std::uint32_t dw, std::uint32_t dh,
                    const dbtl::DImage& src, const std::uint8_t* srcTop, std::uint32_t sw, std::uint32_t sh)
    {
        DimgFilteredPair<Kd, Ks, &DimgMipmapReduce<Kd, Ks>>(dst, dstTop, dw, dh, src, srcTop, sw, sh);
    }
};

constexpr DimgFilteredPairTable kMipmapPairs =
    DimgMakeFilteredPairTable<DimgMipmapBlitPair>(std::make_index_sequence<kDimgKindCount * kDimgKindCount>{});

} // namespace

void DimgMipmapBlit(dbtl::DImage& dst, std::uint32_t dw, std::uint32_t dh, dbtl::DImage& src, std::uint32_t sw,
                    std::uint32_t sh)
{
    DimgRunFilteredTransfer(kMipmapPairs, dst, dw, dh, src, sw, sh);
}
