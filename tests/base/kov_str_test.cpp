/*
 * Checks the UTF-16 string helpers. These cover bounded copy and concatenation, equality with case
 * folding for ASCII and fullwidth Latin, character classes and digit values, the token reader with
 * its quotes, escapes and stops, the space and item skippers, and one-unit and whole-string UTF-8
 * conversion.
 */
#include "base/kov/kovchar.h"
#include "base/kov/kovstr.h"
#include "base/kov/kovtoken.h"
#include "base/kov/kovutf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KovStr, CopyAndCatRespectTheCapacity)
{
    char16_t out[16];
    const char16_t* source = u"0123456789";
    // Capacity 4 copies three units and a terminator and returns the first source unit not copied.
    // Capacity 1 leaves only the terminator.
    EXPECT_EQ(kovStrCopy(source, out, 4), source + 3);
    EXPECT_EQ(std::u16string(out), u"012");
    out[0] = u'x';
    kovStrCopy(source, out, 1);
    EXPECT_EQ(out[0], 0);

    char16_t cat[8] = u"ab";
    // Concatenation fills to capacity minus one, here seven units, and later calls add nothing.
    kovStrCat(cat, 8, u"cdefghij");
    EXPECT_EQ(std::u16string(cat), u"abcdefg");
    kovStrCat(cat, 8, u"z");
    EXPECT_EQ(std::u16string(cat), u"abcdefg");
}

TEST(KovStr, EqualityAndCaseFolding)
{
    const char16_t* same = u"abc";
    EXPECT_TRUE(kovStrEqual(same, same));
    EXPECT_TRUE(kovStrEqual(u"abc", u"abc"));
    EXPECT_FALSE(kovStrEqual(u"abc", u"abcd"));
    // A count of -1 compares whole strings. Fullwidth A matches fullwidth a but À does not match
    // à, and a count past both ends still compares up to the terminators.
    EXPECT_TRUE(kovStrEqualNoCaseN(u"Hello", u"hELLO", -1));
    EXPECT_TRUE(kovStrEqualNoCaseN(u"\uFF21", u"\uFF41", -1));
    EXPECT_FALSE(kovStrEqualNoCaseN(u"\u00C0", u"\u00E0", -1));
    EXPECT_TRUE(kovStrEqualNoCaseN(u"ABCx", u"abcy", 3));
    EXPECT_FALSE(kovStrEqualNoCaseN(u"ABCx", u"abcy", 4));
    EXPECT_TRUE(kovStrEqualNoCaseN(u"ab", u"AB", 10));
    char16_t text[] = u"MiXeD\uFF3A";
    kovStrToLower(text);
    EXPECT_EQ(std::u16string(text), u"mixed\uFF5A");
}

TEST(KovChar, Classes)
{
    EXPECT_TRUE(kovIsDigit(u'7'));
    // Fullwidth digits count as digits and the ideographic space as a space, but a newline is not
    // a space.
    EXPECT_TRUE(kovIsDigit(0xFF19));
    EXPECT_FALSE(kovIsDigit(u'a'));
    EXPECT_TRUE(kovIsSpace(0x3000));
    EXPECT_FALSE(kovIsSpace(u'\n'));
    for (char16_t c : {1, 8, 11, 12, 14, 31, 127, 160, 173, 0x2000, 0x200F, 0x2011, 0x2028, 0x202F, 0x205F, 0x206F})
        EXPECT_TRUE(kovIsIgnorable(c)) << int(c);
    for (char16_t c : {0, 9, 10, 13, 32, 161, 0x2010, 0x2012, 0x2030, 0x2070})
        EXPECT_FALSE(kovIsIgnorable(c)) << int(c);
}

// The ends of each run of digits and their neighbours, which no base admits.
TEST(KovChar, DigitValue)
{
    // Letters give values from 10 to 35 in either case, and anything else gives 99, including
    // fullwidth digits that kovIsDigit accepts.
    const struct {
        char16_t c;
        int value;
    } cases[] = {
        {u'0', 0},  {u'9', 9},  {u'a', 10}, {u'z', 35}, {u'A', 10}, {u'Z', 35}, {u'/', 99},
        {u':', 99}, {u'@', 99}, {u'[', 99}, {u'`', 99}, {u'{', 99}, {0, 99},    {0xFF11, 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kovDigitValue(c.c), c.value) << int(c.c);
}

struct TokenCase {
    const char16_t* text;
    bool stopAtEquals;
    const char16_t* token;
    size_t stop; // offset of the unit that ended the token
};

TEST(KovToken, GetTokenTable)
{
    // Leading blanks are skipped, and '=' ends a token only with stopAtEquals. Quotes, including
    // U+201D, group text and may start mid-token, while a backslash or U+FFE5 takes the next unit
    // literally. Fullwidth '=', CR, LF and zero-width space end a token. A final backslash is
    // consumed, but one before a newline does not carry past it.
    const TokenCase cases[] = {
        {u"  key=value", true, u"key", 5},
        {u"key=value", false, u"key=value", 9},
        {u"\"a b\"=1", true, u"a b", 5},
        {u"\\=x=1", true, u"=x", 3},
        {u"a\\\"b c", true, u"a\"b", 4},
        {u"\"a=b\"c d", true, u"a=bc", 6},
        {u"\u201Dq r\u201D", true, u"q r", 5},
        {u"\uFFE5 x", true, u" x", 3},
        {u"k\uFF1Dv", true, u"k", 1},
        {u"one\rtwo", false, u"one", 3},
        {u"one\ntwo", false, u"one", 3},
        {u"abc\\", true, u"abc", 4},
        {u"ab\\\nc", true, u"ab", 3},
        {u"\"open quote", true, u"open quote", 11},
        {u"\"\\", true, u"", 2},
        {u"a\u200Bb", true, u"a", 1},
        {u"", true, u"", 0},
    };
    for (const TokenCase& c : cases) {
        char16_t out[32];
        const char16_t* end = kovStrGetToken(c.text, out, 32, c.stopAtEquals);
        EXPECT_EQ(std::u16string(out), c.token) << std::u16string(c.text).size();
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.stop);
    }
}

TEST(KovToken, OutputIsCutAndCanBeSkipped)
{
    char16_t out[4];
    const char16_t* text = u"abcdef g";
    // Output is cut to three units, yet the returned pointer still passes the whole token. A null
    // buffer of capacity 0 only skips.
    EXPECT_EQ(kovStrGetToken(text, out, 4, true), text + 6);
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_EQ(kovStrGetToken(text, nullptr, 0, true), text + 6);
}

TEST(KovToken, SkipSpaceAndSkipToValue)
{
    const char16_t* text = u" \t\u3000\u0001x";
    // Tab, the ideographic space and the ignorable U+0001 are all skipped.
    EXPECT_EQ(kovStrSkipSpace(text), text + 4);
    const char16_t* empty = u"";
    EXPECT_EQ(kovStrSkipSpace(empty), empty);

    const char16_t* items = u"a = \"1 2\"  b\uFF1D3 c 4";
    // Each call skips one item: a key with its =value when '=' (ASCII or fullwidth) follows, or
    // else a lone token. At the terminator it returns its argument.
    const char16_t* p = kovStrSkipToValue(items);
    EXPECT_EQ(*p, u'b');
    p = kovStrSkipToValue(p);
    EXPECT_EQ(*p, u'c');
    p = kovStrSkipToValue(p);
    EXPECT_EQ(*p, u'4');
    p = kovStrSkipToValue(p);
    EXPECT_EQ(*p, 0);
    EXPECT_EQ(kovStrSkipToValue(p), p);
}

TEST(KovUtf8, EncodeOneCharacterAtATime)
{
    char out[5];
    size_t units = 0;
    // The return is the byte length of the whole input, while units counts the UTF-16 units whose
    // bytes fit in four bytes plus a terminator. For the emoji this is 6 bytes, of which only the
    // first surrogate's 3 fit.
    EXPECT_EQ(kovUtf8Encode(out, &units, u"A"), 1u);
    EXPECT_EQ(std::string(out), "A");
    EXPECT_EQ(kovUtf8Encode(out, &units, u"\u00E9"), 2u);
    EXPECT_EQ(std::string(out), "\xC3\xA9");
    EXPECT_EQ(kovUtf8Encode(out, &units, u"\u3042"), 3u);
    EXPECT_EQ(std::string(out), "\xE3\x81\x82");
    // Surrogates one by one; only whole characters that fit are written.
    EXPECT_EQ(kovUtf8Encode(out, &units, u"\U0001F600"), 6u);
    EXPECT_EQ(units, 1u);
    EXPECT_EQ(std::string(out), "\xED\xA0\xBD");
    EXPECT_EQ(kovUtf8Encode(out, &units, u"ab\u3042"), 5u);
    EXPECT_EQ(units, 2u);
}

TEST(KovUtf8, DecodeTable)
{
    struct Case {
        std::string bytes;
        int result;
        char16_t unit;
        size_t consumed;
    };
    // A character beyond the BMP decodes to '?' after consuming 4 bytes. A truncated sequence
    // returns 0 after consuming to the end, an embedded NUL stops after 1 byte, and a stray or
    // invalid lead byte gives '?' for 1 byte.
    const Case cases[] = {
        {"A", 1, u'A', 1},
        {"\xC3\xA9", 1, 0xE9, 2},
        {"\xE3\x81\x82", 1, 0x3042, 3},
        {"\xF0\x9F\x98\x80", 1, u'?', 4},
        {"\xE3\x81", 0, 0, 2},
        {std::string("\xE3\0\x82", 3), 0, 0, 1},
        {"\x80", 1, u'?', 1},
        {"\xFF", 1, u'?', 1},
    };
    for (const Case& c : cases) {
        char16_t out[2] = {u'#', u'#'};
        size_t consumed = 99;
        EXPECT_EQ(kovUtf8Decode(out, &consumed, c.bytes.data(), c.bytes.size()), c.result);
        if (c.result) {
            EXPECT_EQ(out[0], c.unit);
        }
        EXPECT_EQ(out[1], 0);
        EXPECT_EQ(consumed, c.consumed);
    }
}

TEST(KovUtf8, WholeStringConversions)
{
    EXPECT_EQ(kovUtf16ToUtf8(u"a\u3042\U0001F600"), "a\xE3\x81\x82\xF0\x9F\x98\x80");
    // Surrogate pairs survive both ways. Each bad byte here becomes its own U+FFFD, and a lone
    // surrogate becomes the encoded replacement character.
    EXPECT_EQ(kovUtf8ToUtf16("a\xE3\x81\x82\xF0\x9F\x98\x80"), u"a\u3042\U0001F600");
    EXPECT_EQ(kovUtf8ToUtf16("\xC0\xAF|\xE3\x81"), u"\uFFFD\uFFFD|\uFFFD\uFFFD");
    EXPECT_EQ(kovUtf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

} // namespace
