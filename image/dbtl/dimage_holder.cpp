/*
 * Lets an image take pixel memory from elsewhere. Attach checks the size limits and passes a copy
 * of the block to Adopt, which replaces whatever block was held before.
 */
#include "image/dbtl/dimage_holder.h"


namespace dbtl {

bool DImageHolder::Attach(const DImageBlock& block, std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
                          std::uint32_t kind)
{
    if (width == 0 || height == 0 || !DimgIsValidKind(kind) || width > kMaxSide || height > kMaxSide ||
        block.pixels == nullptr) {
        return false;
    }
    Adopt(block, width, height, pitch, kind);
    return true;
}

bool DImageHolder::Create(std::uint8_t* pixels, std::uint32_t pitch, std::uint32_t kind, std::uint32_t width,
                          std::uint32_t height)
{
    // The owner is empty, so Release only forgets the pointer.
    return Attach(DImageBlock{nullptr, pixels}, width, height, pitch, kind);
}

} // namespace dbtl
