// 60 s of 44.1 kHz stereo Ogg Vorbis through the music path, as a stream's
// worker runs it but without the waits and without mixing: a playlist of the
// file, a stream on the headless device, then half after half decoded by
// _FillBuffer and copied into the device buffer until the playlist has run
// out. The peer is a plain ov_read loop over the same in-memory file, opened
// and cleared in each iteration as the playlist is. The ratio of the two
// times is the figure to watch (goal: at most 1.05).

#include "platform/sound/headless_output.h"
#include "sound/dsnd_list.h"
#include "sound/dsnd_manager.h"
#include "sound/dsnd_stream.h"
#include "tests/sound/mp3_fixtures.h"
#include "tools/ogg/ogg_vorbis_writer.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 60.0;

const std::string& File()
{
    static const std::string file = [] {
        tools::OggVorbisLink link;
        link.rate = kRate;
        link.samples = mp3_test::TestSignal(kRate, 2, kSeconds);
        std::string bytes;
        std::string error;
        return tools::WriteOggVorbis({link}, bytes, error) ? bytes : std::string();
    }();
    return file;
}

void ReportRealTime(benchmark::State& state)
{
    state.counters["realtime"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void MusicPath(benchmark::State& state)
{
    const std::string& file = File();
    if (file.empty()) {
        state.SkipWithError("the Ogg Vorbis writer failed");
        return;
    }
    auto driver = std::make_shared<dsound::HeadlessSoundDriver>();
    dsound::SelectSoundDriver(driver);
    dbtl::DsndManager manager;
    manager.Create(reinterpret_cast<HWND>(static_cast<uintptr_t>(1)));
    dbtl::rcptr<unsigned char> block;
    block.Alloc(file.size());
    std::memcpy(block.Get(), file.data(), file.size());
    for (auto _ : state) {
        dbtl::DData source;
        source.OpenMemory("music.ogg", block, static_cast<std::int64_t>(file.size()), dbtl::DData::kRead);
        dbtl::rcptr<dbtl::DsndList> playlist;
        playlist.Create();
        playlist->Add(source, 0);
        dbtl::rcptr<dbtl::DsndStream> stream = manager.CreateStream(playlist);
        playlist->Rewind();
        playlist->_GetCurrent()->wave.BeginDecode();
        const std::uint32_t half = playlist->_GetFirst()->wave.format.nAvgBytesPerSec;
        std::uint32_t offset = 0;
        bool ranOut = false;
        while (!ranOut) {
            ranOut = stream->_FillBuffer();
            stream->_WriteHalf(offset);
            offset = offset == 0 ? half : 0;
        }
        benchmark::ClobberMemory();
    }
    manager.Release();
    dsound::SelectSoundDriver(nullptr);
    ReportRealTime(state);
}

struct MemoryFile {
    const std::string* bytes;
    std::size_t position;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source)
{
    auto* f = static_cast<MemoryFile*>(source);
    const size_t n = std::min(size * count, f->bytes->size() - f->position);
    std::memcpy(out, f->bytes->data() + f->position, n);
    f->position += n;
    return size == 0 ? 0 : n / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(source);
    const ogg_int64_t base = whence == SEEK_SET ? 0
        : whence == SEEK_CUR                    ? static_cast<ogg_int64_t>(f->position)
                                                : static_cast<ogg_int64_t>(f->bytes->size());
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(f->bytes->size()))
        return -1;
    f->position = static_cast<std::size_t>(target);
    return 0;
}

long TellMemory(void* source)
{
    return static_cast<long>(static_cast<MemoryFile*>(source)->position);
}

void PlainOvRead(benchmark::State& state)
{
    const std::string& file = File();
    if (file.empty()) {
        state.SkipWithError("the Ogg Vorbis writer failed");
        return;
    }
    static char pcm[4096];
    for (auto _ : state) {
        MemoryFile source{&file, 0};
        OggVorbis_File vorbis;
        ov_open_callbacks(&source, &vorbis, nullptr, 0, {ReadMemory, SeekMemory, nullptr, TellMemory});
        int link = 0;
        while (ov_read(&vorbis, pcm, sizeof pcm, 0, 2, 1, &link) > 0) {
        }
        ov_clear(&vorbis);
        benchmark::ClobberMemory();
    }
    ReportRealTime(state);
}

BENCHMARK(MusicPath)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainOvRead)->Unit(benchmark::kMillisecond);

} // namespace
