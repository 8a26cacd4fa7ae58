#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// An 8-bit RGB or RGBA PNG of packed rows (width x 3 or 4 bytes each, top
// row first). False, with the reason in `error`, when libpng refuses.
bool EncodePng(std::uint32_t width, std::uint32_t height, bool alpha, const std::vector<std::uint8_t>& rows,
               std::string& out, std::string& error);

} // namespace tools
