/*
 * Checks kovFileRename, kovFileRemove, kovFileIsNotRegular and placing an unnamed file with
 * kovFilePlaceUnnamed, each test in a fresh temporary directory made by the fixture. The expected
 * results set the rules: a name matches an existing file whatever its letter case, a file that is
 * open or is not a regular file is neither renamed, replaced nor removed, and an unnamed file has
 * no directory entry until it is placed.
 */
#include "base/kov/kovfile.h"

#include "kov_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

using kovtest::Bytes;

class KovFileRename : public ::testing::Test {
protected:
    // The API takes UTF-16 paths, so each name under the test directory is widened first.
    std::u16string path(const std::string& name) const { return kovtest::widen(temp / name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(temp / name); }

    kovtest::TempDir temp;
};

TEST_F(KovFileRename, ReplacesTheTargetWhateverItsLetterCase)
{
    kovtest::writeFile(temp / "Replay.bin", Bytes{1, 2});
    kovtest::writeFile(temp / "replay.bin.tmp", Bytes{3, 4, 5});
    // The target spelt replay.bin matches the existing Replay.bin; the new bytes end up under the
    // spelling already on disk, and the source is gone.
    EXPECT_EQ(kovFileRename(path("replay.bin.tmp").c_str(), path("replay.bin").c_str()), KOV_OK);
    EXPECT_FALSE(exists("replay.bin.tmp"));
    EXPECT_EQ(kovtest::readFile(temp / "Replay.bin"), (Bytes{3, 4, 5}));

    // A missing source reports KOV_E_NOT_FOUND, whereas a target in a missing directory reports
    // KOV_E_NOT_WRITABLE.
    EXPECT_EQ(kovFileRename(path("gone.tmp").c_str(), path("new.bin").c_str()), KOV_E_NOT_FOUND);
    EXPECT_EQ(kovFileRename(path("Replay.bin").c_str(), path("missing/dir/new.bin").c_str()), KOV_E_NOT_WRITABLE);
}

TEST_F(KovFileRename, OpenFilesStayWhereTheyAre)
{
    kovtest::writeFile(temp / "a.bin", Bytes{1});
    kovtest::writeFile(temp / "b.bin", Bytes{2});
    KOVRA_FILE* open = kovFileOpen(KOV_FILE_READ_DISK, path("b.bin").c_str(), 0);
    ASSERT_NE(open, nullptr);
    // While b.bin is open for reading it can be neither the target nor the source of a rename, nor
    // removed; a.bin stays because the rename onto b.bin failed.
    EXPECT_EQ(kovFileRename(path("a.bin").c_str(), path("b.bin").c_str()), KOV_E_NOT_WRITABLE);
    EXPECT_EQ(kovFileRename(path("b.bin").c_str(), path("c.bin").c_str()), KOV_E_NOT_WRITABLE);
    EXPECT_EQ(kovFileRemove(path("b.bin").c_str()), KOV_E_NOT_WRITABLE);
    EXPECT_EQ(kovFileClose(open), KOV_OK);
    EXPECT_TRUE(exists("a.bin"));
    EXPECT_EQ(kovFileRemove(path("b.bin").c_str()), KOV_OK);
    EXPECT_FALSE(exists("b.bin"));
}

TEST_F(KovFileRename, RemoveTakesOnlyFiles)
{
    std::filesystem::create_directory(temp / "dir");
    // A directory is reported as not found, just as a missing name is, and is left in place.
    EXPECT_EQ(kovFileRemove(path("dir").c_str()), KOV_E_NOT_FOUND);
    EXPECT_EQ(kovFileRemove(path("nothing.bin").c_str()), KOV_E_NOT_FOUND);
    EXPECT_TRUE(exists("dir"));
}

// What is not a regular file is told apart from nothing and from a file,
// and a rename never puts a file in its place.
TEST_F(KovFileRename, WhatIsNotARegularFileIsToldApartAndNeverReplaced)
{
    std::filesystem::create_directory(temp / "folder");
    ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
    ASSERT_TRUE(kovtest::makeSocketFile(temp / "socket"));
    std::filesystem::create_symlink(temp / "folder", temp / "link");
    kovtest::writeFile(temp / "file", Bytes{1});
    struct Case {
        const char* name;
        bool other;
    };
    const Case cases[] = {{"folder", true}, {"pipe", true}, {"socket", true}, {"link", true}, {"file", false},
        {"nothing", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kovFileIsNotRegular(path(c.name).c_str()), c.other);
        // Only the non-regular names are tried as targets; new.tmp is rewritten each pass and must
        // still exist after every refusal.
        if (!c.other)
            continue;
        kovtest::writeFile(temp / "new.tmp", Bytes{2});
        EXPECT_EQ(kovFileRename(path("new.tmp").c_str(), path(c.name).c_str()), KOV_E_NOT_WRITABLE);
        EXPECT_TRUE(exists("new.tmp"));
    }
    // Each refused rename leaves the special file as it was; the link in particular stays a link.
    EXPECT_TRUE(std::filesystem::is_fifo(temp / "pipe"));
    EXPECT_TRUE(std::filesystem::is_socket(temp / "socket"));
    EXPECT_TRUE(std::filesystem::is_symlink(temp / "link"));
}

// An unnamed file shows in its directory only once placed; one closed
// before leaves nothing. Placing replaces a file of the name.
TEST_F(KovFileRename, AnUnnamedFileAppearsOnlyWhenPlaced)
{
    // Counts every entry in the test directory, so a file left by the abandoned unnamed file would
    // show.
    auto entries = [&] {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.path()))
            ++count;
        return count;
    };
    KOVRA_FILE* abandoned = kovFileCreateUnnamed(path("lost.bin").c_str());
    ASSERT_NE(abandoned, nullptr) << "the temporary directory's file system has no unnamed files";
    size_t count = 0;
    EXPECT_EQ(kovFileWrite("ab", abandoned, 2, &count), KOV_OK);
    EXPECT_EQ(kovFileClose(abandoned), KOV_OK);
    // Written to and closed without being placed, the unnamed file leaves the directory empty.
    EXPECT_EQ(entries(), 0u);

    kovtest::writeFile(temp / "kept.bin", Bytes{9});
    for (const char* name : {"new.bin", "kept.bin"}) {
        SCOPED_TRACE(name);
        KOVRA_FILE* file = kovFileCreateUnnamed(path(name).c_str());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(kovFileWrite("xyz", file, 3, &count), KOV_OK);
        EXPECT_EQ(kovFilePlaceUnnamed(file, path(name).c_str()), KOV_OK);
        EXPECT_EQ(kovtest::readFile(temp / name), (Bytes{'x', 'y', 'z'}));
        // Named now: it stays open like any file written under a name.
        EXPECT_EQ(kovFileRemove(path(name).c_str()), KOV_E_NOT_WRITABLE);
        EXPECT_EQ(kovFileClose(file), KOV_OK);
    }
    // Only new.bin and kept.bin: the abandoned lost.bin never got an entry.
    EXPECT_EQ(entries(), 2u);
    EXPECT_EQ(kovFileCreateUnnamed(path("missing/dir/x.bin").c_str()), nullptr);
}

} // namespace
