/*
 * Checks path resolution against a base, the mapping of root tokens such as //<localappdata> to
 * XDG directories, directory creation, and the helpers that build names, swap extensions, take
 * directories and convert from OS paths. The KovPathRoots fixture uses ScopedEnv to point the XDG
 * variables and TMPDIR at subdirectories of a TempDir, so the token tests never touch the real
 * home. TearDown clears any app directory a test set.
 */
#include "base/kov/kovmodule.h"
#include "base/kov/kovpath.h"
#include "base/kov/kovutf8.h"

#include "kov_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Resolves into a 256-unit buffer and checks that the returned length matches the terminated
// output, so any case whose result was cut fails here.
std::u16string resolve(const char16_t* base, const char16_t* path)
{
    char16_t out[256];
    const size_t length = kovPathResolve(base, out, 256, path);
    EXPECT_EQ(length, std::char_traits<char16_t>::length(out));
    return out;
}

TEST(KovPath, ResolveTable)
{
    struct Case {
        const char16_t* base;
        const char16_t* path;
        const char16_t* want;
    };
    // Climbing with ".." stops at the root, so four of them from //<localappdata>/a/b/ leave
    // //<localappdata>/x. Leading "." and ".." segments fold, but "c/../d" keeps its dots after a
    // name. A path starting with "/" replaces the base, a base with no trailing slash gets one,
    // doubled slashes collapse, and a relative base climbed past its start leaves just "x".
    const Case cases[] = {
        {u"//<localappdata>/a/b/", u"x.txt", u"//<localappdata>/a/b/x.txt"},
        {u"//<localappdata>/a/b/", u"./x", u"//<localappdata>/a/b/x"},
        {u"//<localappdata>/a/b/", u"../x", u"//<localappdata>/a/x"},
        {u"//<localappdata>/a/b/", u"../../../../x", u"//<localappdata>/x"},
        {u"//<localappdata>/a/b/", u"./.././x", u"//<localappdata>/a/x"},
        {u"//<localappdata>/a/b/", u"..", u"//<localappdata>/a/"},
        {u"//<localappdata>/a/b/", u".", u"//<localappdata>/a/b/"},
        {u"//<localappdata>/a/b/", u".hidden", u"//<localappdata>/a/b/.hidden"},
        {u"//<localappdata>/a/b/", u"..x/y", u"//<localappdata>/a/b/..x/y"},
        {u"//<localappdata>/a/b/", u"c/../d", u"//<localappdata>/a/b/c/../d"},
        {u"//<localappdata>/a/b/", u"/abs/p", u"/abs/p"},
        {u"//<localappdata>", u"x", u"//<localappdata>/x"},
        {u"/opt/game/", u"../data/x", u"/opt/data/x"},
        {u"/opt//game", u"y", u"/opt/game/y"},
        {u"/", u"../../z", u"/z"},
        {u"start/", u"main", u"start/main"},
        {u"battle/player0/", u"../se/hit", u"battle/se/hit"},
        {u"start/", u"../../x", u"x"},
        {u"", u"sys/config", u"sys/config"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolve(c.base, c.path), c.want) << kovUtf16ToUtf8(c.path);
}

TEST(KovPath, ResolveAgainstTheModuleDirectoryByDefault)
{
    // A null base means the module directory, which already ends in a separator because the
    // expected value is a plain concatenation.
    const std::u16string module = kovUtf8ToUtf16(kovModuleDirectory());
    ASSERT_FALSE(module.empty());
    EXPECT_EQ(resolve(nullptr, u"sys/base"), module + u"sys/base");
}

TEST(KovPath, OutputIsCutButTheLengthIsWhole)
{
    char16_t out[5];
    // Capacity 5 holds four units and a terminator, yet 9 is the length of the whole "/a/bcdefg".
    // The same holds for kovPathChangeExt with capacity 0 and no buffer: 12 is the length of
    // "dir/name.log".
    EXPECT_EQ(kovPathResolve(u"/a/", out, 5, u"bcdefg"), 9u);
    EXPECT_EQ(std::u16string(out), u"/a/b");
    EXPECT_EQ(kovPathChangeExt(0, nullptr, u"dir/name.txt", u"log"), 12u);
}

class KovPathRoots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each root token gets its own subdirectory, so a wrong mapping shows up as a wrong
        // directory name.
        env.set("XDG_DATA_HOME", temp / "data");
        env.set("XDG_CONFIG_HOME", temp / "config");
        env.set("TMPDIR", temp / "tmp");
    }
    // Clears the app directory even when a test failed before resetting it.
    void TearDown() override { kovFileSetAppDir(nullptr); }

    std::u16string toOs(const char16_t* path)
    {
        char16_t out[512];
        kovPathToOs(out, 512, path);
        return out;
    }

    // Members are destroyed in reverse order, so env restores the variables before temp removes
    // the directory they name.
    kovtest::TempDir temp;
    kovtest::ScopedEnv env;
};

TEST_F(KovPathRoots, TokensMapToXdgDirectories)
{
    const std::u16string root = kovtest::widen(temp.path());
    // Token names match without regard to case, and backslashes become slashes. An unknown token
    // falls back to the module directory, and "//host" loses one slash.
    EXPECT_EQ(toOs(u"//<localappdata>/game.ini"), root + u"/data/game.ini");
    EXPECT_EQ(toOs(u"//<LocalAppData>/game.ini"), root + u"/data/game.ini");
    EXPECT_EQ(toOs(u"//<userappdata>/x\\y"), root + u"/config/x/y");
    EXPECT_EQ(toOs(u"//<tmp>/t"), root + u"/tmp/t");
    EXPECT_EQ(toOs(u"//<other>/sys"), kovUtf8ToUtf16(kovModuleDirectory()) + u"sys");
    EXPECT_EQ(toOs(u"/usr/share/x"), u"/usr/share/x");
    EXPECT_EQ(toOs(u"//host/share/x"), u"/host/share/x");

    kovFileSetAppDir(u"Vendor/Game");
    EXPECT_EQ(toOs(u"//<localappdata>/save.prm"), root + u"/data/Vendor/Game/save.prm");
    kovFileSetAppDir(nullptr);
    EXPECT_EQ(toOs(u"//<localappdata>/save.prm"), root + u"/data/save.prm");
}

TEST_F(KovPathRoots, UnsetOrRelativeXdgFallsBackToHome)
{
    env.set("HOME", temp.path());
    env.unset("XDG_DATA_HOME");
    // A relative XDG value is treated as unset, so both roots fall back to their defaults under
    // HOME.
    env.set("XDG_CONFIG_HOME", "relative/dir");
    const std::u16string home = kovtest::widen(temp.path());
    EXPECT_EQ(toOs(u"//<localappdata>/a"), home + u"/.local/share/a");
    EXPECT_EQ(toOs(u"//<userappdata>/a"), home + u"/.config/a");
}

TEST_F(KovPathRoots, DirCreateMakesEveryMissingDirectory)
{
    // Making a path that already exists succeeds again, while a path through a plain file fails as
    // not writable.
    EXPECT_EQ(kovDirCreate(u"//<localappdata>/one/two/three/"), KOV_OK);
    EXPECT_TRUE(std::filesystem::is_directory(temp / "data/one/two/three"));
    EXPECT_EQ(kovDirCreate(u"//<localappdata>/one/two/"), KOV_OK);
    kovtest::writeFile(temp / "data/file", {1});
    EXPECT_EQ(kovDirCreate(u"//<localappdata>/file/sub/"), KOV_E_NOT_WRITABLE);
}

TEST(KovPath, MakeChangeExtAndGetDir)
{
    char16_t out[128];
    // kovPathMake adds a slash and a dot only where they are missing.
    kovPathMake(u"dir", 128, out, u"name", u"txt");
    EXPECT_EQ(std::u16string(out), u"dir/name.txt");
    kovPathMake(u"dir/", 128, out, u"name", u".txt");
    EXPECT_EQ(std::u16string(out), u"dir/name.txt");
    kovPathMake(nullptr, 128, out, u"name", nullptr);
    EXPECT_EQ(std::u16string(out), u"name");

    // Only the last dot in the final name is replaced, so "a.b/name" with no dot gets the
    // extension appended. An empty extension drops the dot as well.
    kovPathChangeExt(128, out, u"a.b/name.tar.gz", u"log");
    EXPECT_EQ(std::u16string(out), u"a.b/name.tar.log");
    kovPathChangeExt(128, out, u"a.b/name", u".ini");
    EXPECT_EQ(std::u16string(out), u"a.b/name.ini");
    kovPathChangeExt(128, out, u"name.txt", u"");
    EXPECT_EQ(std::u16string(out), u"name");

    // The returned 4 is the length of the prefix up to and including the last slash.
    EXPECT_EQ(kovPathGetDir(u"a/b/c.txt", out), 4u);
    EXPECT_EQ(std::u16string(out), u"a/b/");
    kovPathGetDir(u"c.txt", out);
    EXPECT_EQ(std::u16string(out), u"");

    kovPathFromOs(out, 128, u"/x\\y/z");
    EXPECT_EQ(std::u16string(out), u"/x/y/z");
}

} // namespace
