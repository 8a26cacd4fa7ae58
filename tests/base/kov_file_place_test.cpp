#include "base/kov/kovfile.h"
#include "base/kov/kovtempfile.h"

#include "base/kov/kovutf8.h"

#include "kov_test_support.h"
#include "leftovers.h"
#include "user_things.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using kovtest::Bytes;

class KovFilePlace : public ::testing::Test {
protected:
    std::u16string path(const std::string& name) const { return kovUtf8ToUtf16(temp / name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(temp / name); }

    kovtest::TempDir temp;
};

TEST_F(KovFilePlace, OpenFilesStayWhereTheyAre)
{
    kovtest::writeFile(temp / "a.bin", Bytes{1});
    kovtest::writeFile(temp / "b.bin", Bytes{2});
    KOVRA_FILE* open = kovFileOpen(KOV_FILE_READ_DISK, path("b.bin").c_str(), 0);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(kovFileRemove(path("b.bin").c_str()), KOV_E_NOT_WRITABLE);
    EXPECT_EQ(kovFileClose(open), KOV_OK);
    EXPECT_TRUE(exists("a.bin"));
    EXPECT_EQ(kovFileRemove(path("b.bin").c_str()), KOV_OK);
    EXPECT_FALSE(exists("b.bin"));
}

TEST_F(KovFilePlace, RemoveTakesOnlyFiles)
{
    std::filesystem::create_directory(temp / "dir");
    EXPECT_EQ(kovFileRemove(path("dir").c_str()), KOV_E_NOT_FOUND);
    EXPECT_EQ(kovFileRemove(path("nothing.bin").c_str()), KOV_E_NOT_FOUND);
    EXPECT_TRUE(exists("dir"));
}

// What is not a regular file is told apart from nothing and from a file.
TEST_F(KovFilePlace, WhatIsNotARegularFileIsToldApart)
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
    }
}

// An unnamed file shows in its directory only once placed; one closed
// before leaves nothing. Placing replaces a file of the name.
TEST_F(KovFilePlace, AnUnnamedFileAppearsOnlyWhenPlaced)
{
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
    EXPECT_EQ(entries(), 0u);

    kovtest::writeFile(temp / "kept.bin", Bytes{9});
    for (const char* name : {"new.bin", "kept.bin"}) {
        SCOPED_TRACE(name);
        KOVRA_FILE* file = kovFileCreateUnnamed(path(name).c_str());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(kovFileWrite("xyz", file, 3, &count), KOV_OK);
        EXPECT_EQ(kovFilePlaceReplacement(file, path(name).c_str()), KOV_OK);
        EXPECT_EQ(kovtest::readFile(temp / name), (Bytes{'x', 'y', 'z'}));
        // Named now: it stays open like any file written under a name.
        EXPECT_EQ(kovFileRemove(path(name).c_str()), KOV_E_NOT_WRITABLE);
        EXPECT_EQ(kovFileClose(file), KOV_OK);
    }
    EXPECT_EQ(entries(), 2u);
    EXPECT_EQ(kovFileCreateUnnamed(path("missing/dir/x.bin").c_str()), nullptr);
}

// Placing a file over an earlier one of its name goes through a second name
// of its own: whatever the user keeps beside the target stays as it is.
TEST_F(KovFilePlace, PlacingOverAFileLeavesTheThingsBesideIt)
{
    kovtest::UserThings things;
    const std::vector<std::string> names = kovtest::temporaryNames(temp.path(), "kept.bin");
    const bool everyRowMade = things.forEachRowAt(temp.path(), names, [&] {
        kovtest::writeFile(temp / "kept.bin", Bytes{9});
        KOVRA_FILE* file = kovFileCreateUnnamed(path("kept.bin").c_str());
        ASSERT_NE(file, nullptr);
        size_t count = 0;
        EXPECT_EQ(kovFileWrite("new", file, 3, &count), KOV_OK);
        EXPECT_EQ(kovFilePlaceReplacement(file, path("kept.bin").c_str()), KOV_OK);
        EXPECT_EQ(kovFileClose(file), KOV_OK);
        EXPECT_EQ(kovtest::readFile(temp / "kept.bin"), (Bytes{'n', 'e', 'w'}));
        EXPECT_EQ(kovtest::namesIn(temp.path()), kovtest::sortedNames(things.staying(names), {"kept.bin"}));
    });
    if (!everyRowMade)
        GTEST_SKIP() << kovtest::NO_DEVICE_ROW;
}

// Where the file system has no unnamed files, a file is written under a
// temporary name of its own: made new whatever the user keeps at the names
// it might take, removed when closed unplaced, and put in place leaving
// everything beside it as it was.
TEST_F(KovFilePlace, ATemporaryIsMadeNewAndLeavesNothingUnlessPlaced)
{
    kovtest::UserThings things;
    const std::vector<std::string> names = kovtest::temporaryNames(temp.path(), "kept.bin");
    const bool everyRowMade = things.forEachRowAt(temp.path(), names, [&] {
        kovtest::writeFile(temp / "kept.bin", Bytes{9});
        const std::vector<std::string> expected = kovtest::sortedNames(things.staying(names), {"kept.bin"});
        size_t count = 0;
        KOVRA_FILE* abandoned = kovFileCreateTemporary(path("kept.bin").c_str());
        ASSERT_NE(abandoned, nullptr);
        EXPECT_EQ(kovFileWrite("ab", abandoned, 2, &count), KOV_OK);
        EXPECT_EQ(kovFileClose(abandoned), KOV_OK);
        EXPECT_EQ(kovtest::namesIn(temp.path()), expected);

        KOVRA_FILE* file = kovFileCreateTemporary(path("kept.bin").c_str());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(kovFileWrite("new", file, 3, &count), KOV_OK);
        EXPECT_EQ(kovFilePlaceReplacement(file, path("kept.bin").c_str()), KOV_OK);
        EXPECT_EQ(kovFileClose(file), KOV_OK);
        EXPECT_EQ(kovtest::readFile(temp / "kept.bin"), (Bytes{'n', 'e', 'w'}));
        EXPECT_EQ(kovtest::namesIn(temp.path()), expected);
    });
    if (!everyRowMade)
        GTEST_SKIP() << kovtest::NO_DEVICE_ROW;
}

// A temporary is only ever placed or removed while its name still holds it:
// a file put at the name since stays, and so does the target.
TEST_F(KovFilePlace, WhatTookATemporarysNameIsNeitherPlacedNorRemoved)
{
    KOVRA_FILE* file = kovFileCreateTemporary(path("moved.bin").c_str());
    ASSERT_NE(file, nullptr);
    const std::string name = kovTempFileName(temp / "moved.bin", 0);
    std::filesystem::rename(name, temp / "elsewhere");
    kovtest::writeFile(name, Bytes{'u'});
    EXPECT_EQ(kovFilePlaceReplacement(file, path("moved.bin").c_str()), KOV_E_NOT_WRITABLE);
    EXPECT_EQ(kovFileClose(file), KOV_OK);
    EXPECT_EQ(kovtest::readFile(name), Bytes{'u'});
    EXPECT_FALSE(exists("moved.bin"));
}

// When every name of this process's for a temporary is taken, none is made
// and nothing is touched.
TEST_F(KovFilePlace, ATemporaryWithEveryNameTakenIsNotMade)
{
    for (int attempt = 0; attempt < KOV_TEMP_FILE_ATTEMPTS; ++attempt)
        std::filesystem::create_directory(kovTempFileName(temp / "full.bin", attempt));
    EXPECT_EQ(kovFileCreateTemporary(path("full.bin").c_str()), nullptr);
    EXPECT_EQ(kovtest::namesIn(temp.path()).size(), static_cast<size_t>(KOV_TEMP_FILE_ATTEMPTS));
}

// Writes "new" to a replacement of `name` made as `unnamed` says and puts
// it in place; the result of the placing.
KOVRA_RESULT replace(const std::u16string& name, bool unnamed)
{
    KOVRA_FILE* file = unnamed ? kovFileCreateUnnamed(name.c_str()) : kovFileCreateTemporary(name.c_str());
    if (!file)
        return KOV_E_NOT_FOUND;
    size_t count = 0;
    kovFileWrite("new", file, 3, &count);
    const KOVRA_RESULT placed = kovFilePlaceReplacement(file, name.c_str());
    EXPECT_EQ(kovFileClose(file), KOV_OK);
    return placed;
}

// What killed saves left beside a target: each new replacement clears the
// dead temporaries of its target, so that they neither pile up nor use up
// the names; a live one's and another user's stay.
TEST_F(KovFilePlace, AReplacementSweepsWhatKilledSavesLeft)
{
    kovtest::Leftovers leftovers;
    bool everyRowMade = true;
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "an unnamed file" : "a named temporary");
        everyRowMade &= leftovers.forEachRow(temp / "kept.bin", [&] {
            kovtest::writeFile(temp / "kept.bin", Bytes{9});
            EXPECT_EQ(replace(path("kept.bin"), unnamed), KOV_OK);
            EXPECT_EQ(kovtest::readFile(temp / "kept.bin"), (Bytes{'n', 'e', 'w'}));
            EXPECT_EQ(kovtest::namesIn(temp.path()), kovtest::sortedNames(leftovers.staying(), {"kept.bin"}));
        });
    }
    if (!everyRowMade)
        GTEST_SKIP() << kovtest::NO_OTHER_USER_ROW;
}

// Every name a file can have takes a replacement, also over an earlier
// file: the temporary's name is cut to fit the folder, at a character, and
// a dead one of the cut name is cleared. A longer name is refused at once.
TEST_F(KovFilePlace, TheLongestNamesTakeAReplacementAndLongerOnesAreRefused)
{
    std::string kana;
    for (int i = 0; i < 85; ++i)
        kana += "\xE3\x81\x82";
    for (const std::string& longest : {std::string(255, 'n'), kana}) {
        SCOPED_TRACE(longest.substr(0, 3));
        const std::string cut = std::filesystem::path(kovTempFileName(temp / longest, 63)).filename();
        EXPECT_LE(cut.size(), 255u);
        EXPECT_EQ(kovUtf8ToUtf16(cut).find(u'\uFFFD'), std::u16string::npos);
        for (const bool unnamed : {true, false}) {
            kovtest::writeFile(temp / longest, Bytes{9});
            kovtest::writeFile(kovTempFileName(temp / longest, 0), Bytes{'l'});
            EXPECT_EQ(replace(path(longest), unnamed), KOV_OK);
            EXPECT_EQ(kovtest::readFile(temp / longest), (Bytes{'n', 'e', 'w'}));
            EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{longest});
        }
        std::filesystem::remove(temp / longest);
        EXPECT_EQ(kovFileCreateUnnamed(path(longest + "n").c_str()), nullptr);
        EXPECT_EQ(kovFileCreateTemporary(path(longest + "n").c_str()), nullptr);
        EXPECT_FALSE(kovFileNameFits(path(longest + "n").c_str()));
        EXPECT_TRUE(kovFileNameFits(path(longest).c_str()));
    }
    EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{});
}

// Where the file system takes no locks, a replacement is placed without
// one, either way it is made, and leaves nothing beside its target; killed
// saves' temporaries stay, as nothing there tells them from a live one's,
// also when they hold every name a temporary of this process number was
// ever numbered with.
TEST_F(KovFilePlace, AReplacementIsPlacedWhereTheFileSystemTakesNoLocks)
{
    for (const kovtest::NoLockRow& row : kovtest::NO_LOCK_ROWS) {
        SCOPED_TRACE(row.name);
        kovtest::writeFile(temp / "kept.bin", Bytes{9});
        const std::u16string text = kovtest::inChildWith(kovtest::faultsOf(row), [&] {
            kovtest::placeDead(row, temp / "kept.bin");
            return replace(path("kept.bin"), row.unnamed) == KOV_OK ? std::u16string() : u"(not placed)";
        });
        EXPECT_EQ(text, u"");
        EXPECT_EQ(kovtest::readFile(temp / "kept.bin"), (Bytes{'n', 'e', 'w'}));
        kovtest::expectOnlyTheDead(row, temp.path(), {"kept.bin"}, 1);
    }
}

// When every name a replacement's temporary may take is taken by things
// it must leave alone, or each new file is held by another as it is made,
// the failure says so, the target stays and nothing else is left but what
// took the names (the new files another held stay, its to remove).
TEST_F(KovFilePlace, AReplacementWithEveryTemporaryNameTakenSaysSo)
{
    for (const kovtest::TakenNamesRow& row : kovtest::TAKEN_NAMES_ROWS) {
        SCOPED_TRACE(row.name);
        kovtest::writeFile(temp / "kept.bin", Bytes{9});
        const std::u16string text = kovtest::inChildWith(kovtest::faultsOf(row), [&] {
            kovtest::takeEveryName(row, temp / "kept.bin");
            KOVRA_RESULT result = KOV_OK;
            if (row.unnamed) {
                result = replace(path("kept.bin"), true);
            } else if (KOVRA_FILE* file = kovFileCreateTemporary(path("kept.bin").c_str(), &result)) {
                kovFileClose(file);
                return std::u16string(u"(made)");
            }
            return result == KOV_E_NAMES_TAKEN ? std::u16string(u"taken") : u"(another failure)";
        });
        EXPECT_EQ(text, u"taken");
        EXPECT_EQ(kovtest::readFile(temp / "kept.bin"), Bytes{9});
        kovtest::expectOnlyTheTakers(row, temp.path(), {"kept.bin"});
    }
}

// A replacement keeps the permissions of the file it replaces, and a new
// one gets those of any new file (0666 less the umask), either way it is
// made.
TEST_F(KovFilePlace, AReplacementKeepsTheModeOfTheFileItReplaces)
{
    const mode_t before = umask(027);
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "an unnamed file" : "a named temporary");
        std::filesystem::remove(temp / "kept.bin");
        umask(027);
        EXPECT_EQ(replace(path("kept.bin"), unnamed), KOV_OK);
        EXPECT_EQ(std::filesystem::status(temp / "kept.bin").permissions(), std::filesystem::perms(0640));
        umask(077);
        chmod((temp / "kept.bin").c_str(), 0644);
        EXPECT_EQ(replace(path("kept.bin"), unnamed), KOV_OK);
        EXPECT_EQ(std::filesystem::status(temp / "kept.bin").permissions(), std::filesystem::perms(0644));
    }
    umask(before);
}

} // namespace
