/*
 * Checks the pack codec's readers, which undo a scramble that XORs each byte with the low eight
 * bits of its stream position. Scrambled builds such input, and memory streams feed it to the
 * byte, word, float, block, string and reference readers, whose results are compared with the
 * plain values. Failed reads throw LExceptGame; CodecTest sets the show error mode, so
 * ErrorCapture collects the box text.
 */
#include "base/pack/lfm_codec.h"
#include "dmf_bytes.h"
#include "error_capture.h"
#include "memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Scrambles bytes as if they lay at stream position `start`.
std::string Scrambled(std::string bytes, std::size_t start)
{
    // XOR is its own inverse, so this both scrambles and unscrambles; the key wraps every 256
    // bytes, so position 0x1FE uses 0xFE and 0x200 uses 0x00.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ ((start + i) & 0xFF));
    return bytes;
}

class CodecTest : public ::testing::Test {
protected:
    void SetUp() override { lErrSetMode(L3D_ERRMODE_SHOW); }
    ErrorCapture capture;
};

TEST_F(CodecTest, AU32At0x1FEIsXoredWithItsPositions)
{
    std::string file(0x1FE, '\0');
    // The four bytes span positions 0x1FE to 0x201, so the read crosses the key's wrap from 0xFF
    // to 0x00.
    file += std::string("\x01\x02\x03\x04", 4);
    dbtl::DData stream;
    ASSERT_TRUE(OpenMemoryStream(stream, file));
    ASSERT_TRUE(stream.Seek(0x1FE, dbtl::DData::kBegin));
    // Unscrambled bytes 01^FE, 02^FF, 03^00, 04^01, read little-endian.
    EXPECT_EQ(lfmReadU32(stream), 0x0503FDFFu);
}

TEST_F(CodecTest, TheKeyIsThePositionInsideTheWindow)
{
    std::string file = "pad" + Scrambled(std::string("\x2A\x00\x00\x00", 4), 0);
    dbtl::DData stream;
    ASSERT_TRUE(OpenMemoryStream(stream, file));
    dbtl::DData window;
    // The bytes were scrambled from key 0 but stored at offset 3; reading 42 through a window
    // opened at 3 shows that the key counts from the window's start.
    ASSERT_TRUE(window.OpenWindow(stream, 3, -1));
    EXPECT_EQ(lfmReadU32(window), 42u);
}

// Reads are unscrambled a word at a time: every phase of the key, lengths
// around a word and past a whole period of the key.
TEST_F(CodecTest, ReadsAtEveryPhaseAndLength)
{
    std::string plain(1100, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>(i * 7 + 3);
    const std::string file = Scrambled(plain, 0);
    dbtl::DData stream;
    ASSERT_TRUE(OpenMemoryStream(stream, file));
    for (std::size_t start = 0; start < 256; ++start) {
        // 256 starts cover every phase of the key; the longest read from the last start ends at
        // 255 + 840 = 1095, inside the 1100 bytes.
        for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 17u, 255u, 256u, 257u, 840u}) {
            ASSERT_TRUE(stream.Seek(static_cast<std::int64_t>(start), dbtl::DData::kBegin));
            std::string read(length, '\0');
            lfmReadData(read.data(), static_cast<std::int64_t>(length), stream);
            ASSERT_EQ(read, plain.substr(start, length)) << "start " << start << " length " << length;
        }
    }
}

TEST_F(CodecTest, ValuesOfEachWidth)
{
    std::string plain;
    plain += '\x7F';
    PutU32(plain, 0xDEADBEEF);
    const float pi = 3.25f;
    char floatBytes[4];
    std::memcpy(floatBytes, &pi, 4);
    plain.append(floatBytes, 4);
    dbtl::DData stream;
    ASSERT_TRUE(OpenMemoryStream(stream, Scrambled(plain, 0)));
    EXPECT_EQ(lfmReadU8(stream), 0x7F);
    EXPECT_EQ(lfmReadU32(stream), 0xDEADBEEFu);
    EXPECT_EQ(lfmReadF32(stream), 3.25f);
    // 1 + 4 + 4 = 9 bytes are used up, so one more byte runs past the end; the box names the
    // stream by OpenMemoryStream's default name.
    EXPECT_THROW(lfmReadU8(stream), LExceptGame);
    EXPECT_EQ(ErrorCapture::boxes().back(), "Code:ZQ: ファイル \"memory\" を読み込めませんでした。");
}

TEST_F(CodecTest, Strings)
{
    struct Case {
        std::string plain;
        bool ok;
        std::string text;
    };
    auto withLength = [](std::uint32_t length, const std::string& bytes) {
        std::string s;
        PutU32(s, length);
        return s + bytes;
    };
    // Each case is a 32-bit length followed by bytes: a NUL ends the text early (length 2, not 5),
    // and a length longer than the bytes that remain throws.
    const Case cases[] = {
        {withLength(0, ""), true, ""},
        {withLength(5, "hello"), true, "hello"},
        {withLength(5, std::string("he\0lo", 5)), true, "he"},
        {withLength(6, "hello"), false, ""},
        {withLength(0xFFFFFFFF, "huge"), false, ""},
    };
    for (const Case& c : cases) {
        dbtl::DData stream;
        ASSERT_TRUE(OpenMemoryStream(stream, Scrambled(c.plain, 0)));
        // It starts non-empty, so a successful read must replace the earlier text.
        dbtl::DString text("previous");
        if (c.ok) {
            lfmReadString(stream, text);
            EXPECT_STREQ(text.Text(), c.text.c_str());
            EXPECT_EQ(text.GetLength(), c.text.size());
        } else {
            EXPECT_THROW(lfmReadString(stream, text), LExceptGame);
        }
    }
}

TEST_F(CodecTest, ReferencesAreRebasedAndChecked)
{
    // 64 bytes, aligned so that offsets that are multiples of 4 suit uint32 items; 16 items fill
    // it exactly.
    alignas(8) unsigned char block[64] = {};
    struct Case {
        std::uint32_t address, base, count;
        bool ok;
        std::ptrdiff_t offset;
    };
    // Each case gives an address, the base it was written against and a count of 4-byte items; the
    // offset is the address minus the base, so 0x1010 - 0x1000 = 16.
    const Case cases[] = {
        {0, 1234, 99, true, -1},             // an empty reference whatever the rest
        {0x1010, 0x1000, 4, true, 16},
        {0x1000, 0x1000, 16, true, 0},       // exactly the whole block
        {0x1000, 0x1000, 17, false, 0},
        {0x1040, 0x1000, 0, true, 64},       // empty, at the end
        {0x1044, 0x1000, 0, false, 0},       // past the end
        {0x0FFC, 0x1000, 1, false, 0},       // before the start
        {0x1002, 0x1000, 1, false, 0},       // misaligned
        {0x1000, 0x1000, 0x40000001, false, 0}, // count overflowing the size
    };
    for (const Case& c : cases) {
        std::string plain;
        PutU32(plain, c.address);
        PutU32(plain, c.base);
        PutU32(plain, c.count);
        dbtl::DData stream;
        ASSERT_TRUE(OpenMemoryStream(stream, Scrambled(plain, 0)));
        dbtl::rcarray<std::uint32_t> reference;
        // The last case's count of 0x40000001 items times 4 bytes is 0x100000004, which wraps to 4
        // in 32 bits, so the size check must reject it rather than see 4 bytes.
        if (!c.ok) {
            EXPECT_THROW(lfmReadRef(reference, stream, block, sizeof block), LExceptGame) << c.address;
            continue;
        }
        lfmReadRef(reference, stream, block, sizeof block);
        if (c.offset < 0) {
            EXPECT_FALSE(reference.items);
            EXPECT_EQ(reference.count, 0u);
        } else {
            // A valid reference points into the block itself without owning it, while address 0
            // gives no items at all.
            EXPECT_EQ(reinterpret_cast<unsigned char*>(reference.items.Get()), block + c.offset);
            EXPECT_EQ(reference.count, c.count);
            EXPECT_FALSE(reference.items.IsOwning());
        }
    }
}

} // namespace
