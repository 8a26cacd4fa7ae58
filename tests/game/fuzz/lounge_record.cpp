// Reads arbitrary bytes as a lounge record (cut or zero-filled to its size).
#include "game/config/config.h"
#include "game/net/lounge_record.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::array<uint8_t, Config::LOUNGE_RECORD_SIZE> bytes{};
    std::copy_n(data, std::min(size, bytes.size()), bytes.begin());
    const LoungeRecord record = loungeReadRecord(bytes.data());
    if (record.address.size() > LOUNGE_ADDRESS_LIMIT || record.address.find(u'\0') != std::u16string::npos)
        __builtin_trap();
    return 0;
}
