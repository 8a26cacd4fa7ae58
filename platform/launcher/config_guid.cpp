/*
 * Converts a GUID to and from the launcher's text form. wordsOf lays the GUID's fields out as 16
 * bytes in memory order and packs each run of four bytes into a 32-bit word, lowest byte first;
 * guidOf undoes that packing. The public pair formats the four words as text or scans them back.
 * Parsing walks a single pointer through the string, so each word starts where the previous
 * separator ended.
 */
#include "platform/launcher/config_guid.h"

#include "base/kov/kovformat.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

std::array<uint32_t, 4> wordsOf(const GUID& guid)
{
    uint8_t bytes[16];
    // Copying each field's own bytes keeps them in memory order, whatever byte order the host uses
    // for Data1 to Data3.
    std::memcpy(bytes, &guid.Data1, 4);
    std::memcpy(bytes + 4, &guid.Data2, 2);
    std::memcpy(bytes + 6, &guid.Data3, 2);
    std::memcpy(bytes + 8, guid.Data4, 8);
    std::array<uint32_t, 4> words{};
    for (size_t i = 0; i < 16; ++i)
        words[i / 4] |= static_cast<uint32_t>(bytes[i]) << (8 * (i % 4));
    return words;
}

GUID guidOf(const std::array<uint32_t, 4>& words)
{
    uint8_t bytes[16];
    for (size_t i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    GUID guid{};
    std::memcpy(&guid.Data1, bytes, 4);
    std::memcpy(&guid.Data2, bytes + 4, 2);
    std::memcpy(&guid.Data3, bytes + 6, 2);
    std::memcpy(guid.Data4, bytes + 8, 8);
    return guid;
}

int32_t hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// One hexadecimal word as a scanner reads it: blanks, a sign, an optional
// "0x", the digits (wrapping at 32 bits). False when no digit is there.
bool readWord(const char16_t*& p, uint32_t& word)
{
    // Blanks here are space and the control characters tab through carriage return.
    while (*p == u' ' || (*p >= u'\t' && *p <= u'\r'))
        ++p;
    const bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+')
        ++p;
    // The prefix is skipped only when a hex digit follows it. So "0x" alone reads as the word 0
    // and leaves p on the x.
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && hexDigit(p[2]) >= 0)
        p += 2;
    if (hexDigit(*p) < 0)
        return false;
    uint32_t value = 0;
    // The value keeps only the low 32 bits, so digits beyond eight push the high ones out.
    for (; hexDigit(*p) >= 0; ++p)
        value = value * 16 + static_cast<uint32_t>(hexDigit(*p));
    // A minus sign negates modulo 2^32; "-1" gives 0xffffffff.
    word = negative ? 0u - value : value;
    return true;
}

} // namespace

std::u16string _kovMswConfigGuidText(const GUID& guid)
{
    const std::array<uint32_t, 4> words = wordsOf(guid);
    std::array<char16_t, 64> text;
    // Four words of up to eight digits plus three separators need 35 units, well inside the
    // 64-unit buffer.
    kovStrFormat(text.data(), text.size(), u"%x_%x_%x_%x", words[0], words[1], words[2], words[3]);
    return text.data();
}

GUID _kovMswConfigParseGuid(const std::u16string& text)
{
    std::array<uint32_t, 4> words{};
    const char16_t* p = text.c_str();
    for (size_t i = 0; i < words.size(); ++i) {
        // After a failed word, it and every later word stay 0.
        if (!readWord(p, words[i]))
            break;
        // A "_" must follow each of the first three words. Text after the fourth word is ignored.
        if (i + 1 < words.size() && *p++ != u'_')
            break;
    }
    return guidOf(words);
}
