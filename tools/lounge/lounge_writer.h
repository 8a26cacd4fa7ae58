#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Writer of the records the lounge program sends the game through its pipe,
// 272 bytes each: the command (0 stop, 1 host, 2 join) in native byte order,
// 12 zero bytes, then the host's address as code page 932 bytes in a
// 256-byte field, zero-filled after it. An address of 256 bytes or more
// fills the field whole, with no terminator.
namespace lounge {

inline constexpr size_t RECORD_SIZE = 272;

std::string record(uint32_t command, std::string_view address = {});

} // namespace lounge
