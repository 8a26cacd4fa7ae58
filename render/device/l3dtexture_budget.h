#pragma once

#include "platform/d3d/d3d9_formats.h"

#include <cstdint>

class L3DDevice;

// What the textures of one model may cost: 256 MiB of texels, every mip level
// counted. The content was made for machines whose graphics card held 128 to
// 256 MiB in all, so no honest model comes near it (the demo's take well
// under a megabyte); a hostile one, each of its material groups naming a
// 2048 x 2048 picture of a few hundred bytes, is refused after a dozen such
// textures instead of taking gigabytes first.
constexpr std::uint64_t L3D_MODEL_TEXTURE_BUDGET = std::uint64_t{256} << 20;

// What every texture the device holds at once may cost in all: 512 MiB of
// texels. A graphics card of the content's day held 128 to 256 MiB, which the
// demo and honest content stay far below; this is twice the most one model
// may take, so a model at its own budget still loads beside the fighters and
// stage of a run, while a file that names texture after texture (an effect
// definition may name thousands) stops well short of gigabytes.
constexpr std::uint64_t L3D_DEVICE_TEXTURE_BUDGET = std::uint64_t{512} << 20;

// The bytes of the first `levels` levels of a texture of `format`.
std::uint64_t l3dTextureTexelBytes(D3DFORMAT format, std::uint32_t width, std::uint32_t height,
                                   std::uint32_t levels);

// The texel bytes the textures made for one model may take and have taken.
struct L3DTextureBudget {
    std::uint64_t limit = L3D_MODEL_TEXTURE_BUDGET;
    std::uint64_t spent = 0;
};

// While it lives, every texture the device makes is charged to `budget`, and
// one that would take it past its limit is refused (fatal) before it is made.
// A scope opened inside another charges its own budget until it ends.
class L3DTextureBudgetScope {
public:
    L3DTextureBudgetScope(L3DDevice* device, L3DTextureBudget& budget);
    ~L3DTextureBudgetScope();
    L3DTextureBudgetScope(const L3DTextureBudgetScope&) = delete;
    L3DTextureBudgetScope& operator=(const L3DTextureBudgetScope&) = delete;

private:
    L3DDevice* device_;
    L3DTextureBudget* outer_;
};
