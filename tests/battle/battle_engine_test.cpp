// The battle engine on the fake back end with the real model and effect
// libraries: set-up order, players and views, the frame step with its
// quiescence and task switch, separation, attacks, and replays that
// reproduce a recorded battle frame by frame.
#include "tests/battle/battle_engine_fixture.h"
#include "tests/battle/battle_state_hash.h"

#include "battle/rules/ab_pair_list.h"
#include "tests/render/device/l3d_texture_support.h"

#include "base/kov/kovrand.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

namespace {

using battletest::BattleFixture;
using battletest::TestBattle;

// The lines that start with `prefix`, in order.
std::vector<std::string> linesStarting(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.starts_with(prefix))
            out.push_back(line);
    return out;
}

// Everything the battle's future depends on, folded into one number.
uint64_t stateHash(TestBattle& battle)
{
    return battletest::battleStateHash(battle);
}

class BattleEngine : public BattleFixture {};

TEST_F(BattleEngine, SetsUpInOrderAndStepsEveryActorEachFrame)
{
    TestBattle& battle = make(twoPlayers());
    runFrames(2);
    const std::vector<std::string> expected = {
        "system body", "system init", "stage body", "stage init", "player body 0", "player init 0",
        "player body 1", "player init 1", "guide system body", "guide system init",
        // frame 0
        "system work 0", "stage work", "player work 0", "player work 1", "guide system work",
        // frame 1
        "system work 1", "stage work", "player work 0", "player work 1", "guide system work"};
    EXPECT_EQ(printed(), expected);
    ASSERT_NE(battle.player(0), nullptr);
    ASSERT_NE(battle.player(1), nullptr);
    // The stage script changed nothing: the players start one unit before
    // and behind the centre, facing each other.
    EXPECT_EQ(battle.player(0)->position, (ab::Vec3i{0, 0, 1024}));
    EXPECT_EQ(battle.player(1)->position, (ab::Vec3i{0, 0, -1024}));
    EXPECT_EQ(battle.player(0)->rotationAngle, 3217);
    EXPECT_EQ(battle.player(1)->rotationAngle, 0);
    // Parameters come from the definitions the system script made first.
    EXPECT_EQ(battle.player(0)->combat.parameters[0].value, 10);
    EXPECT_EQ(battle.viewCount(), 0);
    EXPECT_NE(battle.systemGuide(), nullptr);
    EXPECT_EQ(battle.viewGuide(0), nullptr);
}

TEST_F(BattleEngine, PlayersStopAtTheFirstMissingDirectory)
{
    struct Case {
        bool first;
        bool second;
        int players;
    };
    for (const Case& c : {Case{false, false, 0}, Case{false, true, 0}, Case{true, false, 1}}) {
        ab::EngineSetup setup = twoPlayers();
        setup.players = {c.first ? dir("player0") : u"", c.second ? dir("player1") : u""};
        setup.drawTargets = {true, true};
        TestBattle& battle = make(setup);
        runFrames(3);
        const int players = (battle.player(0) ? 1 : 0) + (battle.player(1) ? 1 : 0);
        EXPECT_EQ(players, c.players);
        EXPECT_EQ(battle.viewCount(), c.players);
        // The system, its guide and the stage step without players.
        EXPECT_EQ(linesStarting(printed(), "system work").size(), 3u);
        EXPECT_EQ(linesStarting(printed(), "guide system work").size(), 3u);
        EXPECT_NE(battle.systemGuide(), nullptr);
        if (!battle.player(0)) {
            EXPECT_EQ(battle.viewGuide(0), nullptr);
        }
        reports().clear();
    }
}

// A directory given without its script is the user's mistake to fix: the
// report names the file, before anything fails over what it would have made.
TEST_F(BattleEngine, AMissingSystemOrPlayerScriptIsReportedByName)
{
    std::filesystem::create_directory(std::filesystem::path(temp.path()) / "empty");
    for (const bool system : {true, false}) {
        ab::EngineSetup setup = twoPlayers();
        if (system)
            setup.system = dir("empty");
        else
            setup.players[1] = dir("empty");
        const std::u16string text = fatalText([&] {
            make(setup);
            runFrames(3);
        });
        // The battle keeps its directories in lower case.
        std::u16string empty = dir("empty");
        for (char16_t& c : empty)
            c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
        EXPECT_EQ(text, u"Error: [ScriptVM::load] \"" + empty + u"/main.cnut\"を開けません。") << system;
        battle.reset();
    }
}

TEST_F(BattleEngine, ViewsFollowTheDrawTargetsInPlayerOrder)
{
    ab::EngineSetup setup = twoPlayers();
    setup.drawTargets = {true, true};
    TestBattle& both = make(setup);
    runFrames(1);
    EXPECT_EQ(both.viewCount(), 2);
    EXPECT_EQ(both.viewGuide(0)->target(), 0);
    EXPECT_EQ(both.viewGuide(1)->target(), 1);
    EXPECT_EQ(linesStarting(printed(), "guide player work").size(), 2u);

    setup.drawTargets = {false, true};
    TestBattle& second = make(setup);
    runFrames(1);
    EXPECT_EQ(second.viewCount(), 1);
    EXPECT_EQ(second.viewPlayer(0), 1);
    EXPECT_EQ(second.viewPlayer(1), ab::NO_PLAYER);
    ASSERT_NE(second.viewGuide(0), nullptr);
    EXPECT_EQ(second.viewGuide(0)->target(), 1);
    EXPECT_EQ(second.viewGuide(1), nullptr);
}

// Both players walk forward every frame (player 1's controller keeps what
// the test sets); the test asks for quiescence before chosen frames.
class Quiescence : public BattleFixture {
protected:
    // The frames in which each player moved, for requests made before the
    // given frames.
    std::array<std::vector<int>, 2> moves(std::map<int, std::pair<int, int>> requests, int frames)
    {
        TestBattle& battle = make(twoPlayers());
        plugKeyboard();
        keyboard.values[0] = 1.0f;
        std::array<std::vector<int>, 2> moved;
        std::array<ab::Vec3i, 2> before{};
        battle.beforeFrame = [&](TestBattle& b, int frame) {
            b.player(1)->controller()->setStatus(0, true);
            for (size_t i = 0; i < 2; ++i)
                before[i] = b.player(i)->position;
            if (auto r = requests.find(frame); r != requests.end())
                b.requestQuiescence(r->second.first, r->second.second);
        };
        battle.afterFrame = [&](TestBattle& b, int frame) {
            owners.push_back(b.isQuiescenceOwner(0));
            for (size_t i = 0; i < 2; ++i)
                if (!(b.player(i)->position == before[i]))
                    moved[i].push_back(frame);
        };
        runFrames(frames);
        return moved;
    }

    std::vector<bool> owners;
};

TEST_F(Quiescence, OnlyTheOwnerMovesForTheRequestedFrames)
{
    const auto moved = moves({{1, {0, 1}}}, 4);
    EXPECT_EQ(moved[0], (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(moved[1], (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(owners, (std::vector<bool>{false, false, false, false}));
}

TEST_F(Quiescence, ZeroFramesAreDroppedAndRequestsDuringItAreCleared)
{
    // 0 frames: nothing; then 2 frames from frame 2, with a request during
    // the first of them that the step clears.
    const auto moved = moves({{1, {0, 0}}, {2, {0, 2}}, {3, {0, 5}}}, 6);
    EXPECT_EQ(moved[0], (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(moved[1], (std::vector<int>{0, 1, 4, 5}));
}

TEST_F(BattleEngine, TaskSwitchOffLeavesOnlyTheSystemScriptAndTheControllers)
{
    TestBattle& battle = make(twoPlayers());
    plugKeyboard();
    keyboard.values[0] = 1.0f;
    std::vector<ab::Vec3i> positions;
    std::vector<uint64_t> flags;
    battle.beforeFrame = [&](TestBattle& b, int frame) {
        keyboard.values[1] = frame % 2 ? 1.0f : 0.0f;
        if (frame == 1)
            b.setTaskEnable(false);
    };
    battle.afterFrame = [&](TestBattle& b, int) {
        positions.push_back(b.player(0)->position);
        flags.push_back(b.player(0)->controller()->state().flagMask());
    };
    runFrames(4);
    // The switch is seen from the next frame on.
    EXPECT_NE(positions[0], positions[1]);
    EXPECT_EQ(positions[1], positions[2]);
    EXPECT_EQ(positions[2], positions[3]);
    EXPECT_NE(flags[2], flags[3]);
    EXPECT_EQ(linesStarting(printed(), "system work").size(), 4u);
    EXPECT_EQ(linesStarting(printed(), "player work 0").size(), 2u);
    EXPECT_EQ(linesStarting(printed(), "stage work").size(), 2u);
}

TEST_F(BattleEngine, PlayersWalkingIntoEachOtherStopAtContact)
{
    TestBattle& battle = make(twoPlayers());
    plugKeyboard();
    keyboard.values[0] = 1.0f;
    std::vector<int32_t> gaps;
    battle.beforeFrame = [](TestBattle& b, int) { b.player(1)->controller()->setStatus(0, true); };
    battle.afterFrame = [&](TestBattle& b, int) { gaps.push_back(b.player(0)->position.z - b.player(1)->position.z); };
    runFrames(12);
    // Bodies of radius 0.5 world units, each walking 0.25 a frame: the gap
    // closes to the sum of the radii and a push of 0.015 on each side.
    EXPECT_EQ(gaps.front(), 2048 - 512);
    EXPECT_GE(*std::min_element(gaps.begin(), gaps.end()), 1024);
    EXPECT_LE(gaps.back(), 1024 + 2 * 15 + 256);
    EXPECT_EQ(battle.player(0)->body.radius, 512);
    EXPECT_EQ(battle.player(0)->body.top, 1536);
    EXPECT_EQ(battle.player(0)->body.bottom, 0);
}

TEST_F(BattleEngine, APendingAttackHitsOnceAndRecordsWhereItCameFrom)
{
    TestBattle& battle = make(twoPlayers());
    std::vector<int> hits;
    battle.beforeFrame = [&](TestBattle& b, int frame) {
        ab::Player& attacker = *b.player(0);
        b.player(1)->controller()->setStatus(0, true);
        if (frame == 0) {
            ab::HitLists lists{ab::PairList{{{0, -5}, {ab::PAIR_LIST_END, 0}}}, ab::PairList::empty()};
            attacker.combat.pendingAttack = attacker.combat.addAttack(std::move(lists));
        }
    };
    battle.afterFrame = [&](TestBattle& b, int frame) {
        if (b.player(1)->combat.damaged)
            hits.push_back(frame);
    };
    runFrames(12);
    ASSERT_EQ(hits.size(), 1u);
    const ab::Player& victim = *battle.player(1);
    EXPECT_EQ(victim.combat.parameters[0].value, 5);
    EXPECT_EQ(battle.player(0)->combat.pendingAttack, 0);
    // The attacker stands on the victim's +z side.
    EXPECT_EQ(victim.combat.damageDirection, 0);
}

TEST_F(BattleEngine, AnimationEntriesSkipTheEditorsAndFallBackToTheDefault)
{
    putFile("player0/plain.dgo", tools::l3do::WriteModel(battletest::StageModel(), tools::l3do::kLatestVersion));
    TestBattle& battle = make(twoPlayers());
    runFrames(1);
    ab::Player& player = *battle.player(0);
    ASSERT_EQ(player.geometries.size(), 1u);
    ab::Geometry& fighter = *player.geometries.front();
    // "Stand" and "default"; the editor's animation is no entry.
    ASSERT_EQ(fighter.entries.size(), 2u);
    EXPECT_EQ(player.currentEntry, fighter.entries[0].get());
    EXPECT_EQ(fighter.defaultEntry, fighter.entries[1].get());

    // Without a "default" animation an empty entry is added as the default;
    // an unknown name finds it, and blending keeps the current entry.
    ab::Geometry& plain = player.loadGeometry(u"plain");
    ASSERT_EQ(plain.entries.size(), 3u);
    EXPECT_FALSE(plain.defaultEntry->anim);
    EXPECT_EQ(player.findAnimation(plain, u"missing"), plain.defaultEntry);
    EXPECT_EQ(player.findAnimation(plain, u"WALK"), plain.entries[0].get());
    EXPECT_EQ(ab::Object::lastFrame(*plain.defaultEntry), 0);
    EXPECT_EQ(ab::Object::lastFrame(*plain.entries[0]), 20);
    ab::AnimationEntry* current = player.currentEntry;
    player.addAnimation(*fighter.defaultEntry);
    EXPECT_EQ(player.currentEntry, current);
    player.setAnimation(*plain.entries[1]);
    EXPECT_EQ(player.currentGeometry, &plain);
}

TEST_F(BattleEngine, ShadowsQueueOnlyWithATextureAndDrawAsOneBatch)
{
    TestBattle& battle = make(twoPlayers());
    runFrames(1);
    L3DRenderer& renderer = *system->renderer();
    LMat identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    renderer.SetViewProj(identity, identity);
    auto drawShadows = [&] {
        fake->log.clear();
        for (size_t i = 0; i < ab::Engine::PLAYER_COUNT; ++i)
            battle.stage().queueShadow(renderer, battle.player(i)->position);
        renderer.DrawZSD();
        return fake->log.count("DrawIndexedPrimitiveUP");
    };
    EXPECT_EQ(drawShadows(), 0u);
    // An empty name keeps the stage without shadows.
    battle.stage().setShadowTexture(u"", 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(drawShadows(), 0u);

    putFile("stage/shadow.png", pngOf(2, 2, true, pattern));
    battle.stage().setShadowTexture(u"shadow", 0.0f, 0.0f, 0.5f, 0.5f);
    ASSERT_TRUE(battle.stage().shadowTexture);
    EXPECT_EQ(battle.stage().shadowVertices[3].u, 0.5f);
    // Consecutive shadows share their callback and texture: one draw.
    EXPECT_EQ(drawShadows(), 1u);
}

// The keyboard presses of a recorded battle: walking, turning, walking
// sideways and rolling in changing patterns.
void pressKeys(battletest::TestKeyboard& keyboard, int frame)
{
    keyboard.values[0] = (frame / 7) % 2 ? 1.0f : 0.0f;
    keyboard.values[1] = frame % 11 == 3 ? 1.0f : 0.0f;
    keyboard.values[2] = (frame / 5) % 3 == 1 ? 1.0f : 0.0f;
    keyboard.values[3] = frame % 4 != 0 ? 1.0f : 0.0f;
}

class Replays : public BattleFixture {
protected:
    // The per-frame hashes of a battle; a failing frame ends it like the
    // program would end. `failAt` > 0 makes the system script fail then.
    std::vector<uint64_t> play(const ab::EngineSetup& setup, int frames, int failAt)
    {
        TestBattle& battle = make(setup);
        std::vector<uint64_t> hashes;
        battle.beforeFrame = [&](TestBattle& b, int frame) {
            pressKeys(keyboard, frame);
            if (frame == 0)
                b.systemParameters()[0].value = failAt;
        };
        battle.afterFrame = [&](TestBattle& b, int) { hashes.push_back(stateHash(b)); };
        if (failAt > 0)
            EXPECT_THROW(runFrames(frames), LExceptGame);
        else
            runFrames(frames);
        this->battle.reset();
        return hashes;
    }

    ab::EngineSetup recording()
    {
        ab::EngineSetup setup = twoPlayers();
        setup.inputHistorySave = path("battle.rep");
        return setup;
    }

    ab::EngineSetup replaying()
    {
        ab::EngineSetup setup = twoPlayers();
        setup.controllers[0].deviceSlot = -1;
        setup.inputHistoryReplay = path("battle.rep");
        return setup;
    }
};

TEST_F(Replays, AReplayReproducesEveryFrame)
{
    plugKeyboard();
    const std::vector<uint64_t> recorded = play(recording(), 120, 0);
    ASSERT_EQ(recorded.size(), 120u);
    std::fill(keyboard.values.begin(), keyboard.values.end(), 0.0f);
    const std::vector<uint64_t> replayed = play(replaying(), 120, 0);
    EXPECT_EQ(replayed, recorded);
    // The keys did change the battle.
    EXPECT_NE(recorded[30], recorded[31]);
}

// Only a battle that ran to its end leaves its replay: one ended by an error
// leaves the earlier replay of the name as it was.
TEST_F(Replays, ABattleEndedByAnErrorLeavesTheEarlierReplay)
{
    plugKeyboard();
    const std::vector<uint64_t> recorded = play(recording(), 40, 0);
    const kovtest::Bytes earlier = kovtest::readFile(temp.path() + "/battle.rep");
    EXPECT_EQ(play(recording(), 200, 60).size(), 60u);
    EXPECT_EQ(kovtest::readFile(temp.path() + "/battle.rep"), earlier);
    EXPECT_FALSE(std::filesystem::exists(temp.path() + "/battle.rep.tmp"));
    EXPECT_EQ(play(replaying(), 40, 0), recorded);
}

TEST_F(Replays, BothNamesRecordAndReadNoReplay)
{
    plugKeyboard();
    ab::EngineSetup setup = recording();
    setup.inputHistoryReplay = path("missing.rep");
    EXPECT_EQ(play(setup, 5, 0).size(), 5u);
    EXPECT_TRUE(std::filesystem::exists(temp.path() + "/battle.rep"));
}

// The replay is written under the name as given, and read back by it; a
// name that cannot be the file's (too long, or cut by a NUL) is reported and
// nothing is written.
TEST_F(Replays, ReplayNamesKeepTheirCaseAndABadNameWritesNothing)
{
    plugKeyboard();
    ab::EngineSetup setup = twoPlayers();
    setup.inputHistorySave = path("Match.REP");
    const std::vector<uint64_t> recorded = play(setup, 20, 0);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
        if (entry.path().extension() != "" && entry.is_regular_file())
            files.push_back(entry.path().filename().string());
    EXPECT_NE(std::find(files.begin(), files.end(), "Match.REP"), files.end());
    EXPECT_EQ(std::find(files.begin(), files.end(), "match.rep"), files.end());
    ab::EngineSetup again = replaying();
    again.inputHistoryReplay = path("Match.REP");
    EXPECT_EQ(play(again, 20, 0), recorded);

    const std::u16string longName = path("") + std::u16string(130, u'n') + u".rep";
    const std::u16string cutName = path("cut") + std::u16string(1, u'\0') + u".rep";
    for (const std::u16string& bad : {longName, cutName}) {
        ab::EngineSetup named = twoPlayers();
        named.inputHistorySave = bad;
        EXPECT_THROW(make(named), LExceptGame);
        battle.reset();
        EXPECT_NE(reports().back().text.find(u"リプレイファイル名"), std::u16string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(temp.path() + "/cut"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() + "/cut.tmp"));
}

TEST_F(Replays, ABrainDrivenBattleReplaysEveryFrameWithoutItsBrains)
{
    std::filesystem::copy(FACEOFF_TEST_SCRIPT_DIR "/brain/fighter", std::filesystem::path(temp.path()) / "brain");
    ab::EngineSetup brains = recording();
    ab::EngineSetup replay = replaying();
    for (size_t i = 0; i < ab::Engine::PLAYER_COUNT; ++i) {
        brains.controllers[i] = {-1, dir("brain"), 1};
        replay.controllers[i] = brains.controllers[i];
    }
    const std::vector<uint64_t> recorded = play(brains, 120, 0);
    ASSERT_EQ(recorded.size(), 120u);
    EXPECT_EQ(linesStarting(printed(), "brain work").size(), 240u);
    reports().clear();
    const std::vector<uint64_t> replayed = play(replay, 120, 0);
    EXPECT_EQ(replayed, recorded);
    // The replay drives the players: the brains did not run.
    EXPECT_TRUE(linesStarting(printed(), "brain work").empty());
}

// What a battle leaves in the System's parameters. The referee writes its
// results on the battle's last frame; when that frame (or the end after
// it) fails, the run ends with an error and the parameters must not look
// like those of a battle that ended.
class BattleResults : public Replays {
protected:
    struct Left {
        bool ended = false;
        std::vector<int32_t> integers;
        std::vector<std::u16string> strings;
    };

    // Runs `setup` for `frames` frames from the parameters {3, 0, 7} and
    // {"a"}; on the last frame, before the battle steps, the results go in
    // (the integers grown to 26, 20 to 24 set, string 0 "won") and
    // `onLastFrame` runs. A script error comes on frame `failAt` when it is
    // above 0. What the run left, read as the program would save it: once
    // run() has returned or thrown, before the battle is gone.
    Left leftBy(const ab::EngineSetup& setup, int frames, int failAt, const std::function<void()>& onLastFrame)
    {
        system->integerParameters() = {3, 0, 7};
        system->stringParameters() = {u"a"};
        make(setup).beforeFrame = [&](TestBattle& b, int frame) {
            pressKeys(keyboard, frame);
            if (frame == 0)
                b.systemParameters()[0].value = failAt;
            if (frame == frames - 1) {
                system->resizeIntegerParameters(26);
                std::vector<int32_t>& integers = system->integerParameters();
                std::copy(kResults.begin(), kResults.end(), integers.begin() + 20);
                system->stringParameters()[0] = u"won";
                if (onLastFrame)
                    onLastFrame();
            }
        };
        Left left;
        try {
            runFrames(frames);
            left.ended = true;
        } catch (const LExceptGame&) {
        }
        left.integers = system->integerParameters();
        left.strings = system->stringParameters();
        battle.reset();
        return left;
    }

    static constexpr std::array<int32_t, 5> kResults{301, 1, 855, 930, 1711364};
};

TEST_F(BattleResults, OnlyABattleThatRunsToItsEndLeavesItsResults)
{
    plugKeyboard();
    constexpr int kFrames = 40;
    ASSERT_EQ(play(recording(), kFrames, 0).size(), static_cast<size_t>(kFrames));
    ab::EngineSetup capturing = twoPlayers();
    // The first capture is the last frame's, and the test's pack takes no
    // file.
    capturing.drawSave = path("shot");
    capturing.drawSaveSpan = kFrames - 1;
    ab::EngineSetup recordingElsewhere = twoPlayers();
    recordingElsewhere.inputHistorySave = path("other.rep");
    const auto blockTheReplaysName = [&] { std::filesystem::create_directory(temp.path() + "/other.rep"); };
    struct Case {
        const char* what;
        ab::EngineSetup setup;
        int frames;
        int failAt;
        std::function<void()> onLastFrame;
        std::u16string error;
    };
    const Case failing[] = {
        {"a replay that runs out on the last frame", replaying(), kFrames + 1, 0, nullptr, u"リプレイ異常"},
        {"a script error on the last frame", twoPlayers(), kFrames, kFrames - 1, nullptr, u"Script Error"},
        {"a capture that fails on the last frame", capturing, kFrames, 0, nullptr,
            u"レンダリング結果をファイルに保存できませんでした"},
        {"a replay that cannot take its name at the end", recordingElsewhere, kFrames, 0, blockTheReplaysName,
            u"ReplayWriter::finish"},
    };
    for (const Case& c : failing) {
        SCOPED_TRACE(c.what);
        reports().clear();
        const Left left = leftBy(c.setup, c.frames, c.failAt, c.onLastFrame);
        EXPECT_FALSE(left.ended);
        ASSERT_FALSE(reports().empty());
        EXPECT_NE(reports().back().text.find(c.error), std::u16string::npos) << kovUtf16ToUtf8(reports().back().text);
        EXPECT_EQ(left.integers, (std::vector<int32_t>{3, 0, 7}));
        EXPECT_EQ(left.strings, (std::vector<std::u16string>{u"a"}));
    }

    for (const ab::EngineSetup& setup : {recording(), replaying()}) {
        const Left left = leftBy(setup, kFrames, 0, nullptr);
        EXPECT_TRUE(left.ended);
        ASSERT_EQ(left.integers.size(), 26u);
        EXPECT_EQ(std::vector<int32_t>(left.integers.begin(), left.integers.begin() + 3),
            (std::vector<int32_t>{3, 0, 7}));
        EXPECT_TRUE(std::equal(kResults.begin(), kResults.end(), left.integers.begin() + 20));
        EXPECT_EQ(left.strings, (std::vector<std::u16string>{u"won"}));
    }
}

} // namespace
