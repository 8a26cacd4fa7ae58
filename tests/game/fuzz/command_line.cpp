// Reads arbitrary UTF-16 text as the program's command line.
#include "game/config/config.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string line(size / 2, u'\0');
    std::memcpy(line.data(), data, line.size() * 2);
    Config config;
    const int result = config.readCommandLine(line.c_str());
    if (result != 0 && !config.lounge)
        __builtin_trap();
    return 0;
}
