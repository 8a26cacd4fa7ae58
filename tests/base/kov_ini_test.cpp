#include "base/kov/kovbase.h"
#include "base/kov/kovini.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovtempfile.h"

#include "kov_test_support.h"
#include "leftovers.h"
#include "user_things.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class KovIni : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string text = "; comment\r\n"
                                 "[Config]\r\n"
                                 "Width = 1024\r\n"
                                 "name=\"  quoted  \"\r\n"
                                 "neg=-42abc\r\n"
                                 "plus=+7\r\n"
                                 "word=abc\r\n"
                                 "empty=\r\n"
                                 "spaces=   12 34\r\n"
                                 "\r\n"
                                 "[debug]\r\n"
                                 "level=WARNING\n"
                                 "[CONFIG]\r\n"
                                 "width=1\r\n";
        kovtest::writeFile(temp / "game.ini", kovtest::Bytes(text.begin(), text.end()));
    }

    std::u16string get(const char16_t* section, const char16_t* key, const char16_t* def = u"def", size_t capacity = 64)
    {
        char16_t out[64];
        const size_t n = kovIniGetString(section, key, def, out, capacity, path.c_str());
        EXPECT_EQ(n, std::char_traits<char16_t>::length(out));
        return out;
    }

    kovtest::TempDir temp;
    std::u16string path = kovtest::widen(temp / "game.ini");
};

TEST_F(KovIni, StringsMatchWithoutRegardToCase)
{
    EXPECT_EQ(get(u"config", u"WIDTH"), u"1024"); // first section of the name wins
    EXPECT_EQ(get(u"Config", u"name"), u"  quoted  ");
    EXPECT_EQ(get(u"DEBUG", u"Level"), u"WARNING");
    EXPECT_EQ(get(u"debug", u"missing"), u"def");
    EXPECT_EQ(get(u"nosection", u"level", nullptr), u"");
    EXPECT_EQ(get(u"config", u"empty"), u"");
    EXPECT_EQ(get(u"config", u"width", u"def", 3), u"10");
    const std::u16string missingFile = kovtest::widen(temp / "none.ini");
    char16_t out[8];
    kovIniGetString(u"a", u"b", u"dflt", out, 8, missingFile.c_str());
    EXPECT_EQ(std::u16string(out), u"dflt");
}

TEST_F(KovIni, IntegersFromLeadingDigits)
{
    struct Case {
        const char16_t* key;
        int32_t want;
    };
    const Case cases[] = {
        {u"width", 1024}, {u"neg", -42}, {u"plus", 7}, {u"word", 0}, {u"empty", 99}, {u"spaces", 12}, {u"missing", 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kovIniGetInt(u"config", c.key, 99, path.c_str()), c.want) << std::string(c.key, c.key + 3).c_str();
}

TEST_F(KovIni, SetAddsReplacesAndRemoves)
{
    ASSERT_EQ(kovIniSetString(u"config", u"WIDTH", u"800", path.c_str()), KovIniSave::Saved);
    EXPECT_EQ(get(u"Config", u"width"), u"800");
    ASSERT_EQ(kovIniSetString(u"config", u"fresh", u"1", path.c_str()), KovIniSave::Saved);
    EXPECT_EQ(get(u"config", u"fresh"), u"1");
    ASSERT_EQ(kovIniSetString(u"New", u"k", u"v", path.c_str()), KovIniSave::Saved);
    EXPECT_EQ(get(u"new", u"K"), u"v");
    ASSERT_EQ(kovIniSetString(u"config", u"word", nullptr, path.c_str()), KovIniSave::Saved);
    EXPECT_EQ(get(u"config", u"word"), u"def");
    ASSERT_EQ(kovIniSetString(u"debug", nullptr, nullptr, path.c_str()), KovIniSave::Saved);
    EXPECT_EQ(get(u"debug", u"level"), u"def");
    EXPECT_EQ(get(u"config", u"name"), u"  quoted  ");
    EXPECT_FALSE(std::filesystem::exists(temp / "game.ini.tmp"));

    const std::u16string fresh = kovtest::widen(temp / "fresh.ini");
    ASSERT_EQ(kovIniSetString(u"Config", u"default", u"1", fresh.c_str()), KovIniSave::Saved);
    EXPECT_EQ(kovIniGetInt(u"config", u"DEFAULT", 0, fresh.c_str()), 1);
    EXPECT_EQ(kovIniSetString(u"a", u"b", u"c", kovtest::widen(temp / "no/such/dir.ini").c_str()), KovIniSave::Failed);
}

TEST_F(KovIni, BatchSetsEveryKeyOfASectionInOneReplacement)
{
    const KOVRA_INI_ENTRY entries[] = {{u"default", u"1"}, {u"WIDTH", u"640"}, {u"videoGuid", u""}, {u"videoGuid", u"a_b"}};
    ASSERT_EQ(kovIniSetStrings(u"Config", entries, path.c_str()), KovIniSave::Saved);
    EXPECT_EQ(get(u"config", u"default"), u"1");
    EXPECT_EQ(get(u"config", u"width"), u"640");
    EXPECT_EQ(get(u"config", u"videoguid"), u"a_b");
    EXPECT_EQ(get(u"config", u"name"), u"  quoted  ");
    EXPECT_EQ(get(u"debug", u"level"), u"WARNING");

    // When the new file cannot be made (every name of this process's for it
    // is taken), the save is refused and the old file stays whole: none of
    // the batch is applied.
    for (int attempt = 0; attempt < KOV_TEMP_FILE_ATTEMPTS; ++attempt)
        std::filesystem::create_directory(kovTempFileName(temp / "game.ini", attempt));
    const KOVRA_INI_ENTRY more[] = {{u"default", u"0"}, {u"width", u"800"}};
    kovReportSetSink([](int32_t, const char16_t*) {});
    EXPECT_EQ(kovIniSetStrings(u"Config", more, path.c_str()), KovIniSave::Refused);
    kovReportSetSink(nullptr);
    EXPECT_EQ(get(u"config", u"default"), u"1");
    EXPECT_EQ(get(u"config", u"width"), u"640");
}

// The batch is one pass over the file; it must leave what setting its keys
// one at a time would.
TEST_F(KovIni, BatchWritesWhatSettingEachKeyInTurnWrites)
{
    const std::string starts[] = {
        "",
        "[other]\r\nk=1\r\n",
        "[Config]\r\nwidth=1\r\n\r\n; note\r\n\r\n[other]\r\nk=2\r\n[config]\r\nDefault=7\r\nwidth=3\r\n",
        "x=0\r\n[CONFIG]\r\n\r\n",
    };
    const KOVRA_INI_ENTRY entries[] = {
        {u"fresh", u"a"}, {u"WIDTH", u"640"}, {u"default", u"1"}, {u"Fresh", u"b"}, {u"last", u"z"}};
    const std::u16string batch = kovtest::widen(temp / "batch.ini");
    const std::u16string single = kovtest::widen(temp / "single.ini");
    for (const std::string& start : starts) {
        SCOPED_TRACE(start);
        kovtest::writeFile(temp / "batch.ini", kovtest::Bytes(start.begin(), start.end()));
        kovtest::writeFile(temp / "single.ini", kovtest::Bytes(start.begin(), start.end()));
        ASSERT_EQ(kovIniSetStrings(u"Config", entries, batch.c_str()), KovIniSave::Saved);
        for (const KOVRA_INI_ENTRY& entry : entries)
            ASSERT_EQ(kovIniSetString(u"Config", entry.key.c_str(), entry.value.c_str(), single.c_str()), KovIniSave::Saved);
        EXPECT_EQ(kovtest::readFile(temp / "batch.ini"), kovtest::readFile(temp / "single.ini"));
    }
}

// Reads share one parse of the file while it stays as it is; a file changed
// behind them is read again.
TEST_F(KovIni, AFileChangedBehindTheReaderIsReadAgain)
{
    EXPECT_EQ(get(u"debug", u"level"), u"WARNING");
    const std::string text = "[debug]\r\nlevel=ERROR\r\n";
    kovtest::writeFile(temp / "game.ini", kovtest::Bytes(text.begin(), text.end()));
    EXPECT_EQ(get(u"debug", u"level"), u"ERROR");
    EXPECT_EQ(get(u"config", u"width"), u"def");
}

} // namespace

namespace {

std::vector<std::u16string>& reported()
{
    static std::vector<std::u16string> texts;
    return texts;
}

// A file that is not UTF-8 text is kept whole beside the one written in its
// place, and the log says where; one that is stays unkept.
TEST_F(KovIni, AnIniThatCannotBeReadAsItStandsIsKeptBesideTheRewrittenOne)
{
    kovReportSetSink([](int32_t, const char16_t* text) { reported().push_back(text); });
    const std::string damaged("\xFF\xFE[\0v\0]\0\r\0\n\0k\0=\0\xE9\0", 18);
    kovtest::writeFile(temp / "game.ini", kovtest::Bytes(damaged.begin(), damaged.end()));
    EXPECT_EQ(kovIniSetString(u"video", u"mode", u"2", path.c_str()), KovIniSave::Saved);
    kovReportSetSink(nullptr);
    EXPECT_EQ(kovtest::readFile(temp / "game.ini.bak"), kovtest::Bytes(damaged.begin(), damaged.end()));
    EXPECT_EQ(get(u"video", u"mode"), u"2");
    ASSERT_EQ(reported().size(), 1u);
    EXPECT_NE(reported()[0].find(kovtest::widen(temp / "game.ini.bak")), std::u16string::npos);

    std::filesystem::remove(temp / "game.ini.bak");
    EXPECT_EQ(kovIniSetString(u"video", u"mode", u"3", path.c_str()), KovIniSave::Saved);
    EXPECT_FALSE(std::filesystem::exists(temp / "game.ini.bak"));
    EXPECT_EQ(reported().size(), 1u);
}

// Reports of level 0 are collected and thrown, as the game's hook does.
class RefusedIni : public KovIni {
protected:
    void SetUp() override
    {
        KovIni::SetUp();
        reported().clear();
        kovReportSetSink([](int32_t level, const char16_t* text) {
            if (level == KOV_REPORT_ERROR)
                reported().push_back(text);
        });
        kovReportSetHook([](int32_t level) {
            if (level == KOV_REPORT_ERROR)
                throw std::runtime_error("fatal");
        });
    }
    void TearDown() override
    {
        kovReportSetHook(nullptr);
        kovReportSetSink(nullptr);
    }

    // Every read and write of `file` is the error `error`; nothing is kept
    // beside it.
    void expectRefused(const std::filesystem::path& file, const std::u16string& error)
    {
        const std::u16string name = kovtest::widen(file);
        reported().clear();
        EXPECT_FALSE(kovIniReadable(name.c_str()));
        EXPECT_TRUE(reported().empty());
        char16_t out[8] = u"x";
        EXPECT_THROW(kovIniGetString(u"debug", u"level", u"def", out, 8, name.c_str()), std::runtime_error);
        EXPECT_THROW(kovIniGetInt(u"debug", u"file", 1, name.c_str()), std::runtime_error);
        EXPECT_THROW(kovIniSetString(u"debug", u"file", u"0", name.c_str()), std::runtime_error);
        const std::vector<KOVRA_INI_ENTRY> entries{{u"file", u"0"}};
        EXPECT_THROW(kovIniSetStrings(u"debug", entries, name.c_str()), std::runtime_error);
        EXPECT_EQ(reported(), std::vector<std::u16string>(4, error));
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".bak"));
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    }
};

// A folder, a pipe or a socket in the ini's place is an error naming it:
// reads give the defaults, writes fail and the thing stays what it is. Both
// of the pipe's ends are held open, so that it is refused for what it is,
// not for a missing other end.
TEST_F(RefusedIni, WhatIsNotARegularFileIsRefusedWithAnErrorNamingIt)
{
    std::filesystem::create_directory(temp / "folder.ini");
    ASSERT_EQ(mkfifo((temp / "pipe.ini").c_str(), 0600), 0);
    const int reader = open((temp / "pipe.ini").c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = open((temp / "pipe.ini").c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(kovtest::makeSocketFile(temp / "socket.ini"));
    for (const char* name : {"folder.ini", "pipe.ini", "socket.ini"}) {
        SCOPED_TRACE(name);
        expectRefused(temp / name,
            u"Error: [kovIni] \"" + kovtest::widen(temp / name) + u"\" is not a regular file that can be read");
    }
    close(writer);
    close(reader);
    EXPECT_TRUE(std::filesystem::is_directory(temp / "folder.ini"));
    EXPECT_TRUE(std::filesystem::is_fifo(temp / "pipe.ini"));
    EXPECT_TRUE(std::filesystem::is_socket(temp / "socket.ini"));
}

// An ini larger than any launcher writes is refused unread (a sparse one of
// gigabytes costs no time and no memory) and left as it is; one of exactly
// the cap is read to its last line.
TEST_F(RefusedIni, AnIniOverTheSizeCapIsRefusedUnreadAndLeftAsItIs)
{
    const std::u16string error = u"Error: [kovIni] \"" + kovtest::widen(temp / "large.ini")
        + u"\" is larger than 1048576 bytes, more than any settings file holds";
    for (const uint64_t size : {KOV_INI_MAX_BYTES + 1, uint64_t{3} << 30}) {
        SCOPED_TRACE(size);
        kovtest::writeFile(temp / "large.ini", {});
        std::filesystem::resize_file(temp / "large.ini", size);
        expectRefused(temp / "large.ini", error);
        EXPECT_EQ(std::filesystem::file_size(temp / "large.ini"), size);
    }
    // One comment line fills the file up to its last key.
    reported().clear();
    const std::string head = "[debug]\r\n";
    const std::string last = "\r\nlevel=last\r\n";
    const std::string text = head + std::string(KOV_INI_MAX_BYTES - head.size() - last.size(), ';') + last;
    ASSERT_EQ(text.size(), KOV_INI_MAX_BYTES);
    kovtest::writeFile(temp / "game.ini", kovtest::Bytes(text.begin(), text.end()));
    EXPECT_TRUE(kovIniReadable(path.c_str()));
    EXPECT_EQ(get(u"debug", u"level"), u"last");
    EXPECT_TRUE(reported().empty());
}

// Things of the user's at the names a save goes through on its way to the
// ini, and to the copy kept beside an ini that is not UTF-8: the save is
// made without waiting on any of them, and they stay as they are.
TEST_F(KovIni, ThingsOfTheUsersAtTheTemporaryNamesAreLeftAlone)
{
    const std::string damaged("[v]\r\nk=\xE9\r\n");
    const kovtest::Bytes damagedBytes(damaged.begin(), damaged.end());
    struct Beside {
        const char* file; // the file whose temporaries are taken
        bool damagedIni;  // an ini that is kept as "game.ini.bak" first
    };
    const Beside besides[] = {{"game.ini", false}, {"game.ini.bak", true}};
    kovtest::UserThings things;
    bool everyRowMade = true;
    for (const Beside& beside : besides) {
        SCOPED_TRACE(beside.file);
        const std::vector<std::string> names = kovtest::temporaryNames(temp.path(), beside.file);
        everyRowMade &= things.forEachRowAt(temp.path(), names, [&] {
            std::filesystem::remove(temp / "game.ini.bak");
            if (beside.damagedIni)
                kovtest::writeFile(temp / "game.ini", damagedBytes);
            const KOVRA_INI_ENTRY entries[] = {{u"width", u"320"}};
            {
                kovtest::HangGuard guard;
                EXPECT_EQ(kovIniSetStrings(u"Config", entries, path.c_str()), KovIniSave::Saved);
                EXPECT_FALSE(guard.fired());
            }
            EXPECT_EQ(get(u"config", u"width"), u"320");
            std::vector<std::string> written{"game.ini"};
            if (beside.damagedIni) {
                EXPECT_EQ(kovtest::readFile(temp / "game.ini.bak"), damagedBytes);
                written.push_back("game.ini.bak");
            }
            EXPECT_EQ(kovtest::namesIn(temp.path()), kovtest::sortedNames(things.staying(names), written));
        });
    }
    if (!everyRowMade)
        GTEST_SKIP() << kovtest::NO_DEVICE_ROW;
}

// Copies of a program that share the ini and save at once each save whole,
// through a temporary of their own.
TEST_F(KovIni, CopiesSavingAtOnceEachSaveWhole)
{
    constexpr int copies = 4;
    const auto ends = kovtest::inChildren(copies, [&](int copy) {
        const std::u16string value(200, static_cast<char16_t>(u'a' + copy));
        const KOVRA_INI_ENTRY entries[] = {{u"copy", value}};
        for (int i = 0; i < 20; ++i) {
            if (kovIniSetStrings(u"Config", entries, path.c_str()) != KovIniSave::Saved)
                return std::u16string(u"a save failed");
        }
        return std::u16string();
    });
    ASSERT_EQ(ends.size(), static_cast<size_t>(copies));
    for (const kovtest::ChildEnd& end : ends) {
        EXPECT_TRUE(end.ok());
        EXPECT_EQ(end.text, u"");
    }
    const std::u16string value = get(u"config", u"copy", u"", 64);
    ASSERT_EQ(value.size(), 63u);
    EXPECT_EQ(value, std::u16string(63, value[0]));
    EXPECT_EQ(get(u"config", u"name"), u"  quoted  ");
    EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{"game.ini"});
}

// A save beyond the file-size limit fails, rather than the limit's signal
// ending the program in the middle of it, and leaves the ini as it was and
// no temporary.
TEST_F(KovIni, ASaveBeyondTheFileSizeLimitFailsAndLeavesTheIni)
{
    const kovtest::Bytes before = kovtest::readFile(temp / "game.ini");
    const auto ends = kovtest::inChildren(
        1,
        [&](int) {
            kovBaseInit();
            const KOVRA_INI_ENTRY entries[] = {{u"width", u"320"}};
            return std::u16string(
                kovIniSetStrings(u"Config", entries, path.c_str()) == KovIniSave::Saved ? u"saved" : u"failed");
        },
        rlim_t{16});
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].ok()) << "ended by signal " << ends[0].code;
    EXPECT_EQ(ends[0].text, u"failed");
    EXPECT_EQ(kovtest::readFile(temp / "game.ini"), before);
    EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{"game.ini"});
}

} // namespace

namespace {

// What a settings write reports at any level.
std::vector<std::pair<int32_t, std::u16string>>& writeReports()
{
    static std::vector<std::pair<int32_t, std::u16string>> texts;
    return texts;
}

// A file of exactly `size` bytes: the head, one comment line filling it, and
// the tail.
std::string filledTo(size_t size, const std::string& head, const std::string& newline, const std::string& tail)
{
    return head + std::string(size - head.size() - newline.size() - tail.size(), ';') + newline + tail;
}

std::string repeated(const std::string& line, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += line;
    return text;
}

// A write whose file would outgrow what a read takes is refused with a
// warning naming the file and the cap, and the file stays as it was, still
// readable: LF line ends rewritten as CRLF, or the launcher's keys added to
// a file without its section, would otherwise leave a file that every later
// start refuses. Nothing is kept beside a file that is not rewritten. A
// rewrite that comes to exactly the cap is written.
TEST_F(KovIni, AWriteBeyondTheReadCapIsRefusedAndTheFileStaysReadable)
{
    struct Case {
        const char* what;
        std::string text;
        bool written;
    };
    const Case cases[] = {
        {"LF line ends at the cap, CRLF once rewritten",
            filledTo(KOV_INI_MAX_BYTES, "[Config]\nwidth=1\n[debug]\n", "\n", "level=last\n"), false},
        {"a line that is not UTF-8 among many LF lines, at the cap",
            filledTo(KOV_INI_MAX_BYTES, "[debug]\n" + repeated("a=1\n", 2000) + "\xFF\n", "\n", "level=last\n"),
            false},
        {"no launcher section, near the cap",
            filledTo(KOV_INI_MAX_BYTES - 20, "[debug]\r\n", "\r\n", "level=last\r\n"), false},
        {"a rewrite of exactly the cap",
            filledTo(KOV_INI_MAX_BYTES - std::string("width=640\r\n").size(), "[Config]\r\n", "\r\n",
                "[debug]\r\nlevel=last\r\n"),
            true},
    };
    const std::u16string warning = u"Warning: [kovIni] \"" + path
        + u"\" would be larger than 1048576 bytes, more than any settings file holds; it is left as it is";
    kovReportSetSink([](int32_t level, const char16_t* text) { writeReports().emplace_back(level, text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kovtest::writeFile(temp / "game.ini", kovtest::Bytes(c.text.begin(), c.text.end()));
        writeReports().clear();
        const std::vector<KOVRA_INI_ENTRY> entries{{u"default", u"1"}, {u"width", u"640"}};
        if (c.written) {
            EXPECT_EQ(kovIniSetString(u"Config", u"width", u"640", path.c_str()), KovIniSave::Saved);
            EXPECT_EQ(std::filesystem::file_size(temp / "game.ini"), KOV_INI_MAX_BYTES);
            EXPECT_EQ(get(u"config", u"width"), u"640");
            EXPECT_TRUE(writeReports().empty());
        } else {
            EXPECT_EQ(kovIniSetStrings(u"Config", entries, path.c_str()), KovIniSave::Refused);
            EXPECT_EQ(kovIniSetString(u"Config", u"width", u"640", path.c_str()), KovIniSave::Refused);
            using Report = std::pair<int32_t, std::u16string>;
            EXPECT_EQ(writeReports(), std::vector<Report>(2, Report{KOV_REPORT_WARNING, warning}));
            EXPECT_EQ(kovtest::readFile(temp / "game.ini"), kovtest::Bytes(c.text.begin(), c.text.end()));
        }
        EXPECT_TRUE(kovIniReadable(path.c_str()));
        EXPECT_EQ(get(u"debug", u"level"), u"last");
        EXPECT_FALSE(std::filesystem::exists(temp / "game.ini.tmp"));
        EXPECT_FALSE(std::filesystem::exists(temp / "game.ini.bak"));
    }
    kovReportSetSink(nullptr);
}

// What killed saves left beside the ini and its ".bak": a save clears its
// target's dead temporaries, so that they neither pile up nor use up the
// names (in a container every run has the same process number); a live
// save's and another user's stay.
TEST_F(KovIni, ASaveSweepsWhatKilledSavesLeft)
{
    const std::string damaged("[v]\r\nk=\xE9\r\n");
    kovtest::Leftovers leftovers;
    bool everyRowMade = true;
    for (const char* target : {"game.ini", "game.ini.bak"}) {
        SCOPED_TRACE(target);
        everyRowMade &= leftovers.forEachRow(temp / target, [&] {
            std::filesystem::remove(temp / "game.ini.bak");
            kovtest::writeFile(temp / "game.ini", kovtest::Bytes(damaged.begin(), damaged.end()));
            const KOVRA_INI_ENTRY entries[] = {{u"width", u"320"}};
            EXPECT_EQ(kovIniSetStrings(u"Config", entries, path.c_str()), KovIniSave::Saved);
            EXPECT_EQ(get(u"config", u"width"), u"320");
            EXPECT_EQ(kovtest::namesIn(temp.path()),
                kovtest::sortedNames(leftovers.staying(), {"game.ini", "game.ini.bak"}));
        });
    }
    if (!everyRowMade)
        GTEST_SKIP() << kovtest::NO_OTHER_USER_ROW;
}

// Where the file system takes no locks, the ini and its ".bak" are saved
// without them and nothing is left beside them; killed saves' temporaries
// stay, as nothing there tells them from a live save's, also when they
// hold every name a temporary of this process number was ever numbered
// with. (The ini is always written under a temporary name.)
TEST_F(KovIni, ASaveIsMadeWhereTheFileSystemTakesNoLocks)
{
    const std::string damaged("[v]\r\nk=\xE9\r\n");
    for (const kovtest::NoLockRow& row : kovtest::NO_LOCK_ROWS) {
        if (row.unnamed)
            continue;
        SCOPED_TRACE(row.name);
        std::filesystem::remove(temp / "game.ini.bak");
        kovtest::writeFile(temp / "game.ini", kovtest::Bytes(damaged.begin(), damaged.end()));
        const std::u16string text = kovtest::inChildWith(kovtest::faultsOf(row), [&] {
            for (const char* target : {"game.ini", "game.ini.bak"})
                kovtest::placeDead(row, temp / target);
            const KOVRA_INI_ENTRY entries[] = {{u"width", u"320"}};
            return kovIniSetStrings(u"Config", entries, path.c_str()) == KovIniSave::Saved ? std::u16string()
                                                                                            : u"(not saved)";
        });
        EXPECT_EQ(text, u"");
        EXPECT_EQ(get(u"config", u"width"), u"320");
        EXPECT_EQ(kovtest::readFile(temp / "game.ini.bak"), kovtest::Bytes(damaged.begin(), damaged.end()));
        kovtest::expectOnlyTheDead(row, temp.path(), {"game.ini", "game.ini.bak"}, 2);
    }
}

// When every name a temporary of the ini or of its ".bak" may take is
// taken (or each new one is held by another as it is made), the save is
// refused with a warning that says so, once; the ini stays as it was and
// nothing else is left but what took the names (the new files another
// held stay, its to remove).
TEST_F(KovIni, ASaveWithEveryTemporaryNameTakenIsRefusedSayingSo)
{
    const std::string damaged("[v]\r\nk=\xE9\r\n");
    for (const char* target : {"game.ini", "game.ini.bak"}) {
        for (const kovtest::TakenNamesRow& row : kovtest::TAKEN_NAMES_ROWS) {
            // Held as they are made, the ".bak"'s temporaries, made first,
            // are where the save stops.
            if (row.unnamed || (row.by == kovtest::TakenBy::Holder && std::string(target) == "game.ini"))
                continue;
            SCOPED_TRACE(std::string(target) + ", " + row.name);
            std::filesystem::remove(temp / "game.ini.bak");
            kovtest::writeFile(temp / "game.ini", kovtest::Bytes(damaged.begin(), damaged.end()));
            const std::u16string text = kovtest::inChildWith(kovtest::faultsOf(row), [&] {
                kovtest::takeEveryName(row, temp / target);
                kovReportSetSink([](int32_t level, const char16_t* text) {
                    if (level <= KOV_REPORT_WARNING)
                        reported().push_back(text);
                });
                reported().clear();
                const KOVRA_INI_ENTRY entries[] = {{u"width", u"320"}};
                const KovIniSave saved = kovIniSetStrings(u"Config", entries, path.c_str());
                std::u16string told;
                for (const std::u16string& line : reported())
                    told += line + u"\n";
                return saved == KovIniSave::Refused ? told : u"(not refused)";
            });
            EXPECT_EQ(text, u"Warning: [kovIni] \"" + path + u"\" is left as it is: every temporary name beside \""
                    + kovtest::widen(temp / target) + u"\" is taken\n");
            EXPECT_EQ(kovtest::readFile(temp / "game.ini"), kovtest::Bytes(damaged.begin(), damaged.end()));
            const bool bakWritten = std::string(target) == "game.ini";
            kovtest::expectOnlyTheTakers(row, temp.path(),
                bakWritten ? std::vector<std::string>{"game.ini", "game.ini.bak"} : std::vector<std::string>{"game.ini"});
        }
    }
}

// An ini whose name is as long as its folder holds saves over an earlier
// one, its temporary's name shortened to fit; a dead temporary of that
// shortened name is cleared.
TEST_F(KovIni, AnIniOfTheLongestNameSaves)
{
    const std::string longest = std::string(251, 'i') + ".ini";
    const std::u16string longPath = kovtest::widen(temp / longest);
    kovtest::writeFile(temp / longest, kovtest::Bytes{'[', 'a', ']'});
    kovtest::writeFile(kovTempFileName(temp / longest, 0), kovtest::Bytes{'l'});
    EXPECT_EQ(kovIniSetString(u"Config", u"width", u"320", longPath.c_str()), KovIniSave::Saved);
    char16_t out[8];
    kovIniGetString(u"config", u"width", u"", out, 8, longPath.c_str());
    EXPECT_EQ(std::u16string(out), u"320");
    EXPECT_EQ(kovtest::namesIn(temp.path()), (std::vector<std::string>{"game.ini", longest}));
}

// A save keeps the permissions of the ini it replaces (and of a ".bak" it
// replaces), and a new file gets those of any new file (0666 less the
// umask).
TEST_F(KovIni, ASaveKeepsTheModeOfTheFileItReplaces)
{
    const mode_t before = umask(077);
    chmod((temp / "game.ini").c_str(), 0644);
    EXPECT_EQ(kovIniSetString(u"Config", u"width", u"320", path.c_str()), KovIniSave::Saved);
    EXPECT_EQ(std::filesystem::status(temp / "game.ini").permissions(), std::filesystem::perms(0644));
    umask(027);
    const std::u16string fresh = kovtest::widen(temp / "new.ini");
    EXPECT_EQ(kovIniSetString(u"Config", u"width", u"320", fresh.c_str()), KovIniSave::Saved);
    umask(before);
    EXPECT_EQ(std::filesystem::status(temp / "new.ini").permissions(), std::filesystem::perms(0640));
}

} // namespace
