/*
 * Tests DmfWriter by reading what it builds back through dbtl::DMFile, and tests RunDmfCommand's
 * pack, list and extract subcommands against files on disk. Member names are matched without
 * regard to ASCII case, and list prints them in lower case. Each command test works in its own
 * directory under the system temp path, built in SetUp and removed in TearDown.
 */
#include "base/dbtl/ddata.h"
#include "base/dbtl/dmfile.h"
#include "tools/dmf/dmf_command.h"
#include "tools/dmf/dmf_writer.h"
#include "tests/base/memory_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A missing or short member returns a marker string instead of bytes, so the failure shows up in
// the caller's EXPECT_EQ.
std::string ReadMember(dbtl::DMFile& container, const char* name)
{
    dbtl::DData member;
    if (!container.OpenData(member, name))
        return "<missing>";
    std::string bytes(static_cast<std::size_t>(member.GetSize()), '\0');
    // The read is skipped for an empty member.
    if (!bytes.empty() && member.Read(static_cast<std::int64_t>(bytes.size()), bytes.data()) != member.GetSize())
        return "<short>";
    return bytes;
}

TEST(DmfWriter, RoundTripsThroughTheReader)
{
    tools::DmfWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Add("spec", "SPEC-DATA", error));
    ASSERT_TRUE(writer.Add("Compress", std::string("\0\1\2", 3), error));
    ASSERT_TRUE(writer.Add("empty", "", error));
    // A name whose leading bytes are not ASCII is kept as given. Only the ASCII extension is
    // matched without regard to case.
    ASSERT_TRUE(writer.Add("\x83\x5C\x95\x5C.txt", "kana name", error));
    std::string bytes;
    ASSERT_TRUE(writer.Build(bytes, error));
    EXPECT_EQ(bytes.substr(0, 4), "DMF ");

    dbtl::DData stream;
    ASSERT_TRUE(OpenMemoryStream(stream, bytes, "test.dmf"));
    dbtl::DMFile container;
    ASSERT_TRUE(container.Open(stream));
    EXPECT_EQ(ReadMember(container, "SPEC"), "SPEC-DATA");
    EXPECT_EQ(ReadMember(container, "compress"), std::string("\0\1\2", 3));
    EXPECT_EQ(ReadMember(container, "empty"), "");
    EXPECT_EQ(ReadMember(container, "\x83\x5C\x95\x5C.TXT"), "kana name");
    // The empty member counts as an entry too.
    EXPECT_EQ(container.ListEntries().size(), 4u);
}

TEST(DmfWriter, RefusesNamesTheReaderWouldRefuse)
{
    tools::DmfWriter writer;
    std::string error;
    // 263 bytes is the longest name accepted; 264 is refused.
    EXPECT_TRUE(writer.Add(std::string(263, 'n'), "x", error));
    EXPECT_FALSE(writer.Add(std::string(264, 'n'), "x", error));
    EXPECT_TRUE(writer.Add("Name", "x", error));
    // Names that differ only in case count as duplicates.
    EXPECT_FALSE(writer.Add("nAME", "y", error));
    EXPECT_NE(error.find("duplicate"), std::string::npos);
    // An embedded NUL byte is refused.
    EXPECT_FALSE(writer.Add(std::string("a\0b", 3), "y", error));
}

class DmfCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep concurrent runs and tests from sharing a
        // directory.
        directory = fs::temp_directory_path() / ("dmf_command_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }
    std::string Path(const std::string& name) const { return (directory / name).string(); }
    void Write(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream flushes and closes at the end of the statement, so the file is
        // complete before any command reads it.
        std::ofstream(directory / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(directory / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int Run(const std::vector<std::string>& arguments)
    {
        out.str("");
        err.str("");
        return tools::RunDmfCommand(arguments, out, err);
    }

    fs::path directory;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(DmfCommandTest, PackListAndExtract)
{
    Write("a.bin", "alpha");
    Write("b.bin", std::string(1000, 'b'));
    // A "name=path" argument sets the member name; a plain path uses the file's own name.
    ASSERT_EQ(Run({"pack", Path("c.dmf"), Path("a.bin"), "Tex/B.dgt=" + Path("b.bin")}), 0) << err.str();
    ASSERT_EQ(Run({"list", Path("c.dmf")}), 0) << err.str();
    // Each member is listed with its name, a tab and its size.
    EXPECT_EQ(out.str(), "a.bin\t5\ntex/b.dgt\t1000\n");

    ASSERT_EQ(Run({"extract", Path("c.dmf"), Path("out")}), 0) << err.str();
    EXPECT_EQ(Read("out/a.bin"), "alpha");
    EXPECT_EQ(Read("out/tex/b.dgt"), std::string(1000, 'b'));
    // A name after the directory extracts just that member, looked up without regard to case.
    ASSERT_EQ(Run({"extract", Path("c.dmf"), Path("one"), "A.BIN"}), 0) << err.str();
    EXPECT_EQ(Read("one/a.bin"), "alpha");
    EXPECT_FALSE(fs::exists(directory / "one" / "b.bin"));
    // A name the container lacks makes extract fail.
    EXPECT_EQ(Run({"extract", Path("c.dmf"), Path("one"), "missing"}), 1);
}

TEST_F(DmfCommandTest, NamesOnTheCommandLineAreUtf8)
{
    Write("b.bin", "kana");
    // The member name is passed on the command line in UTF-8.
    ASSERT_EQ(Run({"pack", Path("k.dmf"), std::string("\xE3\x83\x86\xE3\x82\xAF.dgt=") + Path("b.bin")}), 0) << err.str();
    dbtl::DMFile container;
    ASSERT_TRUE(container.OpenPath(Path("k.dmf").c_str()));
    EXPECT_EQ(ReadMember(container, "\x83\x65\x83\x4E.dgt"), "kana"); // stored as Shift-JIS
    ASSERT_EQ(Run({"list", Path("k.dmf")}), 0);
    // list gives the name back in UTF-8.
    EXPECT_EQ(out.str(), "\xE3\x83\x86\xE3\x82\xAF.dgt\t4\n");
}

TEST_F(DmfCommandTest, ExtractNeverWritesOutsideItsDirectory)
{
    Write("x.bin", "x");
    // Names that climb out with "..", or that start at the root, are still packed.
    ASSERT_EQ(Run({"pack", Path("evil.dmf"), "../escape.bin=" + Path("x.bin"), "/abs.bin=" + Path("x.bin")}), 0);
    // Extract fails instead, with a message containing "outside", and writes nothing outside the
    // directory.
    EXPECT_EQ(Run({"extract", Path("evil.dmf"), Path("out")}), 1);
    EXPECT_FALSE(fs::exists(directory / "escape.bin"));
    EXPECT_NE(err.str().find("outside"), std::string::npos);
}

TEST_F(DmfCommandTest, UsageAndFailures)
{
    // Missing or unknown subcommands and missing arguments exit with 2; failures of real work exit
    // with 1.
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"list"}), 2);
    EXPECT_EQ(Run({"frobnicate", "x"}), 2);
    EXPECT_EQ(Run({"pack", Path("p.dmf"), Path("does-not-exist")}), 1);
    // A pack that fails leaves no container behind.
    EXPECT_FALSE(fs::exists(directory / "p.dmf"));
    Write("junk.dmf", "not a container");
    EXPECT_EQ(Run({"list", Path("junk.dmf")}), 1);
    Write("x.bin", "x");
    // "n" and "N" collide as duplicates, so the pack fails.
    EXPECT_EQ(Run({"pack", Path("d.dmf"), "n=" + Path("x.bin"), "N=" + Path("x.bin")}), 1);
    EXPECT_EQ(Run({"pack", Path("no-such-dir/d.dmf"), Path("x.bin")}), 1);
}

} // namespace
