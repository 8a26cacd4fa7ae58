#pragma once

namespace text {

// Lead byte of a double-byte character in code page 932, by the code page's
// fixed rule rather than the C library's locale. The byte after a lead byte
// is its trail byte and may be any value, including '\', '|' and letters.
constexpr bool isSjisLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

constexpr bool isSjisLeadByte(char byte)
{
    return isSjisLeadByte(static_cast<unsigned char>(byte));
}

} // namespace text
