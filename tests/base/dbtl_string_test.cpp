/*
 * Tests DString, a char buffer whose capacity grows in steps of 32, and its static comparisons,
 * where equal gives 0 and any difference gives 1. CompareNoCase folds only ASCII letters and
 * compares Shift JIS double-byte characters whole. The tests also cover the bounded copies
 * DStrCopyN, DStrCopy and DStrCat, conversion between Shift JIS bytes and 16-bit codes, and the
 * 255-character limit on a DExcept name.
 */
#include "base/dbtl/dexcept.h"
#include "base/dbtl/dstring.h"
#include "base/dbtl/dtext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using dbtl::DString;

TEST(DString, CapacityGrowsInStepsOf32)
{
    struct Case {
        std::size_t reserve;
        std::size_t capacity;
    };
    // Reserve rounds up to a multiple of 32 (33 gives 64), and a reserve of 0 leaves no buffer.
    for (Case c : {Case{0, 0}, Case{1, 32}, Case{32, 32}, Case{33, 64}, Case{64, 64}, Case{65, 96}}) {
        DString s;
        s.Reserve(c.reserve);
        EXPECT_EQ(s.GetCapacity(), c.capacity) << c.reserve;
    }
    DString s;
    // 40 characters and a terminator need more than 32, so the capacity is 64.
    s.Assign("0123456789012345678901234567890123456789"); // 40 chars
    EXPECT_EQ(s.GetCapacity(), 64u);
    EXPECT_EQ(s.GetLength(), 40u);
}

TEST(DString, ReplaceAppendAndAssign)
{
    DString s("hello world");
    // The arguments are the length of the new text, then how many leading characters it replaces:
    // the 5 of "hello" become the 3 of "bye".
    s._Replace(3, 5, "bye"); // "bye world"
    EXPECT_STREQ(s.Text(), "bye world");
    s._Replace(7, 3, "goodbye"); // grows in the middle
    EXPECT_STREQ(s.Text(), "goodbye world");
    s.Append("!");
    EXPECT_STREQ(s.Text(), "goodbye world!");
    // The appended text comes from the string's own buffer and still arrives whole.
    s.Append(s.Text() + 8); // text from its own buffer
    EXPECT_STREQ(s.Text(), "goodbye world!world!");
    s.Assign(s.Text() + 8);
    EXPECT_STREQ(s.Text(), "world!world!");
    // Appending null adds nothing.
    s.Append(nullptr);
    EXPECT_EQ(s.GetLength(), 12u);
}

TEST(DString, ReplaceWithNullEmptiesButKeepsTheBuffer)
{
    DString s("some text");
    const std::size_t capacity = s.GetCapacity();
    // Null text empties the string but keeps its buffer.
    s._Replace(4, 0, nullptr);
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_EQ(s.GetCapacity(), capacity);
    EXPECT_STREQ(s.Text(), "");
}

TEST(DString, CopiesDoNotShareChanges)
{
    DString a("alpha");
    // The copy has its own buffer, so later changes to either string stay apart.
    DString b(a);
    b.Append("beta");
    a._Replace(1, 5, "A");
    EXPECT_STREQ(a.Text(), "A");
    EXPECT_STREQ(b.Text(), "alphabeta");
}

TEST(DString, BufferAndLengthUpdate)
{
    DString empty;
    // An empty string's buffer is a non-owning pointer to empty text, and IsEqual treats null and
    // "" alike.
    EXPECT_STREQ(empty.GetBuffer().Get(), "");
    EXPECT_FALSE(empty.GetBuffer().IsOwning());
    EXPECT_TRUE(empty.IsEqual(nullptr));
    EXPECT_TRUE(empty.IsEqual(""));
    EXPECT_FALSE(empty.IsEqual("x"));

    DString s;
    s.Reserve(16);
    // Writing through GetBuffer leaves the stored length alone; _UpdateLength rescans it.
    std::strcpy(s.GetBuffer().Get(), "direct");
    s._UpdateLength();
    EXPECT_EQ(s.GetLength(), 6u);
    EXPECT_TRUE(s.IsEqual("direct"));

    // With no terminator in the 32-byte buffer, _UpdateLength stops at capacity - 1 = 31, and
    // strlen shows a terminator sits in the last byte.
    std::memset(s.GetBuffer().Get(), 'x', s.GetCapacity()); // no terminator left
    s._UpdateLength();
    EXPECT_EQ(s.GetLength(), 31u);
    EXPECT_EQ(std::strlen(s.Text()), 31u);
}

TEST(DString, CompareAndCompareN)
{
    struct Case {
        const char* a;
        std::size_t n;
        const char* b;
        int result;
    };
    // CompareN compares up to n bytes and stops at a terminator, so n = 0 and equal text within n
    // give 0.
    const Case cases[] = {
        {"abX", 2, "abY", 0}, {"abX", 3, "abY", 1}, {"ab", 3, "abc", 1}, {"abc", 3, "ab", 1},
        {"ab", 5, "ab", 0},   {"x", 0, "y", 0},     {"", 1, "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DString::CompareN(c.a, c.n, c.b), c.result) << c.a << " " << c.n << " " << c.b;
    EXPECT_EQ(DString::Compare("abc", "abc"), 0);
    EXPECT_EQ(DString::Compare("abc", "abcd"), 1);
    EXPECT_EQ(DString::Compare("abc", "ABC"), 1);
}

TEST(DString, CompareNoCase)
{
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    const Case cases[] = {
        {"Texture.DGT", "texture.dgt", 0},
        {"abc", "abcd", 1},
        {"\x83\x41", "\x83\x61", 1},     // different double-byte characters, trails differ only in case
        {"\x82\x60", "\x82\x81", 1},     // full-width A and a are not folded
        {"\x83\x5C" "A", "\x83\x5C" "a", 0},
        {"@", "`", 1},                   // 0x40 and 0x60 are not letters
        {"\xC1", "\xE1", 1},             // nor are bytes from 0x80 on
        {"a\x81", "A\x81", 0},           // a lead byte before the terminator ends the text
        {"a\x81", "A\x82", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DString::CompareNoCase(c.a, c.b), c.result) << c.a << " / " << c.b;
    // CompareNNoCase takes the count first; the first 3 bytes match without case and the fourth
    // differs.
    EXPECT_EQ(DString::CompareNNoCase(3, "ABCx", "abcy"), 0);
    EXPECT_EQ(DString::CompareNNoCase(4, "ABCx", "abcy"), 1);
}

TEST(DText, BoundedCopies)
{
    char small[4] = {'z', 'z', 'z', 'z'};
    // A count of 0 writes nothing, and a count of 4 copies 3 bytes plus the terminator.
    dbtl::DStrCopyN(small, "abcdef", 0);
    EXPECT_EQ(small[0], 'z');
    dbtl::DStrCopyN(small, "abcdef", 4);
    EXPECT_STREQ(small, "abc");
    dbtl::DStrCopy(small, "xy");
    // The destination holds 3 characters, so only "p" is added here and nothing from the next
    // DStrCat.
    dbtl::DStrCat(small, "pqr");
    EXPECT_STREQ(small, "xyp");
    dbtl::DStrCat(small, "more");
    EXPECT_STREQ(small, "xyp");
}

TEST(DText, ShiftJisCodesRoundTrip)
{
    const char text[] = "A\x83\x5C\x95\x5C" "b";
    std::uint16_t codes[16];
    // The six bytes give 4 codes, each double-byte pair as one 16-bit code with the lead byte
    // high, and a 0 after the last code.
    EXPECT_EQ(dbtl::DSjisToCodes(text, codes, 15), 4u);
    EXPECT_EQ(codes[0], 'A');
    EXPECT_EQ(codes[1], 0x835C);
    EXPECT_EQ(codes[2], 0x955C);
    EXPECT_EQ(codes[3], 'b');
    EXPECT_EQ(codes[4], 0);
    char back[16];
    // The codes become the six bytes again, and the call reports 7.
    EXPECT_EQ(dbtl::DCodesToSjis(back, codes, 15), 7u);
    EXPECT_STREQ(back, text);

    EXPECT_EQ(dbtl::DSjisToCodes("", codes, 5), 0u);
    EXPECT_EQ(dbtl::DSjisToCodes("ab\x81", codes, 15), 2u); // cut lead byte ends the text
    EXPECT_EQ(dbtl::DSjisToCodes("a\x83\x5C", codes, 2), 1u); // a pair that does not fit in n bytes
    EXPECT_EQ(dbtl::DCodesToSjisAll(dbtl::DSjisToCodesAll(text)), text);
    EXPECT_TRUE(dbtl::DSjisToCodesAll(nullptr).empty());
}

TEST(DExcept, KeepsAtMost255CharsOfItsName)
{
    const std::string longName(300, 'n');
    // A 300-character name is cut to 255.
    dbtl::DExcept e(longName.c_str());
    EXPECT_EQ(std::strlen(e.GetName()), 255u);
    try {
        // A default-constructed DExceptFile is named after its class.
        throw dbtl::DExceptFile();
    } catch (const dbtl::DExcept& caught) {
        EXPECT_STREQ(caught.GetName(), "DExceptFile");
    }
}

} // namespace
