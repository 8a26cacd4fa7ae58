#include "game/controller/controller.h"
#include "game/controller/controller_input.h"
#include "game/controller/controller_replay.h"
#include "game/file/file.h"
#include "game/replay/replay_reader.h"
#include "game/replay/replay_writer.h"
#include "game_test_support.h"
#include "platform/input/kovinput.h"

#include <algorithm>
#include <filesystem>
#include <memory>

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

// A replay that cannot be put in place is reported once, and nothing of it
// stays behind; a second finish writes nothing more.
TEST_F(Replays, AFailedFinishReportsAndLeavesNothing)
{
    std::filesystem::create_directories(temp / "replay.bin/in-the-way");
    {
        ReplayWriter writer(replayName().c_str(), kVersion, 9);
        ControllerNone player(HistoryKind::Digital);
        player.refresh();
        const Controller* players[] = {&player};
        reports().clear();
        EXPECT_THROW(writer.finish(players), LExceptGame);
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_EQ(reports()[0].text, u"Error: [ReplayWriter::finish] ファイル操作でエラーが発生しました。");
        EXPECT_NO_THROW(writer.finish(players));
        EXPECT_EQ(reports().size(), 1u);
        EXPECT_FALSE(writer.isPlaced());
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "replay.bin.tmp"));
    EXPECT_TRUE(std::filesystem::is_directory(temp / "replay.bin/in-the-way"));
}

} // namespace
