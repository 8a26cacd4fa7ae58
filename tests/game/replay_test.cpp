#include "base/kov/kovutf8.h"
#include "game/controller/controller.h"
#include "game/controller/controller_input.h"
#include "game/controller/controller_replay.h"
#include "game/file/file.h"
#include "game/replay/replay_reader.h"
#include "game/replay/replay_writer.h"
#include "game_test_support.h"
#include "tests/base/leftovers.h"
#include "tests/base/user_things.h"
#include "platform/input/kovinput.h"

#include <algorithm>
#include <functional>
#include <filesystem>
#include <memory>

#include <sys/stat.h>

namespace {

using gametest::Bytes;

constexpr uint32_t kVersion = 0x00010203;

// A pad whose inputs follow a fixed pattern of the frame number, so that two
// runs see the same presses.
struct PatternPad {
    uint32_t frame = 0;
    KOVRA_INPUT_DEVICE interface()
    {
        return {this, [](void* d) { ++static_cast<PatternPad*>(d)->frame; }, [](void*) { return 16u; },
            [](void*, uint32_t i) { return i % 2; },
            [](void* d, uint32_t i) {
                const uint32_t frame = static_cast<PatternPad*>(d)->frame;
                return ((frame / (i + 2)) % 3 == 0) ? 1.0f : static_cast<float>(frame % 7) / 10.0f;
            }};
    }
};

// What the player scripts of one frame saw: both players' flags (battle
// scripts read only the flags, and the battle's replays carry only those).
struct Seen {
    uint64_t masks[2];
    bool operator==(const Seen&) const = default;
};

// One frame of a battle-like loop: each player's controller refreshes, the
// scripts look at it, and a script changes player 1's state, as
// ctrlSetStatus does, for the rest of the frame.
Seen runFrame(Controller& player0, Controller& player1, uint32_t frame)
{
    player0.refresh();
    player1.refresh();
    Seen seen{{player0.state().flagMask(), player1.state().flagMask()}};
    player1.setStatus(static_cast<int>(frame % 16), frame % 5 != 0);
    return seen;
}

class Replays : public gametest::GameTest {
protected:
    std::u16string replayName() const { return path("replay.bin"); }

    // Records a battle of `frames` frames: player 0 on a pad, player 1 with
    // no input.
    std::vector<Seen> record(uint32_t frames, uint32_t seed)
    {
        PatternPad pad;
        const KOVRA_INPUT_DEVICE device = pad.interface();
        auto tracker = kovInputCreate({&device, 20, 10});
        ReplayWriter writer(replayName().c_str(), kVersion, seed);
        ControllerInput player0(HistoryKind::Digital, *tracker);
        ControllerNone player1(HistoryKind::Digital);
        std::vector<Seen> seen;
        for (uint32_t frame = 0; frame < frames; ++frame)
            seen.push_back(runFrame(player0, player1, frame));
        const Controller* players[] = {&player0, &player1};
        writer.finish(players);
        return seen;
    }

    // Plays the replay back through the same loop until it runs out.
    std::vector<Seen> playBack(uint32_t expectedSeed)
    {
        auto file = std::make_shared<File>();
        EXPECT_EQ(openReplay(*file, replayName().c_str(), kVersion), expectedSeed);
        ControllerReplay player0(file);
        ControllerReplay player1(file);
        file.reset();
        std::vector<Seen> seen;
        for (uint32_t frame = 0;; ++frame) {
            try {
                seen.push_back(runFrame(player0, player1, frame));
            } catch (const LExceptGame&) {
                EXPECT_EQ(reports().back().text, u"Error: [ControllerReplay::refresh] リプレイ異常");
                return seen;
            }
        }
    }
};

TEST_F(Replays, ABattleWithAPlayerWithoutInputPlaysBack)
{
    const std::vector<Seen> recorded = record(1300, 0xC0FFEE);
    const auto pressed = [&](int player) {
        return std::count_if(recorded.begin(), recorded.end(), [&](const Seen& s) { return (s.masks[player] & 0xFFFF) != 0; });
    };
    const auto held = [&](int player) {
        return std::count_if(recorded.begin(), recorded.end(), [&](const Seen& s) { return (s.masks[player] >> 16) != 0; });
    };
    ASSERT_GT(pressed(0), 100);
    ASSERT_GT(held(1), 100);
    const std::vector<Seen> played = playBack(0xC0FFEE);
    ASSERT_EQ(played.size(), recorded.size());
    for (size_t frame = 0; frame < recorded.size(); ++frame)
        ASSERT_TRUE(played[frame] == recorded[frame]) << "frame " << frame;
    EXPECT_FALSE(std::filesystem::exists(temp / "replay.bin.tmp"));
}

TEST_F(Replays, FileLayoutIsHeaderThenStreamsInPlayerOrder)
{
    {
        ReplayWriter writer(replayName().c_str(), kVersion, 77);
        ControllerNone player0(HistoryKind::Digital);
        ControllerNone player1(HistoryKind::None);
        ControllerNone player2(HistoryKind::Digital);
        player0.setEvent(0, true);
        player0.refresh();
        player2.refresh();
        player2.refresh();
        const Controller* players[] = {&player0, &player1, nullptr, &player2};
        writer.finish(players);
        EXPECT_TRUE(writer.isPlaced());
        writer.finish(players);
    }
    Bytes expected;
    for (uint32_t word : {kVersion, 77u, 1u, 1u, 0u, 1u, 1u, 2u, 0u, 0u, 0u, 0u})
        kovtest::ArchiveImage::put32(expected, word);
    EXPECT_EQ(kovtest::readFile(temp / "replay.bin"), expected);
}

TEST_F(Replays, AnotherGameVersionIsRefused)
{
    {
        ReplayWriter writer(replayName().c_str(), kVersion + 1, 5);
        writer.finish({});
    }
    File file;
    EXPECT_EQ(fatalText([&] { openReplay(file, replayName().c_str(), kVersion); }),
        u"Error: [ab::Engine::setupResources] リプレイデータのバージョンが異なります");
    EXPECT_EQ(fatalText([&] { openReplay(file, path("none.bin").c_str(), kVersion); }),
        u"Error: [File::create] \"" + path("none.bin") + u"\"を開けません。");
}

TEST_F(Replays, AnUnfinishedReplayLeavesTheEarlierOne)
{
    kovtest::writeFile(temp / "replay.bin", Bytes{'o', 'l', 'd'});
    const auto entries = [&] {
        return std::distance(std::filesystem::directory_iterator(temp.path()), std::filesystem::directory_iterator());
    };
    const auto before = entries();
    {
        // The replay being written has no name yet: nothing of it shows.
        ReplayWriter writer(replayName().c_str(), kVersion, 1);
        EXPECT_EQ(entries(), before);
    }
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(kovtest::readFile(temp / "replay.bin"), (Bytes{'o', 'l', 'd'}));
}

// A replay that cannot be put in place (a folder came to its name while it
// was recorded) is reported once, naming it, and nothing of it stays
// behind; a second finish writes nothing more.
TEST_F(Replays, AFailedFinishReportsAndLeavesNothing)
{
    {
        ReplayWriter writer(replayName().c_str(), kVersion, 9);
        std::filesystem::create_directories(temp / "replay.bin/in-the-way");
        ControllerNone player(HistoryKind::Digital);
        player.refresh();
        const Controller* players[] = {&player};
        reports().clear();
        EXPECT_THROW(writer.finish(players), LExceptGame);
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_EQ(reports()[0].text,
            u"Error: [ReplayWriter::finish] ファイル操作でエラーが発生しました。 \"" + replayName() + u"\"");
        EXPECT_NO_THROW(writer.finish(players));
        EXPECT_EQ(reports().size(), 1u);
        EXPECT_FALSE(writer.isPlaced());
    }
    EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{"replay.bin"});
    EXPECT_TRUE(std::filesystem::is_directory(temp / "replay.bin/in-the-way"));
}

// Things of the user's at the name a replay goes through on its way (the
// temporary of a file system without unnamed files, the second name of the
// last step when an earlier replay is replaced): the replay takes its name
// and nothing else changes, whatever the thing is.
TEST_F(Replays, ThingsOfTheUsersBesideTheReplayAreLeftAlone)
{
    kovtest::UserThings things;
    const std::vector<std::string> names = kovtest::temporaryNames(temp.path(), "replay.bin");
    const bool everyRowMade = things.forEachRowAt(temp.path(), names, [&] {
        kovtest::writeFile(temp / "replay.bin", Bytes{'o', 'l', 'd'});
        kovtest::HangGuard guard;
        record(30, 4);
        EXPECT_FALSE(guard.fired());
        EXPECT_EQ(playBack(4).size(), 30u);
        EXPECT_EQ(kovtest::namesIn(temp.path()), kovtest::sortedNames(things.staying(names), {"replay.bin"}));
    });
    if (!everyRowMade)
        GTEST_SKIP() << kovtest::NO_DEVICE_ROW;
}

// A replay name that holds something else than a file is refused before a
// frame is recorded, with an error naming it, and left as it is; a link in
// its place is replaced like a file, and nothing is written through it.
TEST_F(Replays, AReplayNameThatIsNotAFileIsRefusedAndLeftAlone)
{
    kovtest::UserThings things;
    bool deviceMade = true;
    for (const kovtest::UserThingRow& row : kovtest::USER_THINGS) {
        if (row.thing == kovtest::UserThing::File)
            continue;
        SCOPED_TRACE(row.name);
        if (!things.place(row.thing, temp / "replay.bin")) {
            deviceMade = false;
            continue;
        }
        if (row.thing == kovtest::UserThing::LinkToFile || row.thing == kovtest::UserThing::DanglingLink) {
            record(30, 4);
            EXPECT_EQ(playBack(4).size(), 30u);
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(temp / "replay.bin")));
            things.expectOutsideUntouched();
        } else {
            EXPECT_EQ(fatalText([&] { ReplayWriter writer(replayName().c_str(), kVersion, 1); }),
                u"Error: [ReplayWriter::ReplayWriter] replay file \"" + replayName()
                    + u"\" is not a regular file that can be written");
            things.expectUntouched();
        }
        things.clear();
        EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{});
    }
    if (!deviceMade)
        GTEST_SKIP() << kovtest::NO_DEVICE_ROW;
}

// Copies of the program recording one replay name and ending at once each
// put a whole replay in place, through names of their own.
TEST_F(Replays, CopiesRecordingOneNameAtOnceEachPlaceAWholeReplay)
{
    kovtest::writeFile(temp / "replay.bin", Bytes{'o', 'l', 'd'});
    const auto ends = kovtest::inChildren(4, [&](int) {
        for (int i = 0; i < 10; ++i) {
            try {
                record(30, 4);
            } catch (const LExceptGame&) {
                return reports().back().text;
            }
        }
        return std::u16string();
    });
    ASSERT_EQ(ends.size(), 4u);
    for (const kovtest::ChildEnd& end : ends) {
        EXPECT_TRUE(end.ok());
        EXPECT_EQ(end.text, u"");
    }
    EXPECT_EQ(playBack(4).size(), 30u);
    EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{"replay.bin"});
}

// A replay that cannot be written whole under the file-size limit fails
// with an error naming it, rather than the limit's signal ending the
// program, and leaves the earlier replay and nothing else.
TEST_F(Replays, AReplayBeyondTheFileSizeLimitFailsNamingIt)
{
    kovtest::writeFile(temp / "replay.bin", Bytes{'o', 'l', 'd'});
    const auto ends = kovtest::inChildren(
        1,
        [&](int) {
            startFramework();
            try {
                record(30, 4);
            } catch (const LExceptGame&) {
                return reports().back().text;
            }
            return std::u16string(u"(recorded)");
        },
        rlim_t{4});
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].ok()) << "ended by signal " << ends[0].code;
    EXPECT_EQ(ends[0].text,
        u"Error: [ReplayWriter::finish] ファイル操作でエラーが発生しました。 \"" + replayName()
            + u"\": the file is past the file-size limit");
    EXPECT_EQ(kovtest::readFile(temp / "replay.bin"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{"replay.bin"});
}

// Records a replay, as a run does, in a child whose file systems refuse
// what `faults` says (with no unnamed files it goes through a named
// temporary); the child's error text, empty when the replay was placed.
class NamedReplays : public Replays {
protected:
    // `before` runs in the child first.
    std::u16string recordIn(
        const kovtest::Faults& faults, const std::u16string& name, const std::function<void()>& before = [] {})
    {
        return kovtest::inChildWith(faults, [&] {
            before();
            try {
                ReplayWriter writer(name.c_str(), kVersion, 4);
                writer.finish({});
            } catch (const LExceptGame&) {
                return reports().back().text;
            }
            return std::u16string();
        });
    }

    std::u16string recordWithoutUnnamedFiles(const std::u16string& name)
    {
        return recordIn(kovtest::Faults{true, 0, 0, std::nullopt}, name);
    }
};

// What killed recordings left beside the replay: a recording clears its
// own dead temporaries, whichever way it is written, so they neither pile
// up nor use up the names; a live one's and another user's stay.
TEST_F(NamedReplays, ARecordingSweepsWhatKilledRecordingsLeft)
{
    kovtest::Leftovers leftovers;
    bool everyRowMade = true;
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "through a named temporary" : "through an unnamed file");
        everyRowMade &= leftovers.forEachRow(temp / "replay.bin", [&] {
            kovtest::writeFile(temp / "replay.bin", Bytes{'o', 'l', 'd'});
            if (named) {
                EXPECT_EQ(recordWithoutUnnamedFiles(replayName()), u"");
                EXPECT_EQ(std::filesystem::file_size(temp / "replay.bin"), 8u);
            } else {
                record(30, 4);
                EXPECT_EQ(playBack(4).size(), 30u);
            }
            EXPECT_EQ(kovtest::namesIn(temp.path()), kovtest::sortedNames(leftovers.staying(), {"replay.bin"}));
        });
    }
    if (!everyRowMade)
        GTEST_SKIP() << kovtest::NO_OTHER_USER_ROW;
}

// Where the file system takes no locks, a replay is placed without them,
// either way it is written, and nothing is left beside it; killed
// recordings' temporaries stay, as nothing there tells them from a live
// one's, also when they hold every name a temporary of this process number
// was ever numbered with.
TEST_F(NamedReplays, ARecordingIsPlacedWhereTheFileSystemTakesNoLocks)
{
    for (const kovtest::NoLockRow& row : kovtest::NO_LOCK_ROWS) {
        SCOPED_TRACE(row.name);
        kovtest::writeFile(temp / "replay.bin", Bytes{'o', 'l', 'd'});
        EXPECT_EQ(recordIn(kovtest::faultsOf(row), replayName(), [&] { kovtest::placeDead(row, temp / "replay.bin"); }),
            u"");
        EXPECT_EQ(std::filesystem::file_size(temp / "replay.bin"), 8u);
        kovtest::expectOnlyTheDead(row, temp.path(), {"replay.bin"}, 1);
    }
}

// Every name a replay can have records, also over an earlier file, where
// its temporary's name would be longer than the folder holds (and a dead
// temporary of that shortened name is cleared); a name longer than any
// file can have is refused before a frame is recorded, naming it.
TEST_F(NamedReplays, EveryNameAFileCanHaveRecordsAndNoOtherDoes)
{
    std::string longest;
    for (int i = 0; i < 85; ++i)
        longest += "\xE3\x81\x82"; // 85 kana: 255 bytes
    const std::u16string name = kovUtf8ToUtf16(temp / longest);
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "through a named temporary" : "through an unnamed file");
        kovtest::writeFile(temp / longest, Bytes{'o', 'l', 'd'});
        const std::string leftover = kovTempFileName(temp / longest, 3);
        kovtest::writeFile(leftover, Bytes{'l'});
        EXPECT_LE(std::filesystem::path(leftover).filename().string().size(), 255u);
        if (named) {
            EXPECT_EQ(recordWithoutUnnamedFiles(name), u"");
        } else {
            ReplayWriter writer(name.c_str(), kVersion, 6);
            writer.finish({});
        }
        EXPECT_EQ(std::filesystem::file_size(temp / longest), 8u);
        EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{longest});
    }
    const std::u16string tooLong = kovUtf8ToUtf16(temp / (longest + "x"));
    EXPECT_EQ(fatalText([&] { ReplayWriter writer(tooLong.c_str(), kVersion, 1); }),
        u"Error: [File::create] \"" + tooLong + u"\" is a longer name than its folder's file system holds");
    EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{longest});
}

// A recording keeps the permissions of the replay it replaces, and a new
// one gets those of any new file (0666 less the umask).
TEST_F(Replays, ARecordingKeepsTheModeOfTheReplayItReplaces)
{
    const mode_t before = umask(027);
    record(30, 4);
    EXPECT_EQ(std::filesystem::status(temp / "replay.bin").permissions(), std::filesystem::perms(0640));
    umask(077);
    chmod((temp / "replay.bin").c_str(), 0644);
    record(30, 4);
    umask(before);
    EXPECT_EQ(std::filesystem::status(temp / "replay.bin").permissions(), std::filesystem::perms(0644));
    EXPECT_EQ(playBack(4).size(), 30u);
}

// A replay to play that is not a file says so, naming it.
TEST_F(Replays, AReplayToPlayThatIsNotAFileSaysSo)
{
    kovtest::UserThings things;
    bool deviceMade = true;
    for (const kovtest::UserThingRow& row : kovtest::USER_THINGS) {
        if (row.thing == kovtest::UserThing::File || row.thing == kovtest::UserThing::LinkToFile
            || row.thing == kovtest::UserThing::DanglingLink)
            continue;
        SCOPED_TRACE(row.name);
        if (!things.place(row.thing, temp / "replay.bin")) {
            deviceMade = false;
            continue;
        }
        kovtest::HangGuard guard;
        File file;
        EXPECT_EQ(fatalText([&] { openReplay(file, replayName().c_str(), kVersion); }),
            u"Error: [File::create] \"" + replayName() + u"\" is not a regular file that can be read");
        EXPECT_FALSE(guard.fired());
        things.expectUntouched();
        things.clear();
    }
    if (!deviceMade)
        GTEST_SKIP() << kovtest::NO_DEVICE_ROW;
}

} // namespace
