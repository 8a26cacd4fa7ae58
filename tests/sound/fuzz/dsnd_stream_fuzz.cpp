#include "platform/sound/headless_output.h"
#include "sound/dsnd_list.h"
#include "sound/dsnd_manager.h"
#include "sound/dsnd_stream.h"

#include "dwave_seeds.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The streamed path over any bytes: two playlist entries with loop counts
// from the input, then the halves a stream's worker would fill and copy,
// a bounded number of them. A fill that never ends shows as a time-out.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisfile.so\n";
}

namespace {

// Byte 0: the two loop counts; byte 1: where the first file ends, in 256ths
// of the rest; then both files.
std::vector<std::string> Seeds()
{
    std::vector<std::string> seeds;
    for (const std::string& file : dwave_seeds::All())
        seeds.push_back(std::string("\x05\x80", 2) + file + file);
    return seeds;
}

std::int32_t LoopCount(std::uint8_t code)
{
    const std::int32_t counts[4] = {0, -1, 1, 2};
    return counts[code & 3];
}

bool Add(dbtl::DsndList& list, const std::uint8_t* data, std::size_t size, std::int32_t loopCount)
{
    dbtl::rcptr<unsigned char> block;
    block.Alloc(size + 1);
    if (size > 0)
        std::memcpy(block.Get(), data, size);
    dbtl::DData file;
    return file.OpenMemory("fuzz.ogg", block, static_cast<std::int64_t>(size), dbtl::DData::kRead) &&
           list.Add(file, loopCount);
}

dbtl::DsndManager& Manager()
{
    static dbtl::DsndManager* const manager = [] {
        dsound::SelectSoundDriver(std::make_shared<dsound::HeadlessSoundDriver>());
        auto* made = new dbtl::DsndManager;
        made->Create(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(1)));
        return made;
    }();
    return *manager;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    dwave_seeds::WriteIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t rest = size - 2;
    const std::size_t split = data[1] * rest / 256;
    dbtl::rcptr<dbtl::DsndList> playlist;
    playlist.Create();
    Add(*playlist, data + 2, split, LoopCount(data[0]));
    Add(*playlist, data + 2 + split, rest - split, LoopCount(data[0] >> 2));
    dbtl::rcptr<dbtl::DsndStream> stream = Manager().CreateStream(playlist);
    if (!stream)
        return 0;
    playlist->Rewind();
    playlist->_GetCurrent()->wave.BeginDecode();
    const std::uint32_t half = playlist->_GetFirst()->wave.format.nAvgBytesPerSec;
    std::uint32_t offset = 0;
    for (int i = 0; i < 6; ++i) {
        const bool ranOut = stream->_FillBuffer();
        stream->_WriteHalf(offset);
        offset = offset == 0 ? half : 0;
        if (ranOut)
            break;
    }
    return 0;
}
