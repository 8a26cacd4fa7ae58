// Cameras and guides in a running battle: which camera each player gets and
// what its script can do to it, the view cameras and their cache, the guide
// natives against the battle's state, their index checks, and replays that
// stay equal whichever views a machine shows.
#include "tests/battle/camera_checks.h"
#include "tests/battle/battle_engine_fixture.h"
#include "tests/battle/battle_state_hash.h"

#include "battle/camera/ab_camera_none.h"
#include "battle/camera/ab_camera_player.h"
#include "tests/render/device/l3d_texture_support.h"

#include "base/kov/kovrand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

using battletest::BattleFixture;
using battletest::TestBattle;

// What the test scripts do, chosen by system parameter 0 (see
// scripts/cameras/system).
enum Case : int32_t {
    kIdle = 0,
    kMoveCamera = 1,
    kBadCameraInput = 2,
    kCameraReadsPlayers = 3,
    kCameraTableForVec3 = 4,
    kGuideReadsBattle = 5,
    kGuideMakesSprites = 6,
    kScreenPosOfCamera5 = 7,
    kScreenPosOfCamera1 = 8,
    kDrawTarget2 = 9,
    kNameOfPlayer1 = 10,
};

// A float as scripts print it.
std::string printedFloat(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string printedUnits(const ab::Vec3i& v)
{
    return printedFloat(ab::fixedToFloat(v.x)) + " " + printedFloat(ab::fixedToFloat(v.y)) + " " +
           printedFloat(ab::fixedToFloat(v.z));
}

class CameraGuideBattle : public BattleFixture {
protected:
    void SetUp() override
    {
        BattleFixture::SetUp();
        if (!ready)
            return;
        std::filesystem::copy(FACEOFF_TEST_SCRIPT_DIR "/cameras/system", std::filesystem::path(temp.path()) / "system",
                              std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    }

    ab::EngineSetup drawing(bool first, bool second)
    {
        ab::EngineSetup setup = twoPlayers();
        setup.drawTargets = {first, second};
        return setup;
    }

    // A battle whose scripts run cases[frame], the last case on to the end.
    TestBattle& make(const ab::EngineSetup& setup, std::vector<int32_t> cases)
    {
        TestBattle& battle = BattleFixture::make(setup);
        battle.beforeFrame = [cases](TestBattle& b, int frame) {
            b.systemParameters()[0].value = cases[std::min<size_t>(static_cast<size_t>(frame), cases.size() - 1)];
        };
        return battle;
    }

    // What the guide with that target printed for `what`, frame by frame.
    static std::vector<std::string> guideSaid(int target, const std::string& what)
    {
        const std::string prefix = "guide " + std::to_string(target) + " " + what + " ";
        std::vector<std::string> values;
        for (const std::string& line : printed())
            if (line.starts_with(prefix))
                values.push_back(line.substr(prefix.size()));
        return values;
    }

    static LVec3 parseVec3(const std::string& text)
    {
        LVec3 v{};
        std::istringstream(text) >> v.x >> v.y >> v.z;
        return v;
    }
};

TEST_F(CameraGuideBattle, DrawnPlayersGetScriptedCamerasTheOthersFixedOnes)
{
    TestBattle& battle = make(drawing(false, true), {kIdle});
    runFrames(2);

    auto* fixed = dynamic_cast<ab::CameraNone*>(battle.camera(0));
    auto* scripted = dynamic_cast<ab::CameraPlayer*>(battle.camera(1));
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(scripted, nullptr);
    EXPECT_EQ(fixed->nearPlane(), 1.0f);
    EXPECT_EQ(scripted->nearPlane(), 0.1f);
    EXPECT_EQ(fixed->playerIndex(), 0);
    EXPECT_EQ(scripted->playerIndex(), 1);
    // The script never set a view: it still looks from (1, 2, 5) at the origin.
    ab::Camera reference;
    reference.resetForScript();
    EXPECT_TRUE(battletest::sameMatrix(scripted->view(), reference.view()));
    EXPECT_TRUE(battletest::sameMatrix(scripted->projection(), reference.projection()));
    EXPECT_TRUE(battletest::sameMatrix(fixed->view(), ab::Camera().view()));

    // The only view shows player 1, through its camera; the missing second
    // view gets a camera with the default matrices.
    EXPECT_EQ(&battle.viewCamera(0), scripted);
    ab::Camera& none = battle.viewCamera(1);
    EXPECT_NE(&none, fixed);
    EXPECT_EQ(none.nearPlane(), 1.0f);
    EXPECT_EQ(&battle.viewCamera(7), &none);

    // The camera knows its player although it belongs to the first view.
    const std::vector<std::string> started = {"camera body 1", "camera init 1"};
    std::vector<std::string> cameraLines;
    for (const std::string& line : printed())
        if (line.starts_with("camera"))
            cameraLines.push_back(line);
    EXPECT_EQ(cameraLines, started);
}

TEST_F(CameraGuideBattle, ABattleWithoutPlayersHasNoCamerasButViewsStillGetOne)
{
    ab::EngineSetup setup = drawing(true, true);
    setup.players = {u"", u""};
    TestBattle& battle = make(setup, {kIdle});
    runFrames(1);
    EXPECT_EQ(battle.camera(0), nullptr);
    EXPECT_EQ(battle.camera(1), nullptr);
    EXPECT_EQ(battle.viewCamera(0).nearPlane(), 1.0f);
}

TEST_F(CameraGuideBattle, ScriptsSetTheCameraAndInputThatMakesNoMatrixKeepsIt)
{
    TestBattle& battle = make(drawing(true, true), {kMoveCamera, kBadCameraInput});
    LMat view{};
    LMat projection{};
    battle.afterFrame = [&](TestBattle& b, int frame) {
        if (frame == 0) {
            view = b.camera(0)->view();
            projection = b.camera(0)->projection();
        }
    };
    runFrames(3);
    ab::Camera& camera = *battle.camera(0);
    EXPECT_NEAR(camera.fieldOfView(), 60.0f * 0.017453292f, 1e-7f);
    EXPECT_EQ(camera.aspect(), 2.0f);
    EXPECT_EQ(camera.nearPlane(), 0.5f);
    EXPECT_EQ(camera.farPlane(), 50.0f);
    const LVec3 origin = battletest::transformPoint({0, 0, 0}, camera.view());
    EXPECT_NEAR(origin.x, 0.0f, 1e-6f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-6f);
    EXPECT_NEAR(origin.z, -std::sqrt(125.0f), 1e-5f);
    // Two frames of fields of view 0, 180 and below, aspects 0 and below,
    // near = far, eye = target, up along the view and a zero up.
    EXPECT_TRUE(battletest::sameMatrix(camera.view(), view));
    EXPECT_TRUE(battletest::sameMatrix(camera.projection(), projection));
    // The other camera's script did the same to it alone.
    EXPECT_EQ(battle.camera(1)->nearPlane(), 0.5f);
}

TEST_F(CameraGuideBattle, CamerasAndGuidesStepDuringQuiescence)
{
    TestBattle& battle = make(drawing(true, false), {kMoveCamera});
    auto scriptCase = battle.beforeFrame;
    battle.beforeFrame = [&](TestBattle& b, int frame) {
        scriptCase(b, frame);
        b.requestQuiescence(1, 5);
    };
    bool quiet = false;
    battle.afterFrame = [&](TestBattle& b, int) { quiet = b.isQuiescenceOwner(1); };
    runFrames(1);
    EXPECT_TRUE(quiet);
    EXPECT_EQ(battle.camera(0)->nearPlane(), 0.5f);
}

TEST_F(CameraGuideBattle, ViewCamerasRebuildTheirProjectionOncePerViewChange)
{
    struct Step {
        ab::ViewKind kind;
        uint32_t rebuilds;
    };
    const Step steps[] = {{ab::ViewKind::Full, 1}, {ab::ViewKind::Full, 1}, {ab::ViewKind::Half, 2},
                          {ab::ViewKind::Half, 2}, {ab::ViewKind::Full, 3}, {ab::ViewKind::Half, 4}};
    // Frame 0 leaves the camera alone, frame 1's script sets its perspective.
    TestBattle& battle = make(drawing(true, true), {kIdle, kMoveCamera});
    std::vector<uint32_t> afterScript;
    battle.afterFrame = [&](TestBattle& b, int frame) {
        ab::Camera& camera = b.viewCamera(1);
        ASSERT_EQ(&camera, b.camera(1));
        const uint32_t start = camera.cacheRebuilds();
        if (frame == 0) {
            const LMat full = camera.projection();
            for (const Step& step : steps) {
                const ab::CameraMatrices m = camera.getMatrices(step.kind);
                EXPECT_EQ(camera.cacheRebuilds() - start, step.rebuilds);
                // Half the width, half the aspect: twice the horizontal scale.
                const float scale = step.kind == ab::ViewKind::Half ? 2.0f : 1.0f;
                EXPECT_FLOAT_EQ(m.projection.m[0][0], full.m[0][0] * scale);
                EXPECT_EQ(m.projection.m[1][1], full.m[1][1]);
            }
        } else {
            // The script emptied the cache: the same kind rebuilds once more.
            camera.getMatrices(ab::ViewKind::Half);
            camera.getMatrices(ab::ViewKind::Half);
            afterScript.push_back(camera.cacheRebuilds() - start);
        }
    };
    runFrames(2);
    EXPECT_EQ(afterScript, std::vector<uint32_t>{1});
}

TEST_F(CameraGuideBattle, CameraScriptsReadThePlayersAndWriteClamped)
{
    TestBattle& battle = make(drawing(true, false), {kCameraReadsPlayers});
    runFrames(1);
    std::vector<std::string> expected;
    for (int p = 0; p < 2; ++p) {
        const ab::Player& player = *battle.player(static_cast<size_t>(p));
        // The read comes before the write of this frame.
        const int32_t value = 10;
        expected.push_back("camera 0 player " + std::to_string(p) + " coll " +
                           printedFloat(ab::fixedToFloat(player.body.radius)) + " " +
                           printedFloat(ab::fixedToFloat(player.body.top)) + " " +
                           printedFloat(ab::fixedToFloat(player.body.bottom)) + " pos " +
                           printedUnits(player.position) + " rot " +
                           printedFloat(ab::angleToDegrees(player.rotationAngle)) + " param " + std::to_string(value));
    }
    std::vector<std::string> cameraLines;
    for (const std::string& line : printed())
        if (line.starts_with("camera 0 player"))
            cameraLines.push_back(line);
    EXPECT_EQ(cameraLines, expected);
    EXPECT_EQ(expected[0].find("coll 0 "), std::string::npos) << "the fighter has a body cylinder";
    // 500 into 0..100.
    EXPECT_EQ(battle.player(1)->combat.parameters[0].value, 100);
    EXPECT_EQ(battle.player(0)->combat.parameters[0].value, 10);
}


TEST_F(CameraGuideBattle, GuidesReadTheBattle)
{
    plugKeyboard();
    TestBattle& battle = make(drawing(false, true), {kGuideReadsBattle});
    auto scriptCase = battle.beforeFrame;
    battle.beforeFrame = [&](TestBattle& b, int frame) {
        scriptCase(b, frame);
        // Player 0's own range widened; the defined one stays 0..100.
        ab::ParameterRecord& record = b.player(0)->combat.parameters[0];
        record.setRange(0, 200);
        record.value = 50;
    };
    runFrames(1);

    const std::string name0 = kovUtf16ToUtf8(battle.player(0)->directory);
    const std::string name1 = kovUtf16ToUtf8(battle.player(1)->directory);
    EXPECT_TRUE(name0.ends_with("/player0/"));
    // The system guide and the guide of the only view, which shows player 1.
    for (int target : {2, 1}) {
        SCOPED_TRACE(target);
        using Lines = std::vector<std::string>;
        EXPECT_EQ(guideSaid(target, "type"), Lines{"1"});
        EXPECT_EQ(guideSaid(target, "targets"), Lines{"1 2"});
        EXPECT_EQ(guideSaid(target, "fps"), Lines{"0"});
        EXPECT_EQ(guideSaid(target, "net"), Lines{"false -1"});
        EXPECT_EQ(guideSaid(target, "name0"), Lines{name0});
        EXPECT_EQ(guideSaid(target, "name1"), Lines{name1});
        EXPECT_EQ(guideSaid(target, "value0"), Lines{"50"});
        // 50 of 0..200; parameter 1 has min = max.
        EXPECT_EQ(guideSaid(target, "rate0"), Lines{"0.25 0"});
        EXPECT_EQ(guideSaid(target, "rate1"), Lines{"0.1 0"});
        EXPECT_EQ(guideSaid(target, "range"), Lines{"0 100"});
        EXPECT_EQ(guideSaid(target, "damage0"), Lines{printedUnits(battle.player(0)->damageTarget)});
        EXPECT_EQ(guideSaid(target, "damage1"), Lines{printedUnits(battle.player(1)->damageTarget)});
        EXPECT_EQ(guideSaid(target, "device0"), Lines{"true false"});
        EXPECT_EQ(guideSaid(target, "device1"), Lines{"false false"});

        // Camera 0 is fixed at the origin: the origin lies on its plane.
        EXPECT_EQ(guideSaid(target, "screen0"), Lines{"0 0 -1"});
        // Camera 1 looks at the origin: the centre of its view, in depth.
        const Lines screen1 = guideSaid(target, "screen1");
        ASSERT_EQ(screen1.size(), 1u);
        const LVec3 centre = parseVec3(screen1[0]);
        EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
        EXPECT_NEAR(centre.y, 0.0f, 1e-6f);
        EXPECT_GT(centre.z, 0.0f);
        EXPECT_LT(centre.z, 1.0f);
    }
}

TEST_F(CameraGuideBattle, TheDrawTypeCountsDrawTargetsWhateverTheDrawing)
{
    TestBattle& battle = make(drawing(true, true), {kGuideReadsBattle});
    auto scriptCase = battle.beforeFrame;
    battle.beforeFrame = [&](TestBattle& b, int frame) {
        scriptCase(b, frame);
        b.setDrawTypeNormal(true);
    };
    runFrames(1);
    for (int target : {0, 1, 2}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(guideSaid(target, "type"), std::vector<std::string>{"2"});
        EXPECT_EQ(guideSaid(target, "targets"), std::vector<std::string>{"0 1"});
    }
}

TEST_F(CameraGuideBattle, TheFrameRateCountsEveryFrameOfTheLastWholeSecond)
{
    make(drawing(false, false), {kGuideReadsBattle});
    runFrames(130);
    const std::vector<std::string> fps = guideSaid(2, "fps");
    ASSERT_EQ(fps.size(), 130u);
    EXPECT_EQ(fps[0], "0");
    EXPECT_EQ(fps[58], "0");
    EXPECT_EQ(fps[129], "60");
}

TEST_F(CameraGuideBattle, GuidesMakeSpritesOnTheirOwnLayerAndMusicWithoutAPlayerDoesNothing)
{
    putFile("system/mark.png", pngOf(4, 4, true, pattern));
    putFile("stage/mark.png", pngOf(8, 8, true, pattern));
    putFile("player1/mark.png", pngOf(16, 16, true, pattern));
    make(drawing(true, false), {kGuideMakesSprites});
    runFrames(2);
    for (int target : {0, 2}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(guideSaid(target, "images"), (std::vector<std::string>{"4 8 16", "4 8 16"}));
        EXPECT_EQ(guideSaid(target, "canvas"), (std::vector<std::string>{"32", "32"}));
        EXPECT_EQ(guideSaid(target, "others"), (std::vector<std::string>{"true true", "true true"}));
    }
}

TEST_F(CameraGuideBattle, IndexesOutsideTheBattleEndItWithAReport)
{
    struct Bad {
        int32_t scriptCase;
        bool secondPlayer;
        const char16_t* message;
    };
    const Bad cases[] = {
        {kScreenPosOfCamera5, true, u"[] Script Error: index out of range(5)"},
        {kScreenPosOfCamera1, false, u"[] Script Error: index out of range(1)"},
        {kDrawTarget2, true, u"[] Script Error: index out of range(2)"},
        {kNameOfPlayer1, false, u"[] Script Error: index out of range(1)"},
        {kCameraTableForVec3, true, u"[] Script Error: can't get instance up"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.scriptCase);
        ab::EngineSetup setup = drawing(true, true);
        if (!c.secondPlayer)
            setup.players[1].clear();
        make(setup, {c.scriptCase});
        EXPECT_EQ(fatalText([&] { runFrames(1); }), c.message);
        battle.reset();
    }
}

// The scripted cameras and the guides draw random numbers every step, from
// generators of their own: a replay shown with no, one or two views steps
// exactly like the recorded battle.
TEST_F(CameraGuideBattle, AReplayStepsAlikeWhateverViewsItShows)
{
    constexpr int kFrames = 90;
    auto play = [&](ab::EngineSetup setup) {
        // The last frame asks the guides what drives the players.
        TestBattle& battle = make(setup, std::vector<int32_t>(kFrames - 1, kIdle));
        auto idle = battle.beforeFrame;
        std::vector<uint64_t> hashes;
        battle.beforeFrame = [&](TestBattle& b, int frame) {
            keyboard.values[0] = (frame / 7) % 2 ? 1.0f : 0.0f;
            keyboard.values[3] = frame % 4 != 0 ? 1.0f : 0.0f;
            idle(b, frame);
            if (frame == kFrames - 1)
                b.systemParameters()[0].value = kGuideReadsBattle;
        };
        battle.afterFrame = [&](TestBattle& b, int) { hashes.push_back(battletest::battleStateHash(b)); };
        runFrames(kFrames);
        this->battle.reset();
        return hashes;
    };
    plugKeyboard();
    ab::EngineSetup recording = drawing(true, false);
    recording.inputHistorySave = path("views.rep");
    const std::vector<uint64_t> recorded = play(recording);
    ASSERT_EQ(recorded.size(), static_cast<size_t>(kFrames));
    EXPECT_EQ(guideSaid(0, "device0"), std::vector<std::string>{"true false"});

    struct Views {
        bool first;
        bool second;
    };
    for (const Views views : {Views{false, false}, Views{true, false}, Views{false, true}, Views{true, true}}) {
        SCOPED_TRACE(std::to_string(views.first) + std::to_string(views.second));
        reports().clear();
        ab::EngineSetup replaying = drawing(views.first, views.second);
        replaying.controllers[0].deviceSlot = -1;
        replaying.inputHistoryReplay = path("views.rep");
        EXPECT_EQ(play(replaying), recorded);
        EXPECT_EQ(guideSaid(2, "device0"), std::vector<std::string>{"false false"});
    }
}

} // namespace
