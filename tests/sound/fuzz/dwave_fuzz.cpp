#include "sound/dwave.h"

#include "dwave_seeds.h"

#include <cstdint>
#include <cstring>
#include <vector>

// libvorbisfile itself leaks a few bytes on some damaged headers; leaks
// with one of its frames on the stack are the library's, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisfile.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    dwave_seeds::WriteIntoEmptyCorpora(*argc, *argv);
    return 0;
}

// Opens any bytes as a sound and decodes them whole, twice, with a rewind
// and odd-sized reads between.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dbtl::rcptr<unsigned char> block;
    block.Alloc(size + 1);
    if (size > 0)
        std::memcpy(block.Get(), data, size);
    dbtl::DData source;
    if (!source.OpenMemory("fuzz.wav", block, static_cast<int64_t>(size), dbtl::DData::kRead))
        return 0;
    dbtl::DWave wave;
    if (!wave.Open(source) || !wave.BeginDecode())
        return 0;
    std::vector<uint8_t> buffer(4099);
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t piece = pass == 0 ? 4099 : 17;
        while (wave.Read(buffer.data(), piece) > 0) {
        }
        wave.Rewind();
    }
    wave.EndDecode();
    return 0;
}
