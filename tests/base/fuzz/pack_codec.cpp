// Reads arbitrary bytes through the pack field codec: the first byte of each
// step picks the field to read next. Fatal errors end a run as they end the
// engine's, with LExceptGame.
#include "base/dbtl/ddata.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm_codec.h"

#include <cstdint>
#include <cstring>

namespace {

void Quiet(const char*, const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lErrSetMessageBoxHook(&Quiet);
    lErrSetMode(0);
    dbtl::rcptr<unsigned char> block;
    block.Alloc(size + 1);
    std::memcpy(block.Get(), data, size);
    dbtl::DData stream;
    stream.OpenMemory("fuzz.bin", block, static_cast<std::int64_t>(size), dbtl::DData::kRead);
    alignas(16) unsigned char loaded[256] = {};
    try {
        for (int step = 0; step < 64; ++step) {
            switch (lfmReadU8(stream) % 5) {
            case 0:
                lfmReadU32(stream);
                break;
            case 1:
                lfmReadF32(stream);
                break;
            case 2: {
                dbtl::DString text;
                lfmReadString(stream, text);
                break;
            }
            case 3: {
                dbtl::rcarray<std::uint64_t> reference;
                lfmReadRef(reference, stream, loaded, sizeof loaded);
                for (std::uint32_t i = 0; i < reference.count; ++i)
                    reference.items[i] ^= 1; // every element must lie inside the block
                break;
            }
            default: {
                char buffer[64];
                lfmReadData(buffer, lfmReadU8(stream) % sizeof buffer, stream);
                break;
            }
            }
        }
    } catch (const LExceptGame&) {
    }
    return 0;
}
