/*
 * Tests kovStrFormat, a printf-like formatter that writes UTF-16 into a buffer of fixed capacity.
 * The cases check how output is cut at that capacity without splitting surrogate pairs, how each
 * argument is converted by its own C++ type whatever the conversion letters say, how narrow
 * strings are decoded as code page 932, and how malformed conversions are copied as text. Each
 * case runs through the helpers below.
 */
#include "base/kov/kovformat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

template <typename... Args>
std::u16string format(size_t capacity, const char16_t* fmt, const Args&... args)
{
    // The four spare '#' units past the capacity mean a missing terminator would show up as '#' in
    // the result instead of going unnoticed.
    std::u16string out(capacity + 4, u'#');
    kovStrFormat(out.data(), capacity, fmt, args...);
    return out.substr(0, std::char_traits<char16_t>::length(out.c_str()));
}

template <typename... Args>
std::u16string format(const char16_t* fmt, const Args&... args)
{
    // 256 units is wide enough that none of the cases given without a capacity is cut.
    return format(256, fmt, args...);
}

TEST(KovStrFormat, ExactFitAndOneUnitOver)
{
    // The capacity counts the terminator, so six units hold five digits plus the zero.
    EXPECT_EQ(format(6, u"%d", 12345), u"12345");
    // One unit more than fits is cut to what fits, not emptied.
    EXPECT_EQ(format(6, u"%d", 123456), u"12345");
    // A capacity of one leaves room only for the terminator.
    EXPECT_EQ(format(1, u"abc"), u"");
}

TEST(KovStrFormat, CapacityZeroWritesNothing)
{
    char16_t out[2] = {u'x', u'y'};
    kovStrFormat(out, 0, u"abc");
    EXPECT_EQ(out[0], u'x');
}

TEST(KovStrFormat, TruncationNeverSplitsASurrogatePair)
{
    // The emoji takes two surrogate units. With capacity 3, only one unit is free after 'a', so
    // the whole pair is dropped; with capacity 4 it fits.
    EXPECT_EQ(format(3, u"a\U0001F600"), u"a");
    EXPECT_EQ(format(4, u"a\U0001F600"), u"a\U0001F600");
    EXPECT_EQ(format(3, u"a%ls", u"\U0001F600z"), u"a");
}

TEST(KovStrFormat, ConversionsAndWidths)
{
    struct Case {
        std::u16string got;
        std::u16string want;
    };
    const Case cases[] = {
        {format(u"%d|%i", -42, 7), u"-42|7"},
        {format(u"[%5d][%-5d][%05d]", 42, 42, -42), u"[   42][42   ][-0042]"},
        {format(u"[%+d][% d][%.3d]", 5, 5, 5), u"[+5][ 5][005]"},
        {format(u"%u", 4000000000u), u"4000000000"},
        {format(u"%lu %llu", 123ul, 18446744073709551615ull), u"123 18446744073709551615"},
        {format(u"%x %X %#x %o %#o", 255, 255, 255, 8, 8), u"ff FF 0xff 10 010"},
        {format(u"%08X", 0xBEEFu), u"0000BEEF"},
        {format(u"%c%c%c", u'A', 'b', 0x3042), u"Ab\u3042"},
        {format(u"%f %.2f %8.3f %-8.1f|", 1.5, 2.0 / 3, 3.14159, -1.25), u"1.500000 0.67    3.142 -1.2    |"},
        {format(u"%e %G %g", 12345.678, 0.00001234, 100.0), u"1.234568e+04 1.234E-05 100"},
        {format(u"%.0f %05.1f", 2.5, 3.25), u"2 003.2"},
        {format(u"%ls|%5ls|%-5ls|%.2ls", u"abc", u"ab", u"ab", u"abcdef"), u"abc|   ab|ab   |ab"},
        {format(u"%*d|%-*d|%.*f", 4, 7, 3, 1, 2, 1.0), u"   7|1  |1.00"},
        {format(u"100%%"), u"100%"},
        {format(u"%hd %hhu", 70000, 300), u"4464 44"},
        {format(u"%p %p", nullptr, reinterpret_cast<const void*>(0x1234)), u"(nil) 0x1234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(KovStrFormat, DispatchesOnTheRealArgumentType)
{
    // The value is read at its own width whatever the length letters say.
    EXPECT_EQ(format(u"%d", 0xFFFFFFFFu), u"-1");
    // The int -1 keeps its bits, so %u shows it as 2^32 - 1.
    EXPECT_EQ(format(u"%u", -1), u"4294967295");
    EXPECT_EQ(format(u"%x", int64_t{-1}), u"ffffffffffffffff");
    EXPECT_EQ(format(u"%ld %d", INT64_MIN, uint8_t{200}), u"-9223372036854775808 200");
    // Narrow signed values are widened with their sign to 32 bits, so int16 -1 prints as
    // 4294967295 and int8 -2 as fffffffe.
    EXPECT_EQ(format(u"%u %x", int16_t{-1}, int8_t{-2}), u"4294967295 fffffffe");
    // A double given to %d is cut toward zero, and an int given to %s prints as a number.
    EXPECT_EQ(format(u"%d %s", 1.9, 3), u"1 3");
    EXPECT_EQ(format(u"%f", 3), u"3.000000");
    EXPECT_EQ(format(u"%d|%s", u"text", u"wide"), u"text|wide");
}

TEST(KovStrFormat, NarrowTextIsShiftJis)
{
    // Narrow literals are compiled as code page 932.
    EXPECT_EQ(format(u"[%s] %ls", "日本語テキスト", u"ok"), u"[日本語テキスト] ok");
    EXPECT_EQ(format(u"%s", "\\ and ~"), u"\\ and ~");
    EXPECT_EQ(format(u"%s", "ｶﾀｶﾅ"), u"ｶﾀｶﾅ");
    EXPECT_EQ(format(u"%c", static_cast<char>(0xB1)), u"ｱ");
    // A lead byte without its trail byte is replaced, not read past.
    EXPECT_EQ(format(u"%s|", "\x82"), u"\uFFFD|");
    EXPECT_EQ(format(u"%s %ls", static_cast<const char*>(nullptr), static_cast<const char16_t*>(nullptr)),
        u"(null) (null)");
}

TEST(KovStrFormat, MalformedOrMissingConversionsAreCopied)
{
    EXPECT_EQ(format(u"%d and %d", 1), u"1 and %d");
    // An unknown letter and a lone trailing '%' are copied unchanged.
    EXPECT_EQ(format(u"%y %", 1), u"%y %");
    // %n writes nothing and leaves no text behind.
    EXPECT_EQ(format(u"a%nb", 1), u"ab");
}

} // namespace
