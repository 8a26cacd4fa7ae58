// Opens arbitrary bytes as a "DMF " container and reads every member.
#include "base/dbtl/ddata.h"
#include "base/dbtl/dexcept.h"
#include "base/dbtl/dmfile.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dbtl::rcptr<unsigned char> block;
    block.Alloc(size + 1);
    std::memcpy(block.Get(), data, size);
    dbtl::DData source;
    source.OpenMemory("fuzz.dmf", block, static_cast<std::int64_t>(size), dbtl::DData::kRead);
    dbtl::DMFile container;
    if (!container.Open(source))
        return 0;
    for (const auto& entry : container.ListEntries()) {
        dbtl::DData member;
        if (!container.OpenData(member, entry.first.c_str()))
            __builtin_trap(); // a listed member must open
        char buffer[256];
        while (member.Read(sizeof buffer, buffer) > 0) {
        }
    }
    return 0;
}
