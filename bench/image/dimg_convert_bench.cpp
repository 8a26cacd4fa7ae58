// The hot pixel conversions of the transfers beside libyuv doing the same
// conversion on the same pixels, in the same run. Each iteration times both;
// the counters give megapixels per second of each and the time ratio
// (ours / libyuv: below 1 is faster than the peer).
#include "image/dbtl/dimage.h"
#include "image/dimg_blit.h"
#include "image/dimg_kind.h"

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include <time.h>

namespace {

// <chrono> does not compile under the tree's CP932 execution character set
// (its "µs" suffix has no CP932 form), so the clock is read directly.
double Seconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// libyuv's names describe words (ARGB: B, G, R, A in memory; ABGR: R, G, B, A;
// RGB24: B, G, R), ours describe bytes in memory.
using PeerFunction = int (*)(const std::uint8_t*, int, std::uint8_t*, int, int, int);

void Randomise(dbtl::DImage& image)
{
    std::mt19937 random(7);
    std::uint8_t* bytes = image.LockBuffer();
    for (std::size_t i = 0; i < std::size_t{image.GetPitch()} * image.GetHeight(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(random());
    }
}

void Compare(benchmark::State& state, std::uint32_t dstKind, std::uint32_t srcKind, PeerFunction peer)
{
    const auto side = static_cast<std::uint32_t>(state.range(0));
    dbtl::DImage source;
    dbtl::DImage ours;
    dbtl::DImage theirs;
    if (!source.Create(side, side, srcKind) || !ours.Create(side, side, dstKind) ||
        !theirs.Create(side, side, dstKind)) {
        state.SkipWithError("image creation failed");
        return;
    }
    Randomise(source);
    double oursSeconds = 0;
    double peerSeconds = 0;
    for (auto _ : state) {
        const double start = Seconds();
        DimgBlit(ours, source, side, side, side, side, 0);
        const double middle = Seconds();
        peer(source.LockTop(), static_cast<int>(source.GetPitch()), theirs.LockTop(),
             static_cast<int>(theirs.GetPitch()), static_cast<int>(side), static_cast<int>(side));
        const double end = Seconds();
        benchmark::ClobberMemory();
        oursSeconds += middle - start;
        peerSeconds += end - middle;
    }
    const double megapixels = double(side) * side * static_cast<double>(state.iterations()) / 1e6;
    state.counters["dimg_MPps"] = megapixels / oursSeconds;
    state.counters["libyuv_MPps"] = megapixels / peerSeconds;
    state.counters["time_ratio"] = oursSeconds / peerSeconds;
}

void Bgr888ToBgra8888(benchmark::State& state) { Compare(state, DIMG_BGRA8888, DIMG_BGR888, libyuv::RGB24ToARGB); }
void Rgba8888ToBgra8888(benchmark::State& state) { Compare(state, DIMG_BGRA8888, DIMG_RGBA8888, libyuv::ABGRToARGB); }
void Bgra8888ToRgba8888(benchmark::State& state) { Compare(state, DIMG_RGBA8888, DIMG_BGRA8888, libyuv::ARGBToABGR); }
void Bgra8888ToRgb565(benchmark::State& state) { Compare(state, DIMG_RGB565, DIMG_BGRA8888, libyuv::ARGBToRGB565); }
void Bgra8888ToArgb4444(benchmark::State& state)
{
    Compare(state, DIMG_ARGB4444, DIMG_BGRA8888, libyuv::ARGBToARGB4444);
}
void Bgra8888ToArgb1555(benchmark::State& state)
{
    Compare(state, DIMG_ARGB1555, DIMG_BGRA8888, libyuv::ARGBToARGB1555);
}

// 256: source and destination in the level-2 cache; 1024: in the last level; 2048: memory.
#define DIMG_SIDES Arg(256)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond)
BENCHMARK(Bgr888ToBgra8888)->DIMG_SIDES;
BENCHMARK(Rgba8888ToBgra8888)->DIMG_SIDES;
BENCHMARK(Bgra8888ToRgba8888)->DIMG_SIDES;
BENCHMARK(Bgra8888ToRgb565)->DIMG_SIDES;
BENCHMARK(Bgra8888ToArgb4444)->DIMG_SIDES;
BENCHMARK(Bgra8888ToArgb1555)->DIMG_SIDES;
#undef DIMG_SIDES

} // namespace
