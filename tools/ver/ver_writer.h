#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Writer of the game's version file "ver": the version number alone, as a
// big-endian u32.
namespace ver {

std::string encode(uint32_t version);

// A version number as the command takes it: decimal, or hexadecimal after
// "0x"; nothing for any other text or a value above 32 bits.
std::optional<uint32_t> parseNumber(std::string_view text);

// Writes the file through a temporary file; false with the reason in
// `error` when that fails.
bool write(const std::string& path, uint32_t version, std::string& error);

} // namespace ver
