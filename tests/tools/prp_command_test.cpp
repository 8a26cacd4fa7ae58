/*
 * Tests the PRP writer's quoting and validation, then the prp command's write and list subcommands
 * run through RunPrpCommand. Output and errors go to string streams, and files are made in a
 * temporary directory. Exit code 2 marks a command line that cannot be parsed. Exit code 1 marks
 * work that fails after parsing, and in both cases there is a message on err and nothing on out.
 */
#include "tools/file_input.h"
#include "tools/prp/prp_command.h"
#include "tools/prp/prp_writer.h"

#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

class PrpCommand : public ::testing::Test {
protected:
    // Both streams are emptied first so each check sees only this run's text.
    int Run(const std::vector<std::string>& arguments)
    {
        out.str("");
        err.str("");
        return tools::RunPrpCommand(arguments, out, err);
    }

    std::string Path(const char* name) const { return (root / name).string(); }

    kovtest::TempDir temp;
    const fs::path root{temp.path()};
    std::ostringstream out;
    std::ostringstream err;
};

TEST(PrpWriter, QuotesWhatTheReaderWouldSplitAndNothingElse)
{
    struct Case {
        std::string value;
        std::string written;
    };
    // Only empty values, whitespace, quotes, backslashes and the listed double-byte lead are
    // quoted; '=' alone is left bare, and inside quotes '"' and '\\' gain a backslash.
    const Case cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"\x81\x40", "\"\x81\x40\""},
        // The trail byte 0x5C of a double-byte character is no escape.
        {"\x83\x5C", "\x83\x5C"},
        {"a=b", "a=b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tools::PrpQuote(c.value), c.written) << c.value;
}

TEST(PrpWriter, RefusesWhatTheReaderCouldNotReadBack)
{
    tools::PrpWriter writer;
    std::string error;
    // The first add succeeds. Each later add breaks one rule: a repeated id, an id above 4095, a
    // name with a line break, a flag word containing a space, or an empty flag.
    EXPECT_TRUE(writer.Add({4095, "ok", {}}, error));
    EXPECT_FALSE(writer.Add({4095, "again", {}}, error));
    EXPECT_FALSE(writer.Add({4096, "high", {}}, error));
    EXPECT_FALSE(writer.Add({1, "line\nbreak", {}}, error));
    tools::PrpSetting blankWord;
    blankWord.flags = std::vector<std::string>{"3d stop"};
    EXPECT_FALSE(writer.Add({2, "x", blankWord}, error));
    EXPECT_FALSE(writer.SetDefaults(blankWord, error));
    tools::PrpSetting empty;
    empty.flags = std::vector<std::string>{""};
    EXPECT_FALSE(writer.SetDefaults(empty, error));
    // Refused adds and defaults leave no trace, so only the one accepted entry is built, ended
    // with CRLF.
    EXPECT_EQ(writer.Build(), "@se4095 name=ok\r\n");
}

// Command lines and listings are UTF-8, while narrow literals here are
// Shift-JIS.
std::string Utf8(const char8_t* text)
{
    // Reinterprets the char8_t bytes as char without changing them.
    return reinterpret_cast<const char*>(text);
}

TEST_F(PrpCommand, WritesAGroupAndListsItAsTheManagerReadsIt)
{
    // Options before the first --se set the @prop defaults, and each later option belongs to the
    // --se entry before it. The UTF-8 name is stored in Shift-JIS, where its trail byte 0x5C stays
    // unescaped while the space still forces quotes.
    ASSERT_EQ(Run({"write", Path("g.prp"), "--count", "4", "--flags", "3d slave", "--se", "0", "hit", "--count",
                   "-2", "--se", "2", Utf8(u8"ソ b"), "--flags", "stop", "--priority", "-1"}),
              0)
        << err.str();
    std::string bytes;
    std::string error;
    ASSERT_TRUE(tools::ReadWholeFile(Path("g.prp"), bytes, error));
    EXPECT_EQ(bytes, "@prop count=4 flags=\"3d slave\"\r\n"
                     "@se0 name=hit count=-2\r\n"
                     "@se2 name=\"\x83\x5C b\" flags=stop priority=-1\r\n");
    ASSERT_EQ(Run({"list", Path("g.prp")}), 0) << err.str();
    // The listing has three rows and converts names back to UTF-8, and it includes a row for id 1
    // with an empty name although the file has no @se1 line.
    EXPECT_EQ(out.str(), "effects\t3\n"
                         "0\thit\t4\t5\tffffffff\n"
                         "1\t\t4\t5\tffffffff\n"
                         "2\t" + Utf8(u8"ソ b") + "\t4\t8\tffffffff\n");
}

TEST_F(PrpCommand, BadInputFailsWithAMessage)
{
    struct Case {
        std::vector<std::string> arguments;
        int code;
    };
    // A directory where a file is expected, used both as a write target and as a list input.
    fs::create_directory(root / "dir");
    {
        std::ofstream broken(Path("broken.prp"), std::ios::binary);
        // The second line's id is beyond what the reader accepts, so listing this file must fail.
        broken << "@se0 name=a\r\n@se70000 name=b\r\n";
    }
    // A missing value, a non-number or a negative id exits 2; an id of 4096, a duplicate id or an
    // unusable path exits 1.
    const Case cases[] = {
        {{}, 2},
        {{"list"}, 2},
        {{"write", Path("x.prp"), "--count"}, 2},
        {{"write", Path("x.prp"), "--count", "many"}, 2},
        {{"write", Path("x.prp"), "--se", "1"}, 2},
        {{"write", Path("x.prp"), "--se", "-1", "a"}, 2},
        {{"write", Path("x.prp"), "--se", "4096", "a"}, 1},
        {{"write", Path("x.prp"), "--se", "1", "a", "--se", "1", "b"}, 1},
        {{"write", Path("dir")}, 1},
        {{"write", Path("missing/x.prp")}, 1},
        {{"list", Path("absent.prp")}, 1},
        {{"list", Path("dir")}, 1},
        {{"list", Path("broken.prp")}, 1},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.arguments)
            line += a + " ";
        EXPECT_EQ(Run(c.arguments), c.code) << line;
        EXPECT_FALSE(err.str().empty()) << line;
        EXPECT_TRUE(out.str().empty()) << line;
    }
    // No failed write leaves the target file behind, and writing to the directory does not replace
    // it.
    EXPECT_FALSE(fs::exists(Path("x.prp")));
    EXPECT_TRUE(fs::is_directory(Path("dir")));
    ASSERT_EQ(Run({"list", Path("broken.prp")}), 1);
    // The message quotes the offending token.
    EXPECT_NE(err.str().find("\"@se70000\""), std::string::npos) << err.str();
}

} // namespace
