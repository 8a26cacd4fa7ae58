/*
 * Reads the leading number of a UTF-16 script item by copying its ASCII characters into a narrow
 * string and handing that to std::from_chars. The sign is split off first, because from_chars
 * takes no leading plus, and applied at the end.
 */
#include "battle/units/ab_text_number.h"

#include <charconv>
#include <limits>
#include <string>

namespace ab {

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

float readTextNumber(const char16_t* p)
{
    std::string ascii;
    if (*p == u'+' || *p == u'-')
        ascii += static_cast<char>(*p++);
    const size_t signLength = ascii.size();
    while (isDigit(*p))
        ascii += static_cast<char>(*p++);
    if (*p == u'.') {
        ascii += '.';
        ++p;
        while (isDigit(*p))
            ascii += static_cast<char>(*p++);
    }
    // Only a sign, or a sign and a lone point, reads as 0: "-" and "." give 0, while "5." and ".5"
    // go on.
    if (ascii.size() == signLength || (ascii.size() == signLength + 1 && ascii.back() == '.'))
        return 0.0f;
    // The exponent is appended only when a digit follows e and its sign, so "2e" and "2e+" read as
    // 2.
    if (*p == u'e' || *p == u'E') {
        const char16_t* q = p + 1;
        std::string exponent = "e";
        if (*q == u'+' || *q == u'-')
            exponent += static_cast<char>(*q++);
        if (isDigit(*q)) {
            while (isDigit(*q))
                exponent += static_cast<char>(*q++);
            ascii += exponent;
        }
    }
    const char* first = ascii.c_str();
    bool negative = false;
    if (*first == '+' || *first == '-') {
        negative = *first == '-';
        ++first;
    }
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(first, ascii.c_str() + ascii.size(), value);
    // from_chars reports out of range for both overflow and underflow; the "e-" check tells them
    // apart: "1e-60" gives 0 and "1e60" the largest float.
    if (result.ec == std::errc::result_out_of_range) {
        // Too small rounds to 0, too large stops at the largest float.
        const bool tiny = ascii.find("e-") != std::string::npos;
        value = tiny ? 0.0f : std::numeric_limits<float>::max();
    } else if (result.ec != std::errc{}) {
        value = 0.0f;
    }
    // The sign is applied last, so "-1e60" gives minus the largest float and "-0" gives -0.0.
    return negative ? -value : value;
}

} // namespace ab
