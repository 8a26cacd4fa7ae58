/*
 * Picks a pair routine from the destination and source kinds and runs it between locked images,
 * returning before any lock when either kind is invalid.
 */
#include "image/dimg_scaled_transfer.h"

void DimgRunPairTransfer(const DimgPairTable& pairs, dbtl::DImage& dst, std::uint32_t dw, std::uint32_t dh,
                         dbtl::DImage& src, std::uint32_t sw, std::uint32_t sh, std::uint32_t alpha)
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
    const std::uint8_t* srcTop = src.LockTop();
    // Row-major cell: destination 2 and source 5 give 2 * 8 + 5 = 21.
    pairs[dstKind * kDimgKindCount + srcKind](dst, dstTop, dw, dh, src, srcTop, sw, sh, alpha);
    // Unlocks in the reverse order of locking.
    src.Unlock();
    dst.Unlock();
}
