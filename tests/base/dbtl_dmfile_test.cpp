/*
 * Tests DMFile, a container whose directory maps member names to byte ranges of a DData, built
 * here in memory by DmfContainer and DmfDirectory. Open reads and checks the whole directory.
 * OpenData then opens a member as a window over the container stream, named after the source and
 * the member. Names are compared after lower-casing ASCII letters outside double-byte characters.
 * A bad directory fails Open without throwing and leaves the container closed and empty.
 */
#include "base/dbtl/dexcept.h"
#include "base/dbtl/dmfile.h"
#include "dmf_bytes.h"
#include "memory_stream.h"

#include <gtest/gtest.h>

namespace {

using dbtl::DData;
using dbtl::DMFile;

// Reads the whole stream in one call, sized by GetSize, and fails the test if fewer bytes arrive.
std::string ReadAll(DData& stream)
{
    std::string bytes(static_cast<std::size_t>(stream.GetSize()), '\0');
    EXPECT_EQ(stream.Read(static_cast<std::int64_t>(bytes.size()), bytes.data()), static_cast<std::int64_t>(bytes.size()));
    return bytes;
}

TEST(DMFile, AnEmptyContainerOpensAndFindsNothing)
{
    DData source;
    // A container with no members opens fine; lookups simply find nothing.
    ASSERT_TRUE(OpenMemoryStream(source, DmfContainer({})));
    DMFile container;
    EXPECT_TRUE(container.Open(source));
    EXPECT_EQ(container._Find("x"), nullptr);
    DData out;
    EXPECT_FALSE(container.OpenData(out, "x"));
}

TEST(DMFile, FindsMembersWithoutRegardToCase)
{
    DData source;
    ASSERT_TRUE(OpenMemoryStream(source, DmfContainer({{"SPEC", "spec bytes"}, {"Raw", "raw"}}), "tex.dgt"));
    DMFile container;
    ASSERT_TRUE(container.Open(source));
    for (const char* name : {"spec", "Spec", "SPEC"}) {
        DData member;
        ASSERT_TRUE(container.OpenData(member, name)) << name;
        EXPECT_EQ(ReadAll(member), "spec bytes");
        // The member's name is the source name, a bar, and the member name as stored after
        // lower-casing.
        EXPECT_STREQ(member.GetName(), "tex.dgt | spec");
    }
    DData raw;
    ASSERT_TRUE(container.OpenData(raw, "RAW"));
    EXPECT_EQ(ReadAll(raw), "raw");
    DData notClosed;
    ASSERT_TRUE(notClosed.Open("/dev/null", DData::kRead));
    // OpenData refuses a target stream that is already open.
    EXPECT_FALSE(container.OpenData(notClosed, "raw"));
}

TEST(DMFile, LowerCasesOnlyAsciiLettersOutsideDoubleByteCharacters)
{
    char name[] = "\x83\x41\x83Z" "Ab\x81";
    // A lead byte and the byte after it are skipped as a pair, so the trail byte is never folded
    // even when it lies in the ASCII capital range. A lead byte at the very end is left as it is.
    DMFile::_LowerName(name);
    EXPECT_STREQ(name, "\x83\x41\x83Z" "ab\x81");

    DData source;
    ASSERT_TRUE(OpenMemoryStream(source, DmfContainer({{"\x83\x41X", "kana"}})));
    DMFile container;
    ASSERT_TRUE(container.Open(source));
    // The stored name was lower-cased the same way, so a lookup with the lower-case letter after
    // the pair matches.
    EXPECT_NE(container._Find("\x83\x41x"), nullptr);
    EXPECT_EQ(container._Find("\x83\x61x"), nullptr); // the trail byte is not folded
}

TEST(DMFile, RefusesBadDirectoriesWhole)
{
    const std::string data(100, 'd');
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string longName(264, 'n');
    // Each row is a directory that Open must reject as a whole. The faults are duplicate names
    // after lower-casing, a 264-byte name, a wrong magic value, and a header or directory cut
    // short. Others are a name, count or member running past the data, and an offset whose sum
    // with its size passes 2^32.
    const Case cases[] = {
        {"duplicate after lower-casing", DmfContainer({{"Name", "a"}, {"nAME", "b"}})},
        {"name length 264", DmfDirectory({{longName, 0, 0}})},
        {"name length beyond the file", DmfDirectory({{"ab", 0, 0, 200}})},
        {"wrong magic", DmfDirectory({}, 0x20464D45)},
        {"truncated header", std::string("DMF ", 4)},
        {"count beyond the file", DmfDirectory({{"a", 0, 0}}).replace(4, 4, std::string("\xFF\xFF\xFF\x7F", 4))},
        {"directory cut short", DmfDirectory({{"a", 0, 0}}).substr(0, 14)},
        {"member past the end", DmfDirectory({{"a", 20, 100}}) + data.substr(0, 10)},
        {"member offset past the end", DmfDirectory({{"a", 0xFFFFFFF0u, 0x20}})},
    };
    for (const Case& c : cases) {
        DData source;
        ASSERT_TRUE(OpenMemoryStream(source, c.bytes));
        // Throwing is off here. The checks after Open show that a failed Open neither throws nor
        // leaves the flag changed.
        source.SetThrow(false);
        DMFile container;
        EXPECT_NO_THROW(EXPECT_FALSE(container.Open(source)) << c.what) << c.what;
        EXPECT_FALSE(container.IsOpen()) << c.what;
        EXPECT_TRUE(container.ListEntries().empty()) << c.what;
        EXPECT_FALSE(source.GetThrow()) << c.what;
    }
}

TEST(DMFile, AcceptsANameOf263Bytes)
{
    // 263 bytes is accepted, while the 264-byte name above is refused.
    const std::string name(263, 'n');
    DData source;
    ASSERT_TRUE(OpenMemoryStream(source, DmfContainer({{name, "x"}})));
    DMFile container;
    ASSERT_TRUE(container.Open(source));
    EXPECT_NE(container._Find(name.c_str()), nullptr);
}

TEST(DMFile, AMemberWindowReadsExactlyItsBytes)
{
    const std::string member(100, 'm');
    DData source;
    ASSERT_TRUE(OpenMemoryStream(source, DmfContainer({{"first", "xx"}, {"m", member}, {"last", "yy"}})));
    DMFile container;
    ASSERT_TRUE(container.Open(source));
    DData window;
    ASSERT_TRUE(container.OpenData(window, "m"));
    char buffer[128];
    // The member sits between two others, so a read of 128 returning exactly 100 shows the window
    // stops at the member's end; the next read returns -1.
    EXPECT_EQ(window.Read(128, buffer), 100);
    EXPECT_EQ(std::string(buffer, 100), member);
    EXPECT_EQ(window.Read(1, buffer), -1);
}

TEST(DMFile, MemberWindowsThrowOnlyWhenTheCallersStreamDid)
{
    // The loop runs once with the source not throwing and once throwing. The member window follows
    // the caller's setting, and Open leaves the source's flag as it was.
    for (bool throws : {false, true}) {
        DData source;
        ASSERT_TRUE(OpenMemoryStream(source, DmfContainer({{"m", "abc"}})));
        source.SetThrow(throws);
        DMFile container;
        ASSERT_TRUE(container.Open(source));
        EXPECT_EQ(source.GetThrow(), throws);
        DData window;
        ASSERT_TRUE(container.OpenData(window, "m"));
        char buffer[4];
        window.Read(3, buffer);
        if (throws)
            EXPECT_THROW(window.Read(1, buffer), dbtl::DExceptFile);
        else
            EXPECT_EQ(window.Read(1, buffer), -1);
    }
}

TEST(DMFile, ReopeningClosesAndReturnsFalse)
{
    DData source;
    ASSERT_TRUE(OpenMemoryStream(source, DmfContainer({{"m", "abc"}})));
    DMFile container;
    ASSERT_TRUE(container.Open(source));
    // Open on an already open container closes it and fails, so a third Open is needed to use the
    // container again.
    EXPECT_FALSE(container.Open(source));
    EXPECT_FALSE(container.IsOpen());
    EXPECT_EQ(container._Find("m"), nullptr);
    EXPECT_TRUE(container.Open(source));
    EXPECT_NE(container._Find("m"), nullptr);
}

TEST(DMFile, MembersOutliveTheSourceStream)
{
    DMFile container;
    {
        DData source;
        ASSERT_TRUE(OpenMemoryStream(source, DmfContainer({{"m", "kept"}})));
        ASSERT_TRUE(container.Open(source));
    }
    // The container keeps what it needs after the source DData goes out of scope, so members still
    // open and read.
    DData window;
    ASSERT_TRUE(container.OpenData(window, "m"));
    EXPECT_EQ(ReadAll(window), "kept");
    EXPECT_FALSE(container.OpenPath("/nonexistent/container.dmf"));
}

} // namespace
