/*
 * Tests the DPath helpers on Shift JIS byte strings: splitting into directory, name and extension,
 * splitting off a drive, joining parts, prepending, turning backslashes into slashes, combining
 * with a base, and checking for a file. Backslashes become '/' in every output. A 0x5C or '.' that
 * is the trail byte of a double-byte character (here after lead byte 0x83) stays text. Results
 * longer than their kPathSize buffers are cut at 263 bytes, and never in the middle of a
 * double-byte character.
 */
#include "base/dbtl/dpath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using dbtl::kPathSize;

// One case: the input path and the three parts expected from it; the directory keeps its trailing
// '/'.
struct PathSplitCase {
    std::string path;
    std::string directory;
    std::string name;
    std::string extension;
};

TEST(DPath, Split)
{
    // 300 bytes of name are cut to 263; 262 bytes plus a two-byte character would reach 264, so
    // the whole character is dropped.
    const PathSplitCase cases[] = {
        {"dir\\sub/file.name.txt", "dir/sub/", "file.name", "txt"},
        {"file", "", "file", ""},
        {"a.b/c", "a.b/", "c", ""},
        {"/", "/", "", ""},
        {"\x83\x5C\x95\x5C.txt", "", "\x83\x5C\x95\x5C", "txt"},          // trail bytes 0x5C stay whole
        {"d\\\x83\x5C\\x", "d/\x83\x5C/", "x", ""},
        {"\x83\x2E" "abc", "", "\x83\x2E" "abc", ""},                      // a trail byte '.' is no dot
        {std::string(300, 'a'), "", std::string(263, 'a'), ""},
        {std::string(262, 'a') + "\x83\x5C", "", std::string(262, 'a'), ""}, // never cut inside a character
    };
    for (const PathSplitCase& c : cases) {
        char directory[kPathSize], name[kPathSize], extension[kPathSize];
        dbtl::DPathSplit(c.path.c_str(), directory, name, extension);
        EXPECT_EQ(directory, c.directory) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
    }
    char name[kPathSize];
    // Null outputs are skipped and only the name is written.
    dbtl::DPathSplit("x/y.z", nullptr, name, nullptr);
    EXPECT_STREQ(name, "y");
}

TEST(DPath, SplitDrive)
{
    char directory[kPathSize], name[kPathSize], drive[kPathSize];
    dbtl::DPathSplitDrive("C:\\game\\faceoff.exe", directory, name, drive);
    EXPECT_STREQ(drive, "C:");
    EXPECT_STREQ(directory, "/game/");
    EXPECT_STREQ(name, "faceoff");
    // 0x83 is a lead byte, so "\x83:" is one double-byte character and no drive, and the whole
    // prefix stays in the directory.
    dbtl::DPathSplitDrive("\x83:/x", directory, name, drive); // a lead byte is no drive letter
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(directory, "\x83:/");
}

TEST(DPath, Make)
{
    struct Case {
        std::string directory, name, extension, result;
    };
    // With 262 bytes of directory the separator is left out and the name fills the last byte; with
    // 261 the separator fits and the name fills the last byte. Both drop the extension, and 4
    // bytes of "dir/" leave 259 for a long name.
    const Case cases[] = {
        {"dir", "name", "ext", "dir/name.ext"},
        {"dir/", "name", "", "dir/name"},
        {"d\\", "n", "e", "d/n.e"},
        {"", "n", "e", "n.e"},
        {"", "", "", ""},
        {"\x83\x5C", "n", "", "\x83\x5C/n"}, // a trail 0x5C does not end the directory
        {std::string(262, 'd'), "n", "e", std::string(262, 'd') + "n"},
        {std::string(261, 'd'), "n", "e", std::string(261, 'd') + "/n"},
        {"dir", std::string(300, 'n'), "e", "dir/" + std::string(259, 'n')},
    };
    for (const Case& c : cases) {
        char output[kPathSize];
        dbtl::DPathMake(c.directory.c_str(), c.name.c_str(), c.extension.c_str(), output);
        EXPECT_EQ(output, c.result) << c.directory << " | " << c.name << " | " << c.extension;
    }
    char inPlace[kPathSize] = "base";
    // The output buffer may be the same as the directory input.
    dbtl::DPathMake(inPlace, "file", "png", inPlace);
    EXPECT_STREQ(inPlace, "base/file.png");
}

TEST(DPath, PrependAndToSlash)
{
    char buffer[kPathSize] = "file.txt";
    dbtl::DPathPrepend("root/", buffer);
    EXPECT_STREQ(buffer, "root/file.txt");
    std::string longPrefix(260, 'p');
    // 260 bytes of prefix leave room for only "roo" within the 263-byte limit.
    dbtl::DPathPrepend(longPrefix.c_str(), buffer);
    EXPECT_EQ(std::string(buffer), longPrefix + "roo");

    char text[] = "a\\b\x83\x5C\\c";
    dbtl::DPathToSlash(text);
    EXPECT_STREQ(text, "a/b\x83\x5C/c");
}

TEST(DPath, Combine)
{
    struct Case {
        const char* path;
        const char* base;
        const char* result;
    };
    // "../" climbs one level from the base, and an absolute or drive path replaces the base. An
    // empty path gives the base, and an empty or relative base gives the path unchanged. Climbing
    // above the base's root appends the whole path to '/'.
    const Case cases[] = {
        {"../x/y.txt", "C:/a/b", "C:/a/x/y.txt"},
        {"C:/q/r.txt", "C:/a/b", "C:/q/r.txt"},
        {"D:/x.txt", "C:/a", "D:/x.txt"},
        {"rel/f.bin", "C:\\a\\b", "C:/a/b/rel/f.bin"},
        {"", "C:/a", "C:/a"},
        {"x", "", "x"},
        {"./x", "/a/b/", "/a/b/x"},
        {"../../y", "/a/b", "/y"},
        {"../../../x", "/a/b", "/../../../x"},
        {"x", "relative", "x"},
        {"/abs", "/a", "/abs"},
        {"\x83\x5C/f", "/base", "/base/\x83\x5C/f"},
        {"..\\y", "/a\\b", "/a/y"},
    };
    for (const Case& c : cases) {
        dbtl::DString result;
        dbtl::DPathCombine(c.path, result, c.base);
        EXPECT_STREQ(result.Text(), c.result) << c.path << " against " << c.base;
    }
}

TEST(DPath, IsFile)
{
    const auto directory = std::filesystem::temp_directory_path();
    const auto file = directory / "dpath_isfile_test.tmp";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(dbtl::DPathIsFile(file.c_str()));
    // A directory is not a file, and neither is a removed file or an empty path.
    EXPECT_FALSE(dbtl::DPathIsFile(directory.c_str()));
    std::filesystem::remove(file);
    EXPECT_FALSE(dbtl::DPathIsFile(file.c_str()));
    EXPECT_FALSE(dbtl::DPathIsFile(""));
}

} // namespace
