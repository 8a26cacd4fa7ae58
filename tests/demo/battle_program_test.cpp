// The built program running the demo's battle as an automated run,
// headless in a child process: it records a replay and leaves the results
// in the parameter file, plays the replay back to the same results, and
// ends a broken replay with its error, exit code 1 and no results.
#include "tests/demo/demo_test_support.h"

#include "tests/app/program_support.h"
#include "tests/base/kov_test_support.h"

#include "base/kov/kovutf8.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kBattleWaitLimitMs = 120'000;
// A battle's set-up, however large its replay.
constexpr int kSetUpLimitMs = 20'000;
constexpr int32_t kProgramFrames = 200;

class DemoBattleProgram : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(temp / "data/faceoff"); }

    // Runs the program on a parameter file of `mode`; its exit code.
    int play(int32_t mode, int32_t frames = kProgramFrames)
    {
        return start(demotest::titleParameters({{16, mode}, {19, frames}}, {{4, replay()}}));
    }

    // Runs the program on the parameter file; its exit code (-1 when it did
    // not end within the limit).
    int start(const kovtest::Bytes& parameterFile, int limitMs = kBattleWaitLimitMs)
    {
        kovtest::writeFile(parameters(), parameterFile);
        const pid_t pid = apptest::spawn(FACEOFF_PROGRAM, {},
            apptest::headlessEnvironment(temp / "data", temp / "config", temp.path()));
        return pid > 0 ? apptest::finish(pid, limitMs) : -1;
    }

    // Replaces the replay by `header` and digital streams of the given
    // counts, each where the counts before it place it, in a file cut to
    // `size` bytes without writing its records, so that they take no disk.
    void writeHugeReplay(const kovtest::Bytes& header, const std::vector<uint64_t>& counts, uint64_t size) const
    {
        std::ofstream file(replay(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        uint64_t offset = header.size();
        for (uint64_t count : counts) {
            kovtest::Bytes streamHeader;
            kovtest::ArchiveImage::put32(streamHeader, 1);
            kovtest::ArchiveImage::put32(streamHeader, static_cast<uint32_t>(count));
            file.seekp(static_cast<std::streamoff>(offset));
            file.write(reinterpret_cast<const char*>(streamHeader.data()), static_cast<std::streamsize>(streamHeader.size()));
            offset += streamHeader.size() + count * 8;
        }
        file.close();
        fs::resize_file(replay(), size);
    }

    std::string parameters() const { return temp / "data/faceoff/faceoff.prm"; }
    std::string replay() const { return temp / "battle.rpy"; }

    // Starts the program on the parameter file and waits until it has the
    // replay file open (seen among its descriptors), to record it or to play
    // it back; -1 when it could not be started, and a failure when it never
    // opened the file. The folders beside the replay do not count: the
    // start-up opens the data folder while it sets up, long before the
    // battle and before the program takes the signals.
    pid_t startWithReplayOpen(const kovtest::Bytes& parameterFile)
    {
        kovtest::writeFile(parameters(), parameterFile);
        const pid_t pid = apptest::spawn(FACEOFF_PROGRAM, {},
            apptest::headlessEnvironment(temp / "data", temp / "config", temp.path()));
        if (pid <= 0)
            return -1;
        const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
        auto recording = [&] {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(descriptors, error)) {
                const fs::path target = fs::read_symlink(entry.path(), error);
                if (!error && target.parent_path() == fs::path(temp.path()) && !fs::is_directory(target, error))
                    return true;
            }
            return false;
        };
        for (int waited = 0; waited < kBattleWaitLimitMs; waited += 10) {
            if (recording())
                return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the replay was never opened\n" << log();
        return pid;
    }

    // The run ended by the signal `name` in order: its line in the log, exit
    // code 1 within `limitMs`, and the parameter file saved with what the
    // run changed (the mode cleared, and kept where the battle finds it).
    void expectEndedBySignal(pid_t pid, const char* name, int32_t mode, int limitMs)
    {
        EXPECT_EQ(apptest::finish(pid, limitMs), 1) << log();
        const std::string text = log();
        const size_t line = text.find(
            std::string("[Info] Information: [msw::SdlBackend] The signal ") + name + " asked the program to end.\r\n");
        EXPECT_NE(line, std::string::npos) << text;
        EXPECT_NE(text.find("[Mes] Message: [System::shutdown] save parameter file\r\n", line), std::string::npos)
            << text;
        const std::vector<int32_t> saved = demotest::parameterIntegers(kovtest::readFile(parameters()));
        ASSERT_GT(saved.size(), 25u);
        EXPECT_EQ(saved[16], 0);
        EXPECT_EQ(saved[25], mode);
    }

    // Nothing but folders in the test's folder: no replay, no temporary file.
    void expectNoFiles() const
    {
        for (const auto& entry : fs::directory_iterator(temp.path()))
            EXPECT_TRUE(entry.is_directory()) << entry.path();
    }

    std::string log() const
    {
        const kovtest::Bytes bytes = kovtest::readFile(temp / "data/faceoff/faceoff.log");
        return std::string(bytes.begin(), bytes.end());
    }

    kovtest::TempDir temp;
};

TEST_F(DemoBattleProgram, RecordsTwoBrainsThenReplaysThemToTheSameResults)
{
    ASSERT_EQ(play(demotest::kBrains), 0) << log();
    ASSERT_TRUE(fs::is_regular_file(replay()));
    const kovtest::Bytes recordedParameters = kovtest::readFile(parameters());
    EXPECT_EQ(demotest::parameterIntegers(recordedParameters).at(16), 0);
    const std::vector<int32_t> recorded = demotest::battleResults(recordedParameters);
    ASSERT_EQ(recorded.size(), 5u);
    EXPECT_EQ(recorded[0], kProgramFrames);
    EXPECT_EQ(log().find("[Err]"), std::string::npos) << log();

    const kovtest::Bytes replayBytes = kovtest::readFile(replay());
    ASSERT_EQ(play(demotest::kReplay), 0) << log();
    EXPECT_EQ(demotest::battleResults(kovtest::readFile(parameters())), recorded);
    // Playing a replay back records nothing over it.
    EXPECT_EQ(kovtest::readFile(replay()), replayBytes);
}

// A replay of another version, one of fewer frames than the battle that
// plays it (it runs out on the battle's last frame, after the referee has
// written its results), and one whose file was cut short. Each run starts
// from the parameter file the recording left, results and all, and leaves
// no results: neither the recording's nor its own.
TEST_F(DemoBattleProgram, ABrokenReplayEndsWithItsErrorAndOne)
{
    ASSERT_EQ(play(demotest::kBrains), 0) << log();
    const kovtest::Bytes whole = kovtest::readFile(replay());
    ASSERT_GT(whole.size(), 16u);
    const std::vector<int32_t> recorded = demotest::battleResults(kovtest::readFile(parameters()));
    ASSERT_EQ(recorded.size(), 5u);
    struct Case {
        const char* what;
        kovtest::Bytes bytes;
        int32_t frames;
        std::string error;
    };
    kovtest::Bytes otherVersion = whole;
    otherVersion[3] ^= 0x5A;
    const Case cases[] = {
        {"another version", otherVersion, kProgramFrames,
            kovUtf16ToUtf8(u"[Err] Error: [ab::Engine::setupResources] リプレイデータのバージョンが異なります")},
        {"fewer frames", whole, kProgramFrames + 1, kovUtf16ToUtf8(u"[Err] Error: [ControllerReplay::refresh] リプレイ異常")},
        {"cut short", kovtest::Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)), kProgramFrames,
            "[Err] Error: [File::readU64]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kovtest::writeFile(replay(), c.bytes);
        std::vector<std::pair<size_t, int32_t>> integers{{16, demotest::kReplay}, {19, c.frames}};
        for (size_t i = 0; i < recorded.size(); ++i)
            integers.emplace_back(20 + i, recorded[i]);
        EXPECT_EQ(start(demotest::titleParameters(integers, {{4, replay()}})), 1) << log();
        EXPECT_NE(log().find(c.error), std::string::npos) << log();
        EXPECT_EQ(demotest::battleResults(kovtest::readFile(parameters())), std::vector<int32_t>(5, 0));
    }
}

// Automated runs the parameter file cannot describe end with their error,
// and the mode is cleared so that the next start shows the title.
TEST_F(DemoBattleProgram, AnAutomatedRunThatCannotBeDescribedIsRefusedAndItsModeCleared)
{
    struct Case {
        const char* what;
        kovtest::Bytes parameters;
        std::string error;
    };
    std::vector<int32_t> cut(18, 0);
    cut[16] = demotest::kBrains;
    const Case cases[] = {
        {"a replay without a name", demotest::titleParameters({{16, demotest::kReplay}, {19, kProgramFrames}}),
            "automated run: no replay is named (string parameter 4)"},
        {"an automation block cut after 18 integers", demotest::parameterFile(cut, {"", "", "", "", "", ""}),
            "automated run: the parameter file holds 18 integers, fewer than the 20 it needs"},
        {"an unknown mode", demotest::titleParameters({{16, 9}, {19, kProgramFrames}}), "automated run: unknown mode 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(start(c.parameters), 1) << log();
        EXPECT_NE(log().find("[Err] "), std::string::npos) << log();
        EXPECT_NE(log().find(c.error), std::string::npos) << log();
        const std::vector<int32_t> saved = demotest::parameterIntegers(kovtest::readFile(parameters()));
        ASSERT_GT(saved.size(), 16u);
        EXPECT_EQ(saved[16], 0);
    }
}

// A run that fails once it has started (a missing or broken replay, a
// capture folder that cannot take files, a replay name cut by a NUL) ends
// with its error and 1, and with its mode cleared, so that the next start
// does not repeat it. The name with a NUL keeps its length through the
// parameter file, and nothing is written under the part before the NUL.
TEST_F(DemoBattleProgram, AnAutomatedRunThatFailsClearsItsMode)
{
    ASSERT_EQ(play(demotest::kBrains), 0) << log();
    const kovtest::Bytes whole = kovtest::readFile(replay());
    kovtest::writeFile(temp / "cut.rpy", kovtest::Bytes(whole.begin(), whole.begin() + 8));
    kovtest::writeFile(temp / "blocker", kovtest::Bytes{1});
    const std::string nulName = std::string(temp / "c") + std::string(1, '\0') + "d.rep";
    struct Case {
        const char* what;
        int32_t mode;
        std::string replay;
        std::string captures;
        std::string error;
    };
    const Case cases[] = {
        {"a missing replay", demotest::kReplay, temp / "missing.rpy", "", "[Err] Error: [File::create]"},
        {"a replay cut short", demotest::kReplay, temp / "cut.rpy", "", "[Err] Error: [File::"},
        {"a capture folder that is a file", demotest::kBrains, "", std::string(temp / "blocker") + "/",
            kovUtf16ToUtf8(u"0.bmp\" を開けませんでした。")},
        {"a replay name with a NUL", demotest::kBrains, nulName, "",
            kovUtf16ToUtf8(u"[Err] Error: [ab::Engine::init] リプレイファイル名")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(start(demotest::titleParameters({{16, c.mode}, {19, kProgramFrames}},
                      {{4, c.replay}, {5, c.captures}})),
            1)
            << log();
        EXPECT_NE(log().find(c.error), std::string::npos) << log();
        const std::vector<int32_t> saved = demotest::parameterIntegers(kovtest::readFile(parameters()));
        ASSERT_GT(saved.size(), 16u);
        EXPECT_EQ(saved[16], 0);
    }
    EXPECT_FALSE(fs::exists(temp / "c"));
}

// The program killed while it records: once the replay file is open (seen
// among the child's descriptors), nothing of it may outlive the kill.
TEST_F(DemoBattleProgram, AKillWhileRecordingLeavesNoTemporaryFile)
{
    const pid_t pid =
        startWithReplayOpen(demotest::titleParameters({{16, demotest::kBrains}, {19, 1'000'000}}, {{4, replay()}}));
    ASSERT_GT(pid, 0);
    kill(pid, SIGKILL);
    EXPECT_EQ(apptest::finish(pid, kBattleWaitLimitMs), -1);
    expectNoFiles();
}

// A recording puts its replay under its name; one whose run fails (here at
// frame 30, on a capture folder that cannot take files) leaves the replay of
// that name as it was, where it used to leave its own short one.
TEST_F(DemoBattleProgram, OnlyARecordingThatSucceedsPutsItsReplayUnderItsName)
{
    ASSERT_EQ(play(demotest::kBrains, 40), 0) << log();
    const kovtest::Bytes recorded = kovtest::readFile(replay());
    ASSERT_GT(recorded.size(), 8u);
    kovtest::writeFile(temp / "blocker", kovtest::Bytes{1});
    EXPECT_EQ(start(demotest::titleParameters({{16, demotest::kBrains}, {18, 30}, {19, kProgramFrames}},
                  {{4, replay()}, {5, std::string(temp / "blocker") + "/"}})),
        1)
        << log();
    EXPECT_NE(log().find(kovUtf16ToUtf8(u"0.bmp\" を開けませんでした。")), std::string::npos) << log();
    EXPECT_EQ(kovtest::readFile(replay()), recorded);
    fs::remove(temp / "blocker");
    fs::remove(replay());
    expectNoFiles();
}

// Ctrl+C, SIGTERM and closing the terminal (SIGHUP) while a battle records
// end the run alike: its line in the log, exit code 1, the parameter file
// saved with what the run changed (the mode cleared, and kept where the
// battle finds it), and no replay, since the battle did not end.
TEST_F(DemoBattleProgram, ASignalWhileRecordingEndsTheRunInOrder)
{
    for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(name);
        const pid_t pid =
            startWithReplayOpen(demotest::titleParameters({{16, demotest::kBrains}, {19, 1'000'000}}, {{4, replay()}}));
        ASSERT_GT(pid, 0);
        kill(pid, signal);
        expectEndedBySignal(pid, name, demotest::kBrains, kBattleWaitLimitMs);
        expectNoFiles();
    }
}

// Replays of 16 GiB, as a hostile file may be: one whose count claims more
// records than the file holds is refused at set-up with the error of its
// first missing record, and one whose records are all there starts at once,
// for its records are read as the frames play them, so a SIGTERM sent while
// the battle sets up is answered at its first frame, as in any battle.
// Reading every record first took minutes and gigabytes either way.
TEST_F(DemoBattleProgram, AHugeReplayStartsAtOnce)
{
    ASSERT_EQ(play(demotest::kBrains, 1), 0) << log();
    const kovtest::Bytes recorded = kovtest::readFile(replay());
    ASSERT_GT(recorded.size(), 8u);
    const kovtest::Bytes header(recorded.begin(), recorded.begin() + 8);
    const int32_t mode = demotest::kReplay;
    const kovtest::Bytes parameters = demotest::titleParameters({{16, mode}, {19, 1'000'000}}, {{4, replay()}});
    constexpr uint64_t kGiB = uint64_t{1} << 30;

    writeHugeReplay(header, {0xFFFFFFFF}, 16 + 16 * kGiB);
    EXPECT_EQ(start(parameters, kSetUpLimitMs), 1) << log();
    EXPECT_NE(log().find("[Err] Error: [File::readU64]"), std::string::npos) << log();

    writeHugeReplay(header, {kGiB, kGiB}, 8 + 2 * (8 + 8 * kGiB));
    const pid_t pid = startWithReplayOpen(parameters);
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
    expectEndedBySignal(pid, "SIGTERM", mode, kSetUpLimitMs);
    EXPECT_EQ(log().find("[Err]"), std::string::npos) << log();
}

} // namespace
