// The two filtered workloads of texture creation beside stb_image_resize and
// libyuv on the same pixels: a full mipmap chain of a 2048 x 2048 BGRA
// texture, and a 4096 x 4096 -> 3000 x 3000 BGRA reduction. Run the program
// and divide the times of one workload to get the ratios.
#include "image/dbtl/dimage.h"
#include "image/dimg_kind.h"
#include "image/dimg_mipmap_blit.h"
#include "image/dimg_stretch_blit.h"

#include <benchmark/benchmark.h>
#include <libyuv/scale_argb.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

std::unique_ptr<dbtl::DImage> MakeImage(std::uint32_t width, std::uint32_t height, bool fill)
{
    auto image = std::make_unique<dbtl::DImage>();
    image->Create(width, height, DIMG_BGRA8888);
    std::uint8_t* bytes = image->LockBuffer();
    const std::size_t size = std::size_t{image->GetPitch()} * height;
    if (fill) {
        std::mt19937 random(1);
        std::generate(bytes, bytes + size, [&] { return static_cast<std::uint8_t>(random()); });
    } else {
        std::fill(bytes, bytes + size, 0);
    }
    return image;
}

// Level 0 of 2048 x 2048 with random pixels (alpha included) and every level
// below it, down to 1 x 1.
std::vector<std::unique_ptr<dbtl::DImage>> MakeChain()
{
    std::vector<std::unique_ptr<dbtl::DImage>> levels;
    std::uint32_t side = 2048;
    levels.push_back(MakeImage(side, side, true));
    while (side > 1) {
        side /= 2;
        levels.push_back(MakeImage(side, side, false));
    }
    return levels;
}

std::int64_t ChainBytes(const std::vector<std::unique_ptr<dbtl::DImage>>& levels)
{
    std::int64_t bytes = 0;
    for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
        bytes += std::int64_t{levels[i]->GetPitch()} * levels[i]->GetHeight();
    }
    return bytes;
}

// Times `reduce` (source, destination) making every level of the chain from
// the one above.
template <class Reduce> void TimeChain(benchmark::State& state, Reduce reduce)
{
    auto levels = MakeChain();
    for (auto _ : state) {
        for (std::size_t i = 1; i < levels.size(); ++i) {
            reduce(*levels[i - 1], *levels[i]);
        }
        benchmark::DoNotOptimize(levels.back()->LockBuffer()[0]);
    }
    state.SetBytesProcessed(state.iterations() * ChainBytes(levels));
}

void MipChainOurs(benchmark::State& state)
{
    TimeChain(state, [](dbtl::DImage& src, dbtl::DImage& dst) {
        DimgMipmapBlit(dst, dst.GetWidth(), dst.GetHeight(), src, src.GetWidth(), src.GetHeight());
    });
}

// stb with a box filter and the alpha channel named: colour weighted by alpha,
// as the mipmap reducer does.
void MipChainStb(benchmark::State& state)
{
    TimeChain(state, [](dbtl::DImage& src, dbtl::DImage& dst) {
        stbir_resize_uint8_generic(src.LockBuffer(), static_cast<int>(src.GetWidth()),
                                   static_cast<int>(src.GetHeight()), static_cast<int>(src.GetPitch()),
                                   dst.LockBuffer(), static_cast<int>(dst.GetWidth()),
                                   static_cast<int>(dst.GetHeight()), static_cast<int>(dst.GetPitch()), 4, 3, 0,
                                   STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
    });
}

// libyuv's box filter averages 2 x 2 blocks without weighting by alpha.
void MipChainLibyuv(benchmark::State& state)
{
    TimeChain(state, [](dbtl::DImage& src, dbtl::DImage& dst) {
        libyuv::ARGBScale(src.LockBuffer(), static_cast<int>(src.GetPitch()), static_cast<int>(src.GetWidth()),
                          static_cast<int>(src.GetHeight()), dst.LockBuffer(), static_cast<int>(dst.GetPitch()),
                          static_cast<int>(dst.GetWidth()), static_cast<int>(dst.GetHeight()), libyuv::kFilterBox);
    });
}

constexpr std::uint32_t kLargeSide = 4096;
constexpr std::uint32_t kReducedSide = 3000;

// Times `reduce` (source, destination) making a 3000 x 3000 image of a
// 4096 x 4096 one.
template <class Reduce> void TimeReduction(benchmark::State& state, Reduce reduce)
{
    auto src = MakeImage(kLargeSide, kLargeSide, true);
    auto dst = MakeImage(kReducedSide, kReducedSide, false);
    for (auto _ : state) {
        reduce(*src, *dst);
        benchmark::DoNotOptimize(dst->LockBuffer()[0]);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{src->GetPitch()} * kLargeSide);
}

void ReductionOurs(benchmark::State& state)
{
    TimeReduction(state, [](dbtl::DImage& src, dbtl::DImage& dst) {
        DimgStretchBlit(dst, kReducedSide, kReducedSide, src, kLargeSide, kLargeSide);
    });
}

// stb's box filter without an alpha channel: every channel averaged alike, as
// the resampler does.
void ReductionStb(benchmark::State& state)
{
    TimeReduction(state, [](dbtl::DImage& src, dbtl::DImage& dst) {
        stbir_resize_uint8_generic(src.LockBuffer(), kLargeSide, kLargeSide, static_cast<int>(src.GetPitch()),
                                   dst.LockBuffer(), kReducedSide, kReducedSide, static_cast<int>(dst.GetPitch()), 4,
                                   STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX,
                                   STBIR_COLORSPACE_LINEAR, nullptr);
    });
}

void ReductionLibyuv(benchmark::State& state)
{
    TimeReduction(state, [](dbtl::DImage& src, dbtl::DImage& dst) {
        libyuv::ARGBScale(src.LockBuffer(), static_cast<int>(src.GetPitch()), kLargeSide, kLargeSide,
                          dst.LockBuffer(), static_cast<int>(dst.GetPitch()), kReducedSide, kReducedSide,
                          libyuv::kFilterBox);
    });
}

} // namespace

BENCHMARK(MipChainOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(MipChainStb)->Unit(benchmark::kMillisecond);
BENCHMARK(MipChainLibyuv)->Unit(benchmark::kMillisecond);
BENCHMARK(ReductionOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(ReductionStb)->Unit(benchmark::kMillisecond);
BENCHMARK(ReductionLibyuv)->Unit(benchmark::kMillisecond);
