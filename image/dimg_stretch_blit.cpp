#include "image/dimg_stretch_blit.h"

#include "image/dimg_filtered_transfer.h"
#include "image/dimg_resample.h"

namespace {

template <std::uint32_t Kd, std::uint32_t Ks> struct DimgStretchBlitPair {
    static void Run(dbtl::DImage& dst, std::uint8_t* dstTop, std::uint32_t dw, std::uint32_t dh,
                    const dbtl::DImage& src, const std::uint8_t* srcTop, std::uint32_t sw, std::uint32_t sh)
    {
        DimgFilteredPair<Kd, Ks, &DimgResample<Kd, Ks>>(dst, dstTop, dw, dh, src, srcTop, sw, sh);
    }
};

constexpr DimgFilteredPairTable kStretchPairs =
    DimgMakeFilteredPairTable<DimgStretchBlitPair>(std::make_index_sequence<kDimgKindCount * kDimgKindCount>{});

} // namespace

void DimgStretchBlit(dbtl::DImage& dst, std::uint32_t dw, std::uint32_t dh, dbtl::DImage& src, std::uint32_t sw,
                     std::uint32_t sh)
{
    DimgRunFilteredTransfer(kStretchPairs, dst, dw, dh, src, sw, sh);
}
