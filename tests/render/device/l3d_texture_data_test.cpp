/*
 * Checks l3dGetTextureData, which opens a container built by tools::DmfWriter and, when it holds a
 * spec member, opens as a second stream the member the device asks for (compressed blocks or the
 * raw image) and reports the side and alpha flag from the spec. Each test builds container bytes
 * with the fixture's helpers, opens them as a memory stream and checks which member was chosen. It
 * also checks that input which is not a container returns false with the outputs untouched, and
 * that a damaged container ends in a fatal error whose message text is compared.
 */
#include <string>
#include <utility>
#include <vector>

#include "render/device/l3dtexture_data.h"
#include "tests/render/device/l3d_texture_support.h"
#include "tools/dmf/dmf_writer.h"

namespace {

class L3DTextureDataTest : public ::testing::Test {
protected:
    // Errors must show their message box at once, because fatalText reads the text from the
    // capture's boxes.
    void SetUp() override { lErrSetMode(L3D_ERRMODE_SHOW); }

    // Members are added in the order given; a writer failure fails the test with its error text,
    // but the bytes built so far are still returned.
    static std::string container(const std::vector<std::pair<std::string, std::string>>& members)
    {
        tools::DmfWriter writer;
        std::string error;
        for (const auto& [name, bytes] : members) EXPECT_TRUE(writer.Add(name, bytes, error)) << error;
        std::string out;
        EXPECT_TRUE(writer.Build(out, error)) << error;
        return out;
    }

    // The tag's characters followed by size as four little-endian bytes: ("DTCA", 8) gives the tag
    // then 08 00 00 00.
    static std::string spec(const char* tag, uint32_t size)
    {
        std::string bytes = tag;
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>(size >> (8 * i));
        return bytes;
    }

    // Seeks to the start first, so a member already read from still gives all its bytes; a short
    // read fails the test.
    static std::string contents(dbtl::DData& stream)
    {
        std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
        stream.Seek(0, dbtl::DData::kBegin);
        EXPECT_EQ(stream.Read(stream.GetSize(), bytes.data()), stream.GetSize());
        return bytes;
    }

    // Holds the message boxes that fatalText inspects, for the length of each test.
    ErrorCapture capture;
};

TEST_F(L3DTextureDataTest, MembersAreChosenByWhatTheDeviceWants)
{
    const std::string blocks(16 * 4, '\x33');
    const std::string raw = pngOf(8, 8, true, pattern);
    dbtl::DData source;
    openMemory(source, "res/tex.dgt",
               container({{"SPEC", spec("DTCA", 8)}, {"Compress", blocks}, {"raw", raw}}));
    // One file serves both requests: true opens the block member and false opens the PNG, while
    // the side and alpha come from the same spec each time.
    for (const bool compressed : {true, false}) {
        dbtl::DData member;
        uint32_t size = 0;
        bool alpha = false;
        ASSERT_TRUE(l3dGetTextureData(source, member, size, alpha, compressed));
        EXPECT_EQ(size, 8u);
        EXPECT_TRUE(alpha);
        EXPECT_EQ(contents(member), compressed ? blocks : raw);
    }
    // Lower-case names are found here just as "SPEC" and "Compress" were above. alpha starts true
    // so that the "DTCC" tag is seen clearing it, and a side using all four bytes comes back
    // whole.
    dbtl::DData colour;
    openMemory(colour, "res/c.dgt", container({{"spec", spec("DTCC", 0xDEADBEEF)}, {"compress", "x"}}));
    dbtl::DData member;
    uint32_t size = 0;
    bool alpha = true;
    ASSERT_TRUE(l3dGetTextureData(colour, member, size, alpha, true));
    EXPECT_EQ(size, 0xDEADBEEFu);
    EXPECT_FALSE(alpha);
}

// The "spec" member is read through its entry: a file that stores it elsewhere reads
// the same, and bytes behind the directory are never taken for it.
TEST_F(L3DTextureDataTest, TheSpecIsReadThroughItsOwnMember)
{
    dbtl::DData source;
    // The raw member comes first and holds bytes shaped like a spec, yet the call still takes the
    // "DTCA" spec member and its side of 4.
    openMemory(source, "res/late.dgt", container({{"raw", "DTCC\x04\0\0\0"}, {"spec", spec("DTCA", 4)}}));
    dbtl::DData member;
    uint32_t size = 0;
    bool alpha = false;
    ASSERT_TRUE(l3dGetTextureData(source, member, size, alpha, false));
    EXPECT_TRUE(alpha);
    EXPECT_EQ(size, 4u);
}

TEST_F(L3DTextureDataTest, AnythingButAContainerIsAnImage)
{
    // PNG bytes, a three-byte prefix and an empty stream: each gives false with no member opened,
    // and size keeps its sentinel 7.
    for (const std::string& bytes : {pngOf(2, 2, false, pattern), std::string("DMF"), std::string()}) {
        dbtl::DData source;
        openMemory(source, "res/tex.png", bytes);
        dbtl::DData member;
        uint32_t size = 7;
        bool alpha = true;
        EXPECT_FALSE(l3dGetTextureData(source, member, size, alpha, true));
        EXPECT_FALSE(member.IsOpen());
        EXPECT_EQ(size, 7u);
    }
}

TEST_F(L3DTextureDataTest, DamagedContainersAreFatal)
{
    const std::string bad = "[l3dGetTextureData] テクスチャファイル\"res/bad.dgt\"の形式が異常。";
    const std::string unreadable = "ファイル \"res/bad.dgt\" を読み込めませんでした。";
    struct Case {
        std::string file;
        bool compressed;
        std::string message;
    };
    // In order: no spec member; a spec cut to five bytes, which fails as a read; an unknown tag; a
    // known tag in lower case; no compress member for a compressed request; no raw member for a
    // raw request.
    const Case cases[] = {
        // No spec, though the 8 bytes behind the directory hold a valid one.
        {container({{"raw", spec("DTCC", 8)}, {"compress", "x"}}), true, bad},
        {container({{"spec", "DTCA\x08"}, {"compress", "x"}}), true, unreadable},
        {container({{"spec", spec("DXT1", 8)}, {"compress", "x"}}), true, bad},
        {container({{"spec", spec("dtcc", 8)}, {"compress", "x"}}), true, bad},
        {container({{"spec", spec("DTCC", 8)}, {"raw", "x"}}), true, bad},
        {container({{"spec", spec("DTCC", 8)}, {"compress", "x"}}), false, bad},
    };
    for (const Case& c : cases) {
        dbtl::DData source;
        openMemory(source, "res/bad.dgt", c.file);
        dbtl::DData member;
        uint32_t size = 0;
        bool alpha = false;
        EXPECT_EQ(fatalText([&] { l3dGetTextureData(source, member, size, alpha, c.compressed); }), c.message);
    }
}

}  // namespace
