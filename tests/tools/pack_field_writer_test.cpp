/*
 * Checks that bytes made by the tool-side field writer read back value for value through the
 * game's field codec, and that a writer given a starting stream position produces different bytes
 * for the same value.
 */
#include "base/dbtl/ddata.h"
#include "base/lerr/lerr.h"
#include "base/pack/lfm_codec.h"
#include "tools/pack/pack_field_writer.h"
#include "tests/base/memory_stream.h"

#include <gtest/gtest.h>

namespace {

TEST(PackFieldWriter, RoundTripsThroughTheFieldCodec)
{
    tools::PackFieldWriter writer;
    writer.U8(0xAB);
    writer.U32(0x12345678);
    writer.F32(-1.5f);
    writer.String("テクスチャ");
    writer.String("");
    // The reference is written against base 0x2000, so reading it back against the 16-byte buffer
    // lands 0x2008 - 0x2000 = 8 bytes in, with a count of 2.
    writer.Ref(0x2008, 0x2000, 2);
    writer.Data(std::string(300, 'z')); // past a key wrap at 256
    writer.U32(7);

    dbtl::DData stream;
    ASSERT_TRUE(OpenMemoryStream(stream, writer.Bytes(), "fields"));
    EXPECT_EQ(lfmReadU8(stream), 0xAB);
    EXPECT_EQ(lfmReadU32(stream), 0x12345678u);
    EXPECT_EQ(lfmReadF32(stream), -1.5f);
    dbtl::DString text;
    lfmReadString(stream, text);
    EXPECT_STREQ(text.Text(), "テクスチャ");
    lfmReadString(stream, text);
    EXPECT_STREQ(text.Text(), "");
    // Aligned to 4 because the reference comes back as a pointer to std::uint32_t items inside
    // this buffer.
    alignas(4) unsigned char loaded[16] = {};
    dbtl::rcarray<std::uint32_t> reference;
    lfmReadRef(reference, stream, loaded, sizeof loaded);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(reference.items.Get()), loaded + 8);
    EXPECT_EQ(reference.count, 2u);
    std::string bytes(300, '\0');
    lfmReadData(bytes.data(), 300, stream);
    EXPECT_EQ(bytes, std::string(300, 'z'));
    EXPECT_EQ(lfmReadU32(stream), 7u);
}

TEST(PackFieldWriter, StartsAtAGivenStreamPosition)
{
    // Writing zero at position 0x1FE gives non-zero bytes, so the output depends on the position
    // the writer is told it starts at.
    tools::PackFieldWriter writer(0x1FE);
    writer.U32(0);
    EXPECT_EQ(writer.Bytes(), std::string("\xFE\xFF\x00\x01", 4));
}

} // namespace
