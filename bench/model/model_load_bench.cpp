// Model loading beside one lfmReadData of the same file, and the indexed
// geometry compilation beside the plain scan, in the same run. Each
// iteration times both; the counters give the fastest time of each, their
// ratio (ours / peer) and the allocations of one load.
#include "base/dbtl/ddata.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm_codec.h"
#include "model/data/l3d_objectdata.h"
#include "tests/model/compile_literal.h"
#include "tools/l3do/l3do_compile.h"
#include "tools/l3do/l3do_writer.h"

#include "counted_allocations.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace {

using namespace tools::l3do;

// A message box hook that drops every message it is given.
void Quiet(const char*, const char*) {}

// Sends error reports from loading to Quiet instead of a message box.
void QuietEngine()
{
    lErrSetMessageBoxHook(&Quiet);
    lErrSetMode(0);
    lLogSetThreshold(1);
}

// About 20 MB: six skinned parts of 21500 corners with stored runtime
// groups, and two animations of 20 tracks of 100 keys.
const std::string& LargeModelFile()
{
    // Built on first use and kept for the process. The call comes before the timed loop, so
    // writing the model is never timed.
    static const std::string file = [] {
        Model model;
        model.name = "large";
        for (std::uint32_t i = 0; i < 6; ++i)
            model.parts.push_back(RandomSkinnedPart(100 + i, 2, 21500, 40, 4));
        // Compiles the parts' runtime groups before writing, so the file carries them stored.
        CompileRuntimeGroups(model);
        for (std::uint32_t a = 0; a < 2; ++a) {
            Anim anim;
            anim.name = "anim" + std::to_string(a);
            anim.endFrame = 100;
            for (std::uint32_t t = 0; t < 20; ++t) {
                // The first field runs through 1..6 and the second through 1..10 as t goes from 0
                // to 19.
                Track track{1 + t % 6, 1 + t % 10, {}, {}};
                for (std::uint32_t k = 0; k < 100; ++k)
                    track.keys.push_back(Key{k, 0, {0, static_cast<float>(k), 0}, {0, 0, 0, 1}, {1, 1, 1}});
                anim.tracks.push_back(track);
            }
            model.anims.push_back(anim);
        }
        return WriteModel(model, kLatestVersion);
    }();
    return file;
}

// Copies the bytes into a counted buffer that OpenMemory can read from in place.
dbtl::rcptr<unsigned char> Block(const std::string& bytes)
{
    dbtl::rcptr<unsigned char> block;
    block.Alloc(bytes.size());
    std::memcpy(block.Get(), bytes.data(), bytes.size());
    return block;
}

void Report(benchmark::State& state, double ours, double peer, const char* oursName, const char* peerName)
{
    state.counters[oursName] = ours * 1e3;
    state.counters[peerName] = peer * 1e3;
    state.counters["time_ratio"] = ours / peer;
}

void LoadAgainstReadData(benchmark::State& state)
{
    QuietEngine();
    const std::string& file = LargeModelFile();
    // One block, made outside the loop, is read by both halves of every iteration.
    const dbtl::rcptr<unsigned char> block = Block(file);
    const auto size = static_cast<std::int64_t>(file.size());
    double ours = std::numeric_limits<double>::max();
    double peer = std::numeric_limits<double>::max();
    std::uint64_t loadAllocations = 0;
    for (auto _ : state) {
        const double start = Seconds();
        {
            dbtl::DData stream;
            // A fresh stream for each half, so each starts reading at the first byte.
            stream.OpenMemory("large.dgo", block, size, dbtl::DData::kRead);
            dbtl::rcptr<L3DObjectData> data;
            data.Create();
            // Only the allocations made inside Load are counted, not those of the stream or of
            // Create. The last iteration's count is the one reported.
            const std::uint64_t before = allocations.load(std::memory_order_relaxed);
            data->Load(stream);
            loadAllocations = allocations.load(std::memory_order_relaxed) - before;
            benchmark::DoNotOptimize(data.Get());
        }
        const double middle = Seconds();
        {
            dbtl::DData stream;
            stream.OpenMemory("large.dgo", block, size, dbtl::DData::kRead);
            dbtl::rcptr<unsigned char> bytes;
            // The peer also allocates a buffer the size of the file, so both halves pay for
            // holding the data.
            bytes.Alloc(file.size());
            // One bulk read of the whole file, the floor that Load's parsing is measured against.
            lfmReadData(bytes.Get(), size, stream);
            benchmark::DoNotOptimize(bytes.Get());
        }
        const double end = Seconds();
        // The least time of each half over all iterations.
        ours = std::min(ours, middle - start);
        peer = std::min(peer, end - middle);
    }
    // Decimal megabytes of the written file.
    state.counters["megabytes"] = static_cast<double>(file.size()) / 1e6;
    state.counters["load_allocs"] = static_cast<double>(loadAllocations);
    Report(state, ours, peer, "load_ms", "readdata_ms");
}

void CompileAgainstPlainScan(benchmark::State& state)
{
    QuietEngine();
    Model model;
    // A single part of 10000 corners.
    model.parts = {RandomSkinnedPart(7, 1, 10000, 60, 4)};
    const std::string file = WriteModel(model, kLatestVersion);
    const dbtl::rcptr<unsigned char> block = Block(file);
    dbtl::DData stream;
    stream.OpenMemory("part.dgo", block, static_cast<std::int64_t>(file.size()), dbtl::DData::kRead);
    dbtl::rcptr<L3DObjectData> data;
    data.Create();
    // Loaded once before the loop. Every iteration compiles this same part both ways.
    data->Load(stream);
    L3DPartData& part = *data->parts.GetHead();
    double ours = std::numeric_limits<double>::max();
    double peer = std::numeric_limits<double>::max();
    for (auto _ : state) {
        const double start = Seconds();
        // The indexed compile is timed first, then the plain scan on the same part.
        part.CompileRuntime();
        const double middle = Seconds();
        CompileRuntimeLiterally(part);
        const double end = Seconds();
        ours = std::min(ours, middle - start);
        peer = std::min(peer, end - middle);
    }
    Report(state, ours, peer, "compile_ms", "scan_ms");
}

// Fixed iteration counts keep the large load from running too many times.
BENCHMARK(LoadAgainstReadData)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(CompileAgainstPlainScan)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
