#pragma once

#include <cstddef>
#include <string_view>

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

// The length of the longest prefix of `s` of at most `limit` bytes that does
// not split a double-byte character (a lead byte at the very end of `s`
// stands alone).
constexpr std::size_t sjisCutLength(std::string_view s, std::size_t limit)
{
    std::size_t end = 0;
    while (end < s.size()) {
        const std::size_t next = end + (isSjisLeadByte(s[end]) && end + 1 < s.size() ? 2 : 1);
        if (next > limit)
            break;
        end = next;
    }
    return end;
}

} // namespace text
