// Reads arbitrary bytes as a lounge record (cut or zero-filled to its size).
#include "game/config/config.h"
#include "game/net/lounge_record.h"

#include "tools/lounge/lounge_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    namespace fs = std::filesystem;
    const std::string seeds[] = {lounge::record(1), lounge::record(2, "127.0.0.1"), lounge::record(0),
        lounge::record(2, std::string(256, 'h'))};
    for (int i = 1; i < *argc; ++i) {
        std::error_code ignored;
        const fs::path directory = (*argv)[i];
        if ((*argv)[i][0] == '-' || !fs::is_directory(directory, ignored) || !fs::is_empty(directory, ignored))
            continue;
        for (size_t s = 0; s < std::size(seeds); ++s)
            std::ofstream(directory / ("seed" + std::to_string(s)), std::ios::binary) << seeds[s];
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::array<uint8_t, Config::LOUNGE_RECORD_SIZE> bytes{};
    std::copy_n(data, std::min(size, bytes.size()), bytes.begin());
    const LoungeRecord record = loungeReadRecord(bytes.data());
    if (record.address.size() > LOUNGE_ADDRESS_LIMIT || record.address.find(u'\0') != std::u16string::npos)
        __builtin_trap();
    return 0;
}
