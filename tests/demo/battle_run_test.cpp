// The demo's battle in this process, started as an automated run from the
// parameter file on the built archives: the program's own start-up, the
// real battle engine, headless, under a clock that never makes a frame
// late. Every frame's state is hashed, so that a replay can be held to the
// battle it recorded frame by frame.
#include "tests/demo/demo_test_support.h"
#include "tests/battle/battle_state_hash.h"
#include "tests/app/start_watch.h"
#include "tests/demo/demo_run_fixture.h"
#include "tests/demo/scripted_keyboard.h"

#include "tests/base/kov_test_support.h"
#include "tests/base/leftovers.h"
#include "tests/platform/d3d/d3d9_read_back.h"
#include "tests/sound/lse_manager_probe.h"

#include "base/kov/kovrand.h"
#include "battle/actor/ab_player.h"
#include "battle/engine/ab_engine.h"
#include "game/controller/controller.h"
#include "game/input/input_engine.h"
#include "game/simple/simple_engine.h"
#include "game/startup/app_main.h"
#include "game/system/system.h"
#include "model/se/l3d_se_manager.h"
#include "platform/d3d/gl/gl_device_driver.h"
#include "platform/msw/lost_display.h"
#include "platform/sound/headless_output.h"
#include "sound/bgm_player.h"

#include "render/device/l3ddevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The system parameter that holds the mode.
constexpr size_t kModeParameter = 5;

// Long enough for the brains to meet: 60 frames of opening, the fight, and
// the 120 frames of the closing call.
constexpr int32_t kRunFrames = 300;

// Everything the battle's future depends on, folded into one number.
uint64_t stateHash(ab::Engine& battle)
{
    // All but the mode of the run, which the system script keeps for the
    // guides and which tells a recording from its replay.
    return battletest::battleStateHash(battle, kModeParameter);
}

// What one run saw; one run at a time.
struct BattleSession {
    demotest::ScriptedKeyboard keyboard;
    std::vector<uint64_t> hashes;
    bool battleMade = false;
    // Battle frames (from 0) to read back once drawn, and what they showed.
    std::set<size_t> framesToRead;
    std::map<size_t, d3d9test::ReadBack> frames;
    // Called after every update, when set.
    std::function<void(ab::Engine&)> afterUpdate;
    // Called as the battle has run to its end, before its end is kept (the
    // replay put in place), when set.
    std::function<void(ab::Engine&)> beforeFinishRun;
    // Called once the battle's end is kept, before the run returns, when set.
    std::function<void(ab::Engine&)> afterFinishRun;
};

BattleSession* battleSession = nullptr;

// The title as the program makes it, with the scripted keyboard plugged in.
Engine* makeTitle(System& system)
{
    system.input()->setKeyboard(battleSession->keyboard.device(), 0);
    auto* engine = new simple::Engine();
    engine->init(&system, u"start");
    return engine;
}

// The battle engine with its state hashed after every update.
class HashedBattle : public ab::Engine {
public:
    void update() override
    {
        ab::Engine::update();
        battleSession->hashes.push_back(stateHash(*this));
        if (battleSession->afterUpdate)
            battleSession->afterUpdate(*this);
    }

    void finishRun() override
    {
        if (battleSession->beforeFinishRun)
            battleSession->beforeFinishRun(*this);
        ab::Engine::finishRun();
        if (battleSession->afterFinishRun)
            battleSession->afterFinishRun(*this);
    }

    void draw() override
    {
        ab::Engine::draw();
        const size_t frame = battleSession->hashes.size() - 1;
        if (battleSession->framesToRead.count(frame)) {
            d3d9test::ReadBack& read = battleSession->frames[frame] = d3d9test::readBack(system()->device().device);
            for (uint32_t& pixel : read.pixels)
                pixel &= 0xFFFFFF;
        }
    }
};

::Engine* makeHashedBattle(System& system, const ab::EngineSetup& setup)
{
    battleSession->battleMade = true;
    auto* engine = new HashedBattle();
    engine->init(system, setup);
    return engine;
}

class DemoBattle : public demotest::DemoRun {
protected:
    DemoBattle() : DemoRun(makeHashedBattle) {}

    void TearDown() override
    {
        DemoRun::TearDown();
        battleSession = nullptr;
    }

    // One automated run of `mode` with the views' bits; the results it left
    // (empty when it left none).
    std::vector<int32_t> play(BattleSession& what, int32_t mode, int32_t views, const std::string& captures = "",
        int32_t span = 0)
    {
        battleSession = &what;
        kovtest::writeFile(userFile("prm"),
            demotest::titleParameters({{16, mode}, {17, views}, {18, span}, {19, frameLimit}},
                {{4, replay()}, {5, captures}}));
        EXPECT_EQ(run(makeTitle), 0) << log();
        EXPECT_TRUE(what.battleMade);
        const kovtest::Bytes parameters = kovtest::readFile(userFile("prm"));
        EXPECT_EQ(demotest::parameterIntegers(parameters).at(16), 0) << "the run clears its mode";
        return demotest::battleResults(parameters);
    }

    std::string replay() const { return temp / "last.rpy"; }

    int32_t frameLimit = kRunFrames;
};

// The recorded battle ran its frames and changed as it went.
void expectAFullBattle(const BattleSession& recorded, const std::vector<int32_t>& results)
{
    ASSERT_EQ(recorded.hashes.size(), static_cast<size_t>(kRunFrames));
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results[0], kRunFrames);
    EXPECT_GE(results[1], 0);
    EXPECT_LE(results[1], 2);
    EXPECT_NE(recorded.hashes[100], recorded.hashes[101]);
}

TEST_F(DemoBattle, TwoBrainsRecordedReplayTheSameUnderEveryView)
{
    BattleSession recorded;
    const std::vector<int32_t> results = play(recorded, demotest::kBrains, 1);
    expectAFullBattle(recorded, results);
    // The brains fought: someone was hurt.
    EXPECT_TRUE(results[2] < 1000 || results[3] < 1000) << results[2] << " " << results[3];
    for (int32_t views : {1, 0, 2, 3}) {
        SCOPED_TRACE(views);
        BattleSession replayed;
        EXPECT_EQ(play(replayed, demotest::kReplay, views), results);
        EXPECT_EQ(replayed.hashes, recorded.hashes);
    }
}

// A stop asked early in the start of a recording run (raised before the
// launcher, taken inside its loop, whose own quit code took the place of
// the session's end) ends it as one asked while it records: its line,
// exit code 1, the parameter file saved with what the start changed (the
// mode cleared and kept where the battle finds it), and not one frame of
// the battle, so no replay.
TEST_F(DemoBattle, ASignalEarlyInTheStartOfARecordingRunPlacesNoReplay)
{
    BattleSession session;
    battleSession = &session;
    kovtest::writeFile(userFile("prm"),
        demotest::titleParameters({{16, demotest::kBrains}, {19, kRunFrames}}, {{4, replay()}}));
    {
        const apptest::StartWatch raiseBeforeTheLauncher({[] { std::raise(SIGTERM); }});
        EXPECT_EQ(run(makeTitle), 1) << log();
    }
    EXPECT_TRUE(session.hashes.empty());
    EXPECT_FALSE(fs::exists(replay()));
    const std::string text = log();
    const size_t line = text.find("[Info] Information: [msw::SdlBackend] The signal SIGTERM asked the program to end.");
    EXPECT_NE(line, std::string::npos) << text;
    EXPECT_NE(text.find("[Mes] Message: [System::shutdown] save parameter file", line), std::string::npos) << text;
    const std::vector<int32_t> saved = demotest::parameterIntegers(kovtest::readFile(userFile("prm")));
    ASSERT_GT(saved.size(), 25u);
    EXPECT_EQ(saved[16], 0);
    EXPECT_EQ(saved[25], demotest::kBrains);
}

// The display lost at the end of a battle of 60 frames, recorded by the
// brains. The replay is written without a name or, as on a file system
// without unnamed files, under a temporary name of its own.
class DemoBattleLostDisplay : public DemoBattle, public ::testing::WithParamInterface<bool> {
protected:
    // Plays the battle in a child that `arm` has lose the display, and gives
    // the folder it left: its data, and what it left beside them.
    fs::path loseTheDisplay(const std::function<void(BattleSession&)>& arm)
    {
        const bool unnamedFiles = GetParam();
        frameLimit = 60;
        // The child runs this test again up to the lost display. It makes
        // its folders under TMPDIR: in the parent's, where the parent finds
        // them.
        const std::string style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        fs::create_directories(temp / "child");
        env.set("TMPDIR", temp / "child");
        EXPECT_EXIT(
            {
                if (!unnamedFiles && !kovtest::forgoUnnamedFiles())
                    refuse("unnamed files could not be turned off");
                BattleSession session;
                arm(session);
                play(session, demotest::kBrains, 1);
            },
            testing::ExitedWithCode(1), "");
        GTEST_FLAG_SET(death_test_style, style);
        const fs::directory_iterator child(temp / "child");
        return child == fs::directory_iterator() ? fs::path() : child->path();
    }

    [[noreturn]] static void refuse(const char* why)
    {
        std::fprintf(stderr, "%s\n", why);
        _exit(2);
    }

    // The log of the child's run holds the lost display's line and the save
    // of the parameter file after it; the file holds what the start changed
    // before the battle: the mode cleared, and kept where the battle finds
    // it. The results it holds, none or five.
    static std::vector<int32_t> savedAfterTheLostDisplay(const fs::path& left)
    {
        const kovtest::Bytes bytes = kovtest::readFile(left / "data/faceoff/test_demo.log");
        const std::string text(bytes.begin(), bytes.end());
        const size_t line = text.find("[Err] Error: [msw::endForLostDisplay]");
        EXPECT_NE(line, std::string::npos) << text;
        EXPECT_NE(text.find("[Mes] Message: [System::shutdown] save parameter file", line), std::string::npos)
            << text;
        const kovtest::Bytes parameters = kovtest::readFile(left / "data/faceoff/test_demo.prm");
        const std::vector<int32_t> saved = demotest::parameterIntegers(parameters);
        EXPECT_GT(saved.size(), 25u);
        if (saved.size() > 25) {
            EXPECT_EQ(saved[16], 0);
            EXPECT_EQ(saved[25], demotest::kBrains);
        }
        return demotest::battleResults(parameters);
    }
};

// Lost after the referee has written the results and before the battle's
// end keeps them (the replay put in place): the lost display's end saves the
// parameter file as the battle found it, without the results, and leaves
// neither the replay nor a temporary of it.
TEST_P(DemoBattleLostDisplay, BeforeTheBattlesEndKeepsNoResultsAndNoReplay)
{
    const bool unnamedFiles = GetParam();
    const fs::path left = loseTheDisplay([&](BattleSession& session) {
        session.beforeFinishRun = [&](ab::Engine& battle) {
            const std::vector<int32_t>& integers = battle.system()->integerParameters();
            if (integers.size() < demotest::kIntegerParameters || integers[20] == 0)
                refuse("the referee wrote no results");
            const std::vector<std::string> names = kovtest::namesIn(temp.path());
            const bool temporary = std::any_of(names.begin(), names.end(),
                [](const std::string& name) { return name.starts_with("last.rpy.") && name.ends_with(".tmp"); });
            if (temporary == unnamedFiles)
                refuse(unnamedFiles ? "the replay has a name" : "the replay has no temporary name");
            msw::endForLostDisplay();
        };
    });
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(savedAfterTheLostDisplay(left), std::vector<int32_t>(5, 0));
    for (const fs::directory_entry& entry : fs::directory_iterator(left))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

// Lost once the battle's end has put the replay in place: results and
// replay are one moment, so the end keeps both, and the replay played back
// gives the results saved.
TEST_P(DemoBattleLostDisplay, AfterTheReplayIsPlacedKeepsResultsAndReplay)
{
    const fs::path left = loseTheDisplay([&](BattleSession& session) {
        session.afterFinishRun = [&](ab::Engine&) {
            if (!fs::is_regular_file(replay()))
                refuse("the replay is not in place");
            msw::endForLostDisplay();
        };
    });
    ASSERT_FALSE(left.empty());
    const std::vector<int32_t> results = savedAfterTheLostDisplay(left);
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results[0], 60);
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(left))
        if (!entry.is_directory())
            files.push_back(entry.path().filename());
    ASSERT_EQ(files, std::vector<std::string>{"last.rpy"});
    fs::copy_file(left / "last.rpy", replay());
    BattleSession replayed;
    EXPECT_EQ(play(replayed, demotest::kReplay, 1), results);
}

INSTANTIATE_TEST_SUITE_P(Replays, DemoBattleLostDisplay, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Unnamed" : "UnderATemporaryName"; });

// Walks toward the other player, attacks, shoots and jumps in changing
// patterns.
uint32_t scriptedKeys(uint32_t frame)
{
    constexpr uint32_t kUp = 0;
    constexpr uint32_t kLeft = 2;
    constexpr uint32_t kAttack = 4;
    constexpr uint32_t kShot = 5;
    constexpr uint32_t kSpread = 6;
    constexpr uint32_t kJump = 7;
    uint32_t held = 0;
    held |= (frame / 40) % 3 != 2 ? 1u << kUp : 0;
    held |= (frame / 25) % 4 == 1 ? 1u << kLeft : 0;
    held |= frame % 17 < 3 ? 1u << kAttack : 0;
    held |= frame % 29 < 2 ? 1u << kShot : 0;
    held |= frame % 53 < 2 ? 1u << kSpread : 0;
    held |= frame % 71 < 2 ? 1u << kJump : 0;
    return held;
}

TEST_F(DemoBattle, AKeyboardBattleReplaysTheSame)
{
    BattleSession recorded;
    recorded.keyboard.held = scriptedKeys;
    const std::vector<int32_t> results = play(recorded, demotest::kKeyboard, 1);
    expectAFullBattle(recorded, results);
    BattleSession idle;
    BattleSession replayed;
    EXPECT_EQ(play(replayed, demotest::kReplay, 1), results);
    EXPECT_EQ(replayed.hashes, recorded.hashes);
    // The keys moved the player: a battle without them differs.
    play(idle, demotest::kKeyboard, 1);
    EXPECT_NE(idle.hashes, recorded.hashes);
}

// The streams of user-pointer draws take their working size while the battle
// loads: a fresh device's first battle never waits in a frame for the driver
// to give one of them larger storage.
TEST_F(DemoBattle, AFreshBattleDrawsItsFirstFramesWithoutGrowingAStream)
{
    constexpr size_t kFrames = 120;
    frameLimit = kFrames + 1;
    BattleSession session;
    std::vector<uint64_t> growths;
    session.afterUpdate = [&](ab::Engine& battle) {
        const size_t frame = session.hashes.size() - 1;
        if (frame != 0 && frame != kFrames)
            return;
        auto* driver = dynamic_cast<d3d9::GlDeviceDriver*>(&battle.system()->device().device->driver());
        ASSERT_NE(driver, nullptr) << "the demo draws on OpenGL";
        growths.push_back(driver->streamGrowths());
    };
    play(session, demotest::kBrains, 1);
    ASSERT_EQ(growths.size(), 2u);
    EXPECT_EQ(growths[1], growths[0]) << "streams grew while drawing the first " << kFrames << " frames";
}

// Every set of states the battle draws under was prepared while it loaded
// (its models', sprites' and effects'): a software OpenGL never stops in a
// frame of a fresh run to build code for one. The battle's first frame ends
// the start-up and is left out.
TEST_F(DemoBattle, AFreshBattleDrawsUnderNoStatesItDidNotPrepare)
{
    BattleSession session;
    uint64_t seen = 0;
    std::vector<size_t> framesMeetingNewStates;
    session.afterUpdate = [&](ab::Engine& battle) {
        const size_t frame = session.hashes.size() - 1;
        auto* driver = dynamic_cast<d3d9::GlDeviceDriver*>(&battle.system()->device().device->driver());
        ASSERT_NE(driver, nullptr) << "the demo draws on OpenGL";
        if (frame > 1 && driver->unpreparedDraws() != seen)
            framesMeetingNewStates.push_back(frame - 1);
        seen = driver->unpreparedDraws();
    };
    play(session, demotest::kBrains, 1);
    ASSERT_EQ(session.hashes.size(), static_cast<size_t>(kRunFrames));
    EXPECT_EQ(framesMeetingNewStates, std::vector<size_t>{}) << "frames that drew under states never prepared";
}

// A 24-bit BMP as 0xRRGGBB pixels, top row first; width 0 when the file is
// not one.
d3d9test::ReadBack readBmp(const kovtest::Bytes& bytes)
{
    d3d9test::ReadBack image;
    const auto u32 = [&](size_t at) {
        return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
               uint32_t{bytes[at + 3]} << 24;
    };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || (bytes[28] | bytes[29] << 8) != 24)
        return image;
    const uint32_t offset = u32(10);
    const uint32_t width = u32(18);
    const auto height = static_cast<int32_t>(u32(22));
    const size_t stride = (size_t{width} * 3 + 3) / 4 * 4;
    const auto rows = static_cast<uint32_t>(height < 0 ? -height : height);
    if (offset + stride * rows > bytes.size())
        return image;
    image.width = width;
    image.height = rows;
    for (uint32_t y = 0; y < rows; ++y) {
        const size_t row = offset + stride * (height < 0 ? y : rows - 1 - y);
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* bgr = &bytes[row + size_t{x} * 3];
            image.pixels.push_back(uint32_t{bgr[2]} << 16 | uint32_t{bgr[1]} << 8 | bgr[0]);
        }
    }
    return image;
}

// The colour under a point of the scripts' 640 x 480 layout.
struct Colour {
    int r;
    int g;
    int b;
};

Colour at(const d3d9test::ReadBack& image, int x, int y)
{
    const uint32_t rgb = image.rgb(static_cast<uint32_t>(x) * image.width / 640, static_cast<uint32_t>(y) * image.height / 480);
    return {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)};
}

std::vector<std::string> filesIn(const fs::path& directory)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return {names.begin(), names.end()};
}

TEST_F(DemoBattle, CapturesEveryThirdFrameOfAReplayTheSameEachTime)
{
    frameLimit = 12;
    BattleSession recorded;
    play(recorded, demotest::kBrains, 1);
    const fs::path first = temp / "first";
    const fs::path second = temp / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    BattleSession replayed;
    replayed.framesToRead = {2, 5};
    play(replayed, demotest::kReplay, 1, first.string() + "/", 2);
    BattleSession again;
    play(again, demotest::kReplay, 1, second.string() + "/", 2);

    const std::vector<std::string> names{"0.bmp", "1.bmp", "2.bmp", "3.bmp"};
    ASSERT_EQ(filesIn(first), names);
    EXPECT_EQ(filesIn(second), names);
    for (const std::string& name : names)
        EXPECT_EQ(kovtest::readFile(first / name), kovtest::readFile(second / name)) << name;
    const d3d9test::ReadBack capture = readBmp(kovtest::readFile(first / "0.bmp"));
    ASSERT_GT(capture.width, 0u);
    EXPECT_EQ(capture.pixels, replayed.frames.at(2).pixels) << "capture 0 is frame 2";
    EXPECT_EQ(readBmp(kovtest::readFile(first / "1.bmp")).pixels, replayed.frames.at(5).pixels) << "capture 1 is frame 5";

    // Player 0's view from behind its figure: the sky's blue above the far
    // wall, the grey floor in the lower corners, and the life bars along
    // the top tinted with each player's colour (full at the start).
    for (const auto& [x, y] : {std::pair{60, 120}, {320, 100}, {580, 120}}) {
        const Colour sky = at(capture, x, y);
        EXPECT_GT(sky.b, sky.r + 25) << "sky at " << x << ", " << y;
    }
    for (const auto& [x, y] : {std::pair{60, 450}, {580, 450}}) {
        const Colour floor = at(capture, x, y);
        EXPECT_GT(floor.r, 120) << "floor at " << x << ", " << y;
        EXPECT_LT(std::abs(floor.r - floor.b), 30) << "floor at " << x << ", " << y;
    }
    for (int x : {40, 150, 260}) {
        const Colour life0 = at(capture, x, 25);
        EXPECT_GT(life0.r, 180) << x;
        EXPECT_LT(life0.b, 100) << x;
        const Colour life1 = at(capture, 340 + x, 25);
        EXPECT_GT(life1.b, 180) << x;
        EXPECT_LT(life1.r, 100) << x;
    }
}

// What the battle played on the headless sound device, frame by frame:
// the effects of the scripts' group and of each figure's own group whose
// voices were playing after the update, whether the stage's music was
// playing, and whether the frame's share of the mix was heard.
struct Heard {
    std::vector<std::set<uint32_t>> system;
    std::array<std::vector<std::set<uint32_t>>, 2> figures;
    std::vector<bool> music;
    std::vector<bool> loud;
};

// The sounds of the battle's "systemCommon" group and of the figures' own.
constexpr uint32_t kHit = 0;
constexpr uint32_t kFight = 1;
constexpr uint32_t kKnockOut = 2;
constexpr uint32_t kTimeUp = 3;
constexpr uint32_t kSwing = 0;
constexpr uint32_t kShot = 1;
// The figures' group among those of their models: the battle's two, then
// the player's own.
constexpr uint32_t kFigureGroup = 2;
// A frame's share of the 22050 Hz mix.
constexpr uint32_t kMixPerFrame = 368;

std::set<uint32_t> playingEffects(const LSeManager& sounds, LSeGroupHandle group)
{
    const LSeManagerProbe probe(sounds);
    std::set<uint32_t> playing;
    for (uint32_t number = 0; number < probe.GetGroupEffectCount(group); ++number)
        for (uint32_t slot = 0; slot < probe.GetEffectVoiceCount(group, number); ++slot)
            if (dbtl::DsndBuffer* voice = probe.GetSlotBuffer(group, number, slot); voice && voice->IsPlaying())
                playing.insert(number);
    return playing;
}

void listen(ab::Engine& battle, dsound::HeadlessSoundDriver& driver, Heard& heard)
{
    const LSeManager* sounds = l3dGetSeManager(*battle.system()->renderer());
    ASSERT_NE(sounds, nullptr);
    ASSERT_NE(driver.Output(), nullptr);
    heard.system.push_back(playingEffects(*sounds, battle.common().systemSeGroup));
    for (size_t i = 0; i < 2; ++i) {
        const L3DObjectInstance& figure = *battle.player(i)->geometries.front()->object.instance;
        ASSERT_GT(figure.seGroups.count, kFigureGroup);
        heard.figures[i].push_back(playingEffects(*sounds, figure.seGroups.items[kFigureGroup]));
    }
    const dbtl::rcptr<dbtl::DsndStream>& music = battle.system()->music()->getMusic();
    uint32_t status = 0;
    heard.music.push_back(music && music->GetBuffer() && SUCCEEDED(music->GetBuffer()->GetStatus(&status)) &&
                          (status & DSBSTATUS_PLAYING) != 0);
    const std::vector<int16_t> mix = driver.Output()->Pump(kMixPerFrame);
    heard.loud.push_back(std::any_of(mix.begin(), mix.end(), [](int16_t sample) { return sample != 0; }));
}

// The frames in which an effect started playing.
std::vector<size_t> starts(const std::vector<std::set<uint32_t>>& frames, uint32_t number)
{
    std::vector<size_t> found;
    for (size_t frame = 0; frame < frames.size(); ++frame)
        if (frames[frame].count(number) && (frame == 0 || !frames[frame - 1].count(number)))
            found.push_back(frame);
    return found;
}

TEST_F(DemoBattle, TwoBrainsPlayTheirSoundsAndTheStagesMusicOnTheHeadlessDevice)
{
    const auto driver = std::make_shared<dsound::HeadlessSoundDriver>();
    dsound::SelectSoundDriver(driver);
    Heard recordedSounds;
    BattleSession recorded;
    recorded.afterUpdate = [&](ab::Engine& battle) { listen(battle, *driver, recordedSounds); };
    const std::vector<int32_t> results = play(recorded, demotest::kBrains, 1);
    Heard replayedSounds;
    BattleSession replayed;
    replayed.afterUpdate = [&](ab::Engine& battle) { listen(battle, *driver, replayedSounds); };
    EXPECT_EQ(play(replayed, demotest::kReplay, 1), results);
    dsound::SelectSoundDriver(nullptr);
    expectAFullBattle(recorded, results);
    ASSERT_EQ(recordedSounds.music.size(), static_cast<size_t>(kRunFrames));

    // The music plays from the start; until the fight is called it is all
    // there is to hear, and it is heard.
    EXPECT_TRUE(recordedSounds.music[0]);
    EXPECT_TRUE(recordedSounds.music[100]);
    const std::vector<size_t> fight = starts(recordedSounds.system, kFight);
    ASSERT_EQ(fight.size(), 1u);
    EXPECT_EQ(fight[0], 60u);
    for (size_t frame = 0; frame < fight[0]; ++frame) {
        EXPECT_TRUE(recordedSounds.system[frame].empty()) << frame;
        EXPECT_TRUE(recordedSounds.figures[0][frame].empty() && recordedSounds.figures[1][frame].empty()) << frame;
    }
    const auto loud = [](bool heard) { return heard; };
    EXPECT_TRUE(std::any_of(recordedSounds.loud.begin() + 30, recordedSounds.loud.begin() + 60, loud));
    // Hits, a swing or a shot of each figure, and one closing call.
    EXPECT_FALSE(starts(recordedSounds.system, kHit).empty());
    EXPECT_EQ(starts(recordedSounds.system, kKnockOut).size() + starts(recordedSounds.system, kTimeUp).size(), 1u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(starts(recordedSounds.figures[i], kSwing).empty() &&
                     starts(recordedSounds.figures[i], kShot).empty());
    }

    // The replay plays the same sounds in the same frames; the sounds
    // changed nothing of the battle.
    EXPECT_EQ(replayed.hashes, recorded.hashes);
    EXPECT_EQ(replayedSounds.system, recordedSounds.system);
    EXPECT_EQ(replayedSounds.figures, recordedSounds.figures);
}

} // namespace
