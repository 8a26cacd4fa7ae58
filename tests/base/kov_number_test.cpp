#include "base/kov/kovnumber.h"

#include "base/kov/kovutf8.h"

#include <gtest/gtest.h>

namespace kovnumbertest {

struct NumberCase {
    const char16_t* text;
    KovNumberLead lead;
    uint32_t value;
    size_t stop; // offset of `end`; 0 as well when no digit was read
};

constexpr KovNumberLead AT_START = KOV_NUMBER_AT_START;
constexpr KovNumberLead AFTER_BLANKS = KOV_NUMBER_AFTER_BLANKS;

TEST(KovNumber, ReadsSignPrefixDigitsAndSaturatesTable)
{
    const NumberCase cases[] = {
        // Decimal, and what ends a number.
        {u"1234", AT_START, 1234, 4},
        {u"12abc", AT_START, 12, 2},
        {u"7 8", AFTER_BLANKS, 7, 1},
        {u"4294967295", AT_START, 0xFFFFFFFF, 10},
        // Signs: '-' wraps, one sign only, nothing between sign and digits.
        {u"+7", AT_START, 7, 2},
        {u"-1", AT_START, 0xFFFFFFFF, 2},
        {u"-4294967295", AFTER_BLANKS, 1, 11},
        {u"-0", AT_START, 0, 2},
        {u"--5", AT_START, 0, 0},
        {u"+-5", AFTER_BLANKS, 0, 0},
        {u"- 5", AFTER_BLANKS, 0, 0},
        // Prefixes: hexadecimal only when a hexadecimal digit follows "0x".
        {u"0x1F4", AT_START, 500, 5},
        {u"0X1fg", AT_START, 31, 4},
        {u"-0xA", AFTER_BLANKS, 0xFFFFFFF6, 4},
        {u"0x", AT_START, 0, 1},
        {u"0xg", AFTER_BLANKS, 0, 1},
        {u"0", AT_START, 0, 1},
        {u"010", AT_START, 8, 3},
        {u"078", AFTER_BLANKS, 7, 2},
        {u"08", AT_START, 0, 1},
        // Beyond 32 bits: every digit is read, the value is the largest,
        // even after a '-'.
        {u"4294967296", AT_START, 0xFFFFFFFF, 10},
        {u"0x100000000", AT_START, 0xFFFFFFFF, 11},
        {u"040000000000", AFTER_BLANKS, 0xFFFFFFFF, 12},
        {u"037777777777", AT_START, 0xFFFFFFFF, 12},
        {u"123456789012345678901234567890 1", AFTER_BLANKS, 0xFFFFFFFF, 30},
        {u"-4294967296", AT_START, 0xFFFFFFFF, 11},
        {u"-0xFFFFFFFFFFFFFFFFF", AFTER_BLANKS, 0xFFFFFFFF, 20},
        // No number at all.
        {u"", AT_START, 0, 0},
        {u"", AFTER_BLANKS, 0, 0},
        {u"-", AT_START, 0, 0},
        {u"+", AFTER_BLANKS, 0, 0},
        {u"x1", AT_START, 0, 0},
        {u"\uFF11\uFF12", AFTER_BLANKS, 0, 0},
        // Blanks: the C set, skipped only when the caller allows them.
        {u" 5", AT_START, 0, 0},
        {u" 5", AFTER_BLANKS, 5, 2},
        {u"\t\n\v\f\r -6", AFTER_BLANKS, 0xFFFFFFFA, 8},
        {u"   ", AFTER_BLANKS, 0, 0},
        {u"\u30005", AFTER_BLANKS, 0, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(kovUtf16ToUtf8(c.text) + (c.lead == AT_START ? " at start" : " after blanks"));
        const char16_t* end = nullptr;
        EXPECT_EQ(kovStrToUnsigned(c.text, c.lead, &end), c.value);
        EXPECT_EQ(end, c.text + c.stop);
        EXPECT_EQ(kovStrToUnsigned(c.text, c.lead, nullptr), c.value);
    }
}

} // namespace kovnumbertest
