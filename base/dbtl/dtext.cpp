// Base library: bounded copies of text, and Shift-JIS text to and from 16-bit character codes.

#include "base/dbtl/dtext.h"

#include "base/text/sjis.h"

#include <cstring>

namespace dbtl {

void DStrCopyN(char* destination, const char* text, std::size_t n)
{
    // With no room at all, not even a terminator is written.
    if (n == 0)
        return;
    std::size_t i = 0;
    if (text) {
        // i + 1 < n keeps one slot for the terminator: n = 4 with "abcdef" copies "abc".
        for (; i + 1 < n && text[i] != '\0'; ++i)
            destination[i] = text[i];
    }
    // A null text yields an empty string.
    destination[i] = '\0';
}

std::size_t DSjisToCodes(const char* text, std::uint16_t* codes, std::size_t n)
{
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < n && text[i] != '\0') {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (text::isSjisLeadByte(byte)) {
            // A lead byte with no trail inside n, or one right before the terminator, is dropped
            // rather than stored as a one-byte code.
            if (i + 1 >= n || text[i + 1] == '\0')
                break;
            // Example: lead 0x82 and trail 0xA0 give 0x82 * 256 + 0xA0 = 0x82A0.
            codes[count++] = static_cast<std::uint16_t>(byte * 256 + static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            codes[count++] = byte;
            ++i;
        }
    }
    codes[count] = 0;
    return count;
}

std::vector<std::uint16_t> DSjisToCodesAll(const char* text)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    std::vector<std::uint16_t> codes(length + 1);
    // length + 1 slots meet DSjisToCodes' n + 1 rule, and the resize drops the trailing 0 code and
    // any unused slots. A null or empty text returns an empty vector without converting.
    codes.resize(length ? DSjisToCodes(text, codes.data(), length) : 0);
    return codes;
}

std::size_t DCodesToSjis(char* bytes, const std::uint16_t* codes, std::size_t n)
{
    std::size_t written = 0;
    for (std::size_t i = 0; i < n && codes[i] != 0; ++i) {
        // Only codes of 256 and up emit a high byte: 0x82A0 gives 0x82 then 0xA0, while 0x41 gives
        // one byte.
        if (codes[i] >= 256)
            bytes[written++] = static_cast<char>(codes[i] >> 8);
        bytes[written++] = static_cast<char>(codes[i] & 0xFF);
    }
    bytes[written] = '\0';
    return written + 1;
}

std::string DCodesToSjisAll(const std::vector<std::uint16_t>& codes)
{
    // Two bytes per code plus the terminator is the largest possible output; the resize takes off
    // the terminator that the return value counts.
    std::string bytes(codes.size() * 2 + 1, '\0');
    bytes.resize(DCodesToSjis(bytes.data(), codes.data(), codes.size()) - 1);
    return bytes;
}

} // namespace dbtl
