// Unsigned numbers of settings text: blanks, sign, base prefix, digits and saturation at 32 bits.

#include "base/kov/kovnumber.h"

#include "base/kov/kovchar.h"

#include <algorithm>

namespace {

// Any value at or past this is beyond 32 bits. Growing values stop here, so
// that however many digits follow, they are all read and nothing wraps.
constexpr uint64_t kBeyond32Bits = 0x1'0000'0000;

bool isCBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The base the prefix at `p` gives; `p` moves past a "0x" prefix. A lone
// leading 0 stays, being a digit of its octal number.
int readBase(const char16_t*& p)
{
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && kovDigitValue(p[2]) < 16) {
        p += 2;
        return 16;
    }
    return p[0] == u'0' ? 8 : 10;
}

} // namespace

uint32_t kovStrToUnsigned(const char16_t* text, KovNumberLead lead, const char16_t** end)
{
    const char16_t* p = text;
    if (lead == KOV_NUMBER_AFTER_BLANKS) {
        while (isCBlank(*p))
            ++p;
    }
    const bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+')
        ++p;
    const int base = readBase(p);
    const char16_t* digits = p;
    uint64_t value = 0;
    for (; kovDigitValue(*p) < base; ++p)
        value = std::min(value * static_cast<uint64_t>(base) + static_cast<uint64_t>(kovDigitValue(*p)), kBeyond32Bits);
    if (end)
        *end = p == digits ? text : p;
    if (value >= kBeyond32Bits)
        return 0xFFFFFFFFu;
    const uint32_t magnitude = static_cast<uint32_t>(value);
    return negative ? 0u - magnitude : magnitude;
}
