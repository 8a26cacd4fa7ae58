// Lounge writer: the 272-byte records that the lounge program sends the game through its pipe.

#include "tools/lounge/lounge_writer.h"

#include <algorithm>
#include <cstring>

namespace lounge {

namespace {

constexpr size_t ADDRESS_OFFSET = 16;
constexpr size_t ADDRESS_FIELD = 256;

} // namespace

std::string record(uint32_t command, std::string_view address)
{
    std::string bytes(RECORD_SIZE, '\0');
    std::memcpy(bytes.data(), &command, sizeof command);
    std::copy_n(address.begin(), std::min(address.size(), ADDRESS_FIELD), bytes.begin() + ADDRESS_OFFSET);
    return bytes;
}

} // namespace lounge
