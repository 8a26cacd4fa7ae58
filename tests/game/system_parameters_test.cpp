#include "game/system/system.h"

#include "game_test_support.h"
#include "tests/base/leftovers.h"
#include "tests/base/user_things.h"

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

namespace {

using gametest::GameTest;
using kovtest::Bytes;

void putU32(Bytes& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void putString(Bytes& bytes, const std::u16string& text)
{
    putU32(bytes, static_cast<uint32_t>(text.size()));
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c >> 8));
        bytes.push_back(static_cast<uint8_t>(c));
    }
}

class SystemParameters : public GameTest {
protected:
    // Saves the parameters to `name`; the error text, empty when the file
    // was saved.
    std::u16string saveText(System& saving, const std::u16string& name)
    {
        try {
            saving.saveParameters(name.c_str());
        } catch (const LExceptGame&) {
            return reports().back().text;
        }
        return std::u16string();
    }

    // The same in a child whose file systems refuse what `faults` says;
    // with no unnamed files the save goes through a named temporary.
    std::u16string saveText(System& saving, const std::u16string& name, const kovtest::Faults& faults)
    {
        return kovtest::inChildWith(faults, [&] { return saveText(saving, name); });
    }

    // Through a named temporary when `named`, else as this machine saves.
    std::u16string saveText(System& saving, const std::u16string& name, bool named)
    {
        return named ? saveText(saving, name, kovtest::Faults{true, 0, 0, std::nullopt}) : saveText(saving, name);
    }

    std::u16string file = path("faceoff.prm");
    System system;
};

TEST_F(SystemParameters, NothingSetWritesTwoZeroCounts)
{
    system.saveParameters(file.c_str());
    EXPECT_EQ(kovtest::readFile(temp / "faceoff.prm"), Bytes(8, 0));
    EXPECT_FALSE(std::filesystem::exists(temp / "faceoff.prm.tmp"));
}

TEST_F(SystemParameters, ValuesSurviveASaveAndStringsKeepTheirZeroUnits)
{
    Bytes bytes;
    putU32(bytes, 2);
    putU32(bytes, 0xFFFFFFFE);
    putU32(bytes, 7);
    putU32(bytes, 2);
    putString(bytes, std::u16string(u"ab\0cd", 5));
    putString(bytes, u"日本");
    kovtest::writeFile(temp / "faceoff.prm", bytes);

    system.resizeIntegerParameters(4);
    system.integerParameters()[3] = 44;
    system.loadParameters(file.c_str());
    EXPECT_EQ(system.integerParameters(), (std::vector<int32_t>{-2, 7, 0, 44}));
    EXPECT_EQ(system.stringParameters(), (std::vector<std::u16string>{std::u16string(u"ab\0cd", 5), u"日本"}));

    system.saveParameters(file.c_str());
    Bytes expected;
    putU32(expected, 4);
    for (uint32_t value : {0xFFFFFFFEu, 7u, 0u, 44u})
        putU32(expected, value);
    putU32(expected, 2);
    putString(expected, std::u16string(u"ab\0cd", 5));
    putString(expected, u"日本");
    EXPECT_EQ(kovtest::readFile(temp / "faceoff.prm"), expected);
}

TEST_F(SystemParameters, CountsAndLengthsBeyondTheFileAreReadErrors)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::u16string text;
    };
    const std::u16string named = u" \"" + file + u"\"";
    Bytes integersShort;
    putU32(integersShort, 3);
    putU32(integersShort, 1);
    putU32(integersShort, 2);
    Bytes integersHuge;
    putU32(integersHuge, 0xFFFFFFFF);
    Bytes stringsHuge;
    putU32(stringsHuge, 0);
    putU32(stringsHuge, 0x40000000);
    Bytes lengthHuge;
    putU32(lengthHuge, 0);
    putU32(lengthHuge, 1);
    putU32(lengthHuge, 0x7FFFFFFF);
    Bytes noStringCount;
    putU32(noStringCount, 0);
    const Case cases[] = {
        {"integers short", integersShort, u"Error: [File::readI32] ファイル操作でエラーが発生しました。" + named},
        {"integers huge", integersHuge, u"Error: [File::readI32] ファイル操作でエラーが発生しました。" + named},
        {"strings huge", stringsHuge, u"Error: [File::readU32] ファイル操作でエラーが発生しました。" + named},
        {"length huge", lengthHuge, u"Error: [File::readString] ファイル操作でエラーが発生しました。" + named},
        {"no string count", noStringCount, u"Error: [File::readU32] ファイル操作でエラーが発生しました。" + named},
        {"empty", {}, u"Error: [File::readU32] ファイル操作でエラーが発生しました。" + named},
    };
    for (const Case& c : cases) {
        kovtest::writeFile(temp / "faceoff.prm", c.bytes);
        System fresh;
        EXPECT_EQ(fatalText([&] { fresh.loadParameters(file.c_str()); }), c.text) << c.name;
        EXPECT_LE(fresh.integerParameters().size(), 3u) << c.name;
        EXPECT_LE(fresh.stringParameters().size(), 1u) << c.name;
    }
}

// A save beyond the file-size limit fails with an error naming the file,
// rather than the limit's signal ending the program in the middle of it,
// and leaves the previous file and no temporary.
TEST_F(SystemParameters, AFailedSaveKeepsThePreviousFile)
{
    kovtest::writeFile(temp / "faceoff.prm", Bytes(8, 0));
    system.resizeIntegerParameters(300);
    const auto ends = kovtest::inChildren(
        1,
        [&](int) {
            startFramework();
            return fatalText([&] { system.saveParameters(file.c_str()); });
        },
        rlim_t{100});
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].ok()) << "ended by signal " << ends[0].code;
    EXPECT_EQ(ends[0].text,
        u"Error: [File::writeI32] ファイル操作でエラーが発生しました。 \"" + file + u"\": the file is past the file-size limit");
    EXPECT_EQ(kovtest::readFile(temp / "faceoff.prm"), Bytes(8, 0));
    EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{"faceoff.prm"});
}

// Things of the user's at the names a save goes through on its way to the
// parameter file: the save is made, and they stay as they are.
TEST_F(SystemParameters, ThingsOfTheUsersBesideTheFileAreLeftAlone)
{
    system.resizeIntegerParameters(1);
    system.integerParameters()[0] = 5;
    Bytes expected;
    for (uint32_t word : {1u, 5u, 0u})
        putU32(expected, word);
    kovtest::UserThings things;
    const std::vector<std::string> names = kovtest::temporaryNames(temp.path(), "faceoff.prm");
    const bool everyRowMade = things.forEachRowAt(temp.path(), names, [&] {
        kovtest::writeFile(temp / "faceoff.prm", Bytes(8, 0));
        kovtest::HangGuard guard;
        EXPECT_NO_THROW(system.saveParameters(file.c_str()));
        EXPECT_FALSE(guard.fired());
        EXPECT_EQ(kovtest::readFile(temp / "faceoff.prm"), expected);
        EXPECT_EQ(kovtest::namesIn(temp.path()), kovtest::sortedNames(things.staying(names), {"faceoff.prm"}));
    });
    if (!everyRowMade)
        GTEST_SKIP() << kovtest::NO_DEVICE_ROW;
}

// Copies of the program that share the data folder and end at once each
// save whole, through a temporary of their own: the file is one copy's.
TEST_F(SystemParameters, CopiesEndingAtOnceEachSaveWhole)
{
    constexpr int copies = 4;
    const auto ends = kovtest::inChildren(copies, [&](int copy) {
        system.resizeIntegerParameters(64);
        for (int32_t& value : system.integerParameters())
            value = copy;
        for (int i = 0; i < 20; ++i) {
            try {
                system.saveParameters(file.c_str());
            } catch (const LExceptGame&) {
                return reports().back().text;
            }
        }
        return std::u16string();
    });
    ASSERT_EQ(ends.size(), static_cast<size_t>(copies));
    for (const kovtest::ChildEnd& end : ends) {
        EXPECT_TRUE(end.ok());
        EXPECT_EQ(end.text, u"");
    }
    System fresh;
    fresh.loadParameters(file.c_str());
    const std::vector<int32_t>& values = fresh.integerParameters();
    ASSERT_EQ(values.size(), 64u);
    EXPECT_EQ(std::count(values.begin(), values.end(), values[0]), 64);
    EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{"faceoff.prm"});
}

// What killed saves left beside the parameter file: a save clears its own
// dead temporaries, whichever way it is written, so they neither pile up
// nor use up the names; a live one's and another user's stay.
TEST_F(SystemParameters, ASaveSweepsWhatKilledSavesLeft)
{
    system.resizeIntegerParameters(1);
    system.integerParameters()[0] = 5;
    Bytes expected;
    for (uint32_t word : {1u, 5u, 0u})
        putU32(expected, word);
    kovtest::Leftovers leftovers;
    bool everyRowMade = true;
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "through a named temporary" : "through an unnamed file");
        everyRowMade &= leftovers.forEachRow(temp / "faceoff.prm", [&] {
            kovtest::writeFile(temp / "faceoff.prm", Bytes(8, 0));
            EXPECT_EQ(saveText(system, file, named), u"");
            EXPECT_EQ(kovtest::readFile(temp / "faceoff.prm"), expected);
            EXPECT_EQ(kovtest::namesIn(temp.path()), kovtest::sortedNames(leftovers.staying(), {"faceoff.prm"}));
        });
    }
    if (!everyRowMade)
        GTEST_SKIP() << kovtest::NO_OTHER_USER_ROW;
}

// A file whose name is as long as its folder holds saves over an earlier
// one, though its temporary's name must be shorter than "<name>.<pid>-<n>.tmp".
TEST_F(SystemParameters, AFileOfTheLongestNameSaves)
{
    const std::string longest(255, 'p');
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "through a named temporary" : "through an unnamed file");
        kovtest::writeFile(temp / longest, Bytes{1});
        EXPECT_EQ(saveText(system, path(longest), named), u"");
        EXPECT_EQ(kovtest::readFile(temp / longest), Bytes(8, 0));
        EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{longest});
    }
}

// A save keeps the permissions of the file it replaces, and a new file gets
// those of any new file (0666 less the umask).
TEST_F(SystemParameters, ASaveKeepsTheModeOfTheFileItReplaces)
{
    const mode_t before = umask(027);
    system.saveParameters(file.c_str());
    EXPECT_EQ(std::filesystem::status(temp / "faceoff.prm").permissions(), std::filesystem::perms(0640));
    umask(077);
    chmod((temp / "faceoff.prm").c_str(), 0644);
    system.saveParameters(file.c_str());
    umask(before);
    EXPECT_EQ(std::filesystem::status(temp / "faceoff.prm").permissions(), std::filesystem::perms(0644));
}

// A save that the disk cannot take names the step that failed, the file by
// its path on disk (not by the file layer's virtual one) and why: a full
// disk or quota, or the file-size limit.
TEST_F(SystemParameters, AFailedSaveNamesTheStepThePathOnDiskAndWhy)
{
    kovtest::ScopedEnv env;
    env.set("XDG_DATA_HOME", temp.path());
    const std::u16string appData = u"//<localappdata>/faceoff.prm";
    for (const kovtest::DiskRefusal& c : kovtest::diskRefusals(4)) {
        SCOPED_TRACE(c.name);
        const std::u16string text = kovtest::inChildWith(c.faults, [&] {
            startFramework();
            return saveText(system, appData);
        });
        EXPECT_EQ(text, u"Error: [System::saveParameters] ファイル操作でエラーが発生しました。 \"" + file + u"\": " + c.why);
        EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{});
    }
}

// Where the file system takes no locks, the parameter file is saved without
// them, either way it is written, and nothing is left beside it; killed
// saves' temporaries stay, as nothing there tells them from a live one's,
// also when they hold every name a temporary of this process number was
// ever numbered with (a program that is always the same pid).
TEST_F(SystemParameters, ASaveIsMadeWhereTheFileSystemTakesNoLocks)
{
    system.resizeIntegerParameters(1);
    system.integerParameters()[0] = 5;
    Bytes expected;
    for (uint32_t word : {1u, 5u, 0u})
        putU32(expected, word);
    for (const kovtest::NoLockRow& row : kovtest::NO_LOCK_ROWS) {
        SCOPED_TRACE(row.name);
        kovtest::writeFile(temp / "faceoff.prm", Bytes(8, 0));
        const std::u16string text = kovtest::inChildWith(kovtest::faultsOf(row), [&] {
            kovtest::placeDead(row, temp / "faceoff.prm");
            return saveText(system, file);
        });
        EXPECT_EQ(text, u"");
        EXPECT_EQ(kovtest::readFile(temp / "faceoff.prm"), expected);
        kovtest::expectOnlyTheDead(row, temp.path(), {"faceoff.prm"}, 1);
    }
}

// When every name a temporary of the parameter file may take is taken by
// things the save must leave alone (or each new one is held by another as
// it is made), the error says so, in the same words whichever way the file
// is written; the file stays as it was and nothing is left but those
// things.
TEST_F(SystemParameters, ASaveWithEveryTemporaryNameTakenSaysSo)
{
    system.resizeIntegerParameters(1);
    const std::u16string why = u"every temporary name beside it is taken";
    for (const kovtest::TakenNamesRow& row : kovtest::TAKEN_NAMES_ROWS) {
        SCOPED_TRACE(row.name);
        kovtest::writeFile(temp / "faceoff.prm", Bytes(8, 0));
        const std::u16string text = kovtest::inChildWith(kovtest::faultsOf(row), [&] {
            kovtest::takeEveryName(row, temp / "faceoff.prm");
            return saveText(system, file);
        });
        EXPECT_EQ(text, u"Error: [File::create] \"" + file + u"\" cannot be written: " + why);
        EXPECT_EQ(kovtest::readFile(temp / "faceoff.prm"), Bytes(8, 0));
        kovtest::expectOnlyTheTakers(row, temp.path(), {"faceoff.prm"});
    }
}

} // namespace
