// The budget a model's textures are charged to while it is built, and what a texture costs.
#include "render/device/l3dtexture_budget.h"

#include "platform/d3d/format_info.h"
#include "render/device/l3ddevice.h"

// Saves whatever budget is already installed (null when no scope is open, or when device is null)
// so the destructor can put it back; nested scopes therefore have to end in the reverse order they
// opened.
L3DTextureBudgetScope::L3DTextureBudgetScope(L3DDevice* device, L3DTextureBudget& budget)
    : device_(device), outer_(device ? device->textureBudget : nullptr)
{
    if (device_)
        device_->textureBudget = &budget;
}

L3DTextureBudgetScope::~L3DTextureBudgetScope()
{
    if (device_)
        device_->textureBudget = outer_;
}

// Sums every level; a format findFormat does not know is costed at 4 bytes a texel, in 64 bits so
// large sides cannot wrap. Example: level 0 of an unknown 256 x 256 format counts 256 * 256 * 4 =
// 262144 bytes.
std::uint64_t l3dTextureTexelBytes(D3DFORMAT format, std::uint32_t width, std::uint32_t height,
                                   std::uint32_t levels)
{
    const d3d9::FormatInfo* info = d3d9::findFormat(format);
    std::uint64_t bytes = 0;
    for (std::uint32_t level = 0; level < levels; ++level) {
        const std::uint32_t w = d3d9::mipDimension(width, level);
        const std::uint32_t h = d3d9::mipDimension(height, level);
        bytes += info ? d3d9::surfaceLayout(*info, w, h).bytes : std::uint64_t{w} * h * 4;
    }
    return bytes;
}
