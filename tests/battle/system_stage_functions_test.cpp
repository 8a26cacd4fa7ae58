// The system and stage environments through scripts compiled at build time:
// global and battle parameters, the task switch, controller events, the end
// of a battle, the stage's start data, boxes, light, fog and shadows, the
// music natives on the headless sound device, and the refusal of indexes
// outside their tables.
#include "tests/battle/battle_engine_fixture.h"

#include "tests/render/device/l3d_texture_support.h"

#include "game/script/script_vm.h"
#include "platform/sound/dsound.h"
#include "platform/sound/headless_output.h"
#include "sound/bgm_player.h"
#include "tools/ogg/ogg_vorbis_writer.h"

#include <algorithm>

namespace {

using battletest::BattleFixture;
using battletest::TestBattle;

// The lines that start with none of the prefixes, in order.
std::vector<std::string> linesWithout(const std::vector<std::string>& lines, std::vector<std::string> prefixes)
{
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        bool skipped = false;
        for (const std::string& prefix : prefixes)
            skipped = skipped || line.starts_with(prefix);
        if (!skipped)
            out.push_back(line);
    }
    return out;
}

// The lines the engine's own scripts print.
const std::vector<std::string> ENGINE_LINES = {"system ", "stage ", "player ", "guide "};

class SystemStage : public BattleFixture {
protected:
    // Puts a compiled script of tests/battle/scripts/sysstage in place of the
    // main script of an actor directory ("system" or "stage").
    void useScript(const std::string& script, const std::string& actor)
    {
        std::filesystem::copy_file(FACEOFF_TEST_SCRIPT_DIR "/sysstage/" + script + "/main.cnut",
                                   std::filesystem::path(temp.path()) / actor / "main.cnut",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The last level-0 report, or a note that there was none.
    static std::u16string lastError()
    {
        for (auto report = reports().rbegin(); report != reports().rend(); ++report)
            if (report->level == KOV_REPORT_ERROR)
                return report->text;
        return u"(no error)";
    }
};

TEST_F(SystemStage, EveryNativeIsBound)
{
    TestBattle& battle = make(twoPlayers());
    runFrames(1);
    const ScriptObject systemRoot = battle.systemScript()->getRootTable();
    for (const char16_t* name :
         {u"globalGetIntegerParameterCount", u"globalSetIntegerParameterCount", u"globalGetIntegerParameterValue",
          u"globalSetIntegerParameterValue", u"globalSetIntegerParameterFlag", u"globalUnsetIntegerParameterFlag",
          u"globalSetStringParameterCount", u"globalGetStringParameterValue", u"globalSetStringParameterValue",
          u"globalIsNetSync", u"globalGetNetSyncId", u"globalGetGameVersion", u"globalPrepareNextSimpleEngine",
          u"globalPrepareNextAbEngine", u"systemRequestExit", u"systemIsTaskEnable", u"systemSetTaskEnable",
          u"systemSetDrawTypeNormal", u"systemResetFrameController", u"systemClearRuntimeResources",
          u"systemSetParameterCount", u"systemSetParameterDefine", u"playerSetParameterCount",
          u"playerSetParameterDefine", u"playerGetParameterValue", u"inputCustomize", u"ctrlGetEvent",
          u"spriteCreateImage", u"spriteCreateDynamicImage", u"spriteCreateFont", u"spriteCreateRenderer", u"bgmStop",
          u"bgmFadeout", u"spriteDestroyImage", u"commonReload", u"systemPlaySe"})
        EXPECT_EQ(systemRoot.get(name).type(), OT_NATIVECLOSURE) << kovUtf16ToUtf8(name);
    const ScriptObject stageRoot = battle.stage().script->getRootTable();
    for (const char16_t* name :
         {u"stageSetPlayerStartPos", u"stageSetPlayerStartRot", u"stageSetCollMove", u"stageSetCollBullet",
          u"stageSetLightPos", u"stageSetLightColor", u"stageSetLightAmbient", u"stageSetFogLinear",
          u"stageSetFogDisable", u"stageSetFogColor", u"stageSetShadow", u"bgmPlay", u"bgmStop", u"playerGetName",
          u"commonReload", u"systemSetParameterValue"})
        EXPECT_EQ(stageRoot.get(name).type(), OT_NATIVECLOSURE) << kovUtf16ToUtf8(name);
    // The stage has no sprites.
    EXPECT_TRUE(stageRoot.get(u"spriteDestroyImage").isNull());
}

TEST_F(SystemStage, GlobalAndBattleParametersFollowTheirRules)
{
    useScript("globals", "system");
    putFile("system/pic.png", pngOf(2, 3, true, pattern));
    config.version = 7;
    system->resizeIntegerParameters(3);
    system->integerParameters() = {3, 4, 5};
    TestBattle& battle = make(twoPlayers());
    runFrames(1);
    const std::string digits = [] {
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += static_cast<char>('0' + i % 10);
        return text;
    }();
    const std::vector<std::string> expected = {
        "integers 3 4 5",
        "integers 3 4 5 0 0", // 5
        "integers 3 4 5 0 0", // -3 keeps the table
        "integers 3 4 5 0 0", // 2 does not shrink it
        "integers 7 4 5 0 -7", // 1 | 6
        "integers 5 4 5 0 -7", // 7 & ~2
        "strings [] [" + digits + "] []",
        "long 200 true",
        "strings [] [short] []",
        "net false -1 version 7",
        "equal bounds 99",
        "clamped 100",
        "above 100",
        "below 0",
        "picture 2x3",
        "canvas 4x8",
        "renderer 16x8",
        "players 50 50", // initial 70 clamped into [0, 50] by the define
    };
    EXPECT_EQ(linesWithout(printed(), ENGINE_LINES), expected);
    EXPECT_EQ(system->integerParameters().size(), 5u);
    EXPECT_EQ(system->stringParameters().size(), 3u);
    EXPECT_EQ(battle.systemParameters().count(), 2u);
    ASSERT_EQ(battle.playerParameterDefines().size(), 3u);
    const ab::ParameterDefine& define = battle.playerParameterDefines()[2];
    EXPECT_EQ(define.initial, 70);
    EXPECT_EQ(define.max, 50);
    EXPECT_EQ(define.flags, 3);
    EXPECT_TRUE(battle.isDrawTypeNormal());
}

TEST_F(SystemStage, TheTaskSwitchIsSeenTheNextFrameAndExitEndsTheBattle)
{
    useScript("frames", "system");
    TestBattle& battle = make(twoPlayers());
    plugKeyboard();
    battle.beforeFrame = [&](TestBattle&, int frame) { keyboard.values[0] = frame == 2 || frame == 5 ? 1.0f : 0.0f; };
    runFrames(20);
    // The system script runs before the controllers take the frame's
    // input: a key pressed before frame n shows as an event in frame n + 1,
    // whether the players ran or not.
    const std::vector<std::string> expected = {
        "frame 0 task true event false false false",
        "frame 1 task true event false false false",
        "same frame true",
        "frame 2 task false event false false false",
        "frame 3 task false event true false false",
        "frame 4 task true event false false false",
        "frame 5 task true event false false false",
        "frame 6 task true event true false false",
    };
    EXPECT_EQ(linesWithout(printed(), ENGINE_LINES), expected);
    EXPECT_EQ(battle.frame, 7);
    // The players ran in every frame but the two switched off.
    size_t playerFrames = 0;
    for (const std::string& line : printed())
        playerFrames += line == "player work 0" ? 1 : 0;
    EXPECT_EQ(playerFrames, 5u);
}

TEST_F(SystemStage, IndexesOutsideTheirTablesAreReported)
{
    useScript("faults", "system");
    useScript("stagefaults", "stage");
    struct Case {
        int number;
        bool secondPlayer;
        std::u16string error;
    };
    const Case cases[] = {
        {1, true, u"[] Script Error: index out of range(2)"},
        {2, true, u"[] Script Error: index out of range(-1)"},
        {3, false, u"[] Script Error: index out of range(1)"}, // no player 1
        {4, true, u"[] Script Error: index out of range(5)"},
        {5, false, u"[] Script Error: index out of range(1)"},
        {6, true, u"[] Script Error: index out of range(3)"},
        {7, true, u"[] Script Error: index out of range(-1)"},
        {8, true, u"[] Script Error: index out of range(9)"},
        {9, true, u"[] Script Error: index out of range(4)"},
        {10, true, u"[] Script Error: index out of range(2)"},
        {11, true, u"[] Script Error: index out of range(-1)"},
        {12, true, u"[] Script Error: can't get instance up"}, // an integer for a Vec3
        {13, true, u"[] Script Error: can't get instance up"}, // a table for a Vec3
        {14, false, u"[] Script Error: index out of range(1)"},
        {15, true, u"[] Script Error: index out of range(2)"},
        {16, true, u"[] Script Error: get float from stack(5)"},
    };
    for (const Case& c : cases) {
        reports().clear();
        system->resizeIntegerParameters(1);
        system->integerParameters()[0] = c.number;
        ab::EngineSetup setup = twoPlayers();
        if (!c.secondPlayer)
            setup.players[1].clear();
        make(setup);
        EXPECT_THROW(runFrames(2), LExceptGame) << c.number;
        EXPECT_EQ(lastError(), c.error) << c.number;
        const std::vector<std::string> lines = printed();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "system survived"), 0) << c.number;
    }
    // Without a fault both scripts go on.
    reports().clear();
    system->integerParameters()[0] = 0;
    make(twoPlayers());
    runFrames(2);
    const std::vector<std::string> lines = printed();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "stage survived"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "system survived"), 2);
}

// What the stage record held after a frame.
struct StageState {
    bool fog;
    float fogNear;
    float fogFar;
    ab::Color fogColor;
    bool texture;
    float u0;
    float v0;
    float u3;
    float v3;
    uint32_t color;
    float offset;
    float scaleBase;
    float scaleRate;
    float scaleCut;
};

StageState stateOf(const ab::Stage& stage)
{
    return {stage.fogEnabled,
            stage.fogNear,
            stage.fogFar,
            stage.fogColor,
            static_cast<bool>(stage.shadowTexture),
            stage.shadowVertices[0].u,
            stage.shadowVertices[0].v,
            stage.shadowVertices[3].u,
            stage.shadowVertices[3].v,
            stage.shadowVertices[0].color,
            stage.shadowOffset,
            stage.shadowScaleBase,
            stage.shadowScaleRate,
            stage.shadowScaleCut};
}

void expectSameColor(const ab::Color& actual, const ab::Color& expected, int frame)
{
    EXPECT_EQ(actual.r, expected.r) << frame;
    EXPECT_EQ(actual.g, expected.g) << frame;
    EXPECT_EQ(actual.b, expected.b) << frame;
    EXPECT_EQ(actual.a, expected.a) << frame;
}

TEST_F(SystemStage, StageNativesWriteTheStageRecord)
{
    useScript("stage", "stage");
    putFile("stage/shadow.png", pngOf(2, 2, true, pattern));
    TestBattle& battle = make(twoPlayers());
    std::vector<StageState> states;
    battle.afterFrame = [&](TestBattle& b, int) { states.push_back(stateOf(b.stage())); };
    runFrames(8);

    const ab::Stage& stage = battle.stage();
    EXPECT_EQ(stage.startPosition[1], (ab::Vec3i{2560, 0, -3072}));
    EXPECT_EQ(battle.player(1)->position, (ab::Vec3i{2560, 0, -3072}));
    EXPECT_EQ(stage.startAngle[0], 9651); // 540 degrees, not wrapped
    EXPECT_EQ(stage.startAngle[1], -1608);
    // Corners are kept as given, even the wrong way round.
    EXPECT_EQ(stage.moveBox.min, (ab::Vec3i{5120, 5120, 5120}));
    EXPECT_EQ(stage.moveBox.max, (ab::Vec3i{-5120, -5120, -5120}));
    EXPECT_EQ(stage.bulletBox.min, (ab::Vec3i{-1024, -2048, -3072}));
    EXPECT_EQ(stage.bulletBox.max, (ab::Vec3i{1536, 1, 3072}));
    EXPECT_EQ(stage.lightDirection.x, 1.0f);
    EXPECT_EQ(stage.lightDirection.z, 3.0f);
    expectSameColor(stage.lightColor, {1.0f, 1.0f, 1.0f, 0.0f}, -1);
    expectSameColor(stage.ambientColor, {0.5f, 0.25f, 0.0f, 1.0f}, -1);
    std::string player0 = temp.path() + "/player0/";
    std::string player1 = temp.path() + "/player1/";
    for (std::string* name : {&player0, &player1})
        for (char& c : *name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(linesWithout(printed(), ENGINE_LINES), (std::vector<std::string>{"names " + player0 + " " + player1}));

    const ab::Color fogColor{1.0f, 0.0f, 0.5f, 1.0f};
    struct Fog {
        bool enabled;
        float fogNear;
        float fogFar;
    };
    // Enabled with a range; disabled keeping range and colour; enabled again
    // with a new range and the old colour.
    const Fog fogs[] = {{true, 10, 50}, {false, 10, 50}, {true, 20, 60}};
    ASSERT_EQ(states.size(), 8u);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(states[frame].fog, fogs[frame].enabled) << frame;
        EXPECT_EQ(states[frame].fogNear, fogs[frame].fogNear) << frame;
        EXPECT_EQ(states[frame].fogFar, fogs[frame].fogFar) << frame;
        expectSameColor(states[frame].fogColor, fogColor, frame);
    }

    struct Shadow {
        int frame;
        bool texture;
        float u0, v0, u3, v3;
        uint32_t color;
        float offset, scaleBase, scaleRate, scaleCut;
    };
    const Shadow shadows[] = {
        // No texture yet: the defaults.
        {2, false, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f, 0.0f, 1.0f},
        // Every key given: channels clamped and rounded, A8R8G8B8.
        {3, true, 0.25f, 0.5f, 0.75f, 1.0f, 0x408000FFu, 0.125f, 2.0f, 0.5f, 0.5f},
        // {}: texture and area kept, the rest back to the defaults.
        {4, true, 0.25f, 0.5f, 0.75f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f, 0.0f, 1.0f},
        // An area key without a name changes nothing of the area.
        {5, true, 0.25f, 0.5f, 0.75f, 1.0f, 0x00FFFFFFu, 0.0f, 1.0f, 0.0f, 1.0f},
        // A string reads 0, an integer is taken, null is missing.
        {6, true, 0.25f, 0.5f, 0.75f, 1.0f, 0xFF00FFFFu, 3.0f, 1.0f, 0.0f, 1.0f},
        // Not a table: every key missing.
        {7, true, 0.25f, 0.5f, 0.75f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f, 0.0f, 1.0f},
    };
    for (const Shadow& s : shadows) {
        const StageState& state = states[static_cast<size_t>(s.frame)];
        EXPECT_EQ(state.texture, s.texture) << s.frame;
        EXPECT_EQ(state.u0, s.u0) << s.frame;
        EXPECT_EQ(state.v0, s.v0) << s.frame;
        EXPECT_EQ(state.u3, s.u3) << s.frame;
        EXPECT_EQ(state.v3, s.v3) << s.frame;
        EXPECT_EQ(state.color, s.color) << s.frame;
        EXPECT_EQ(state.offset, s.offset) << s.frame;
        EXPECT_EQ(state.scaleBase, s.scaleBase) << s.frame;
        EXPECT_EQ(state.scaleRate, s.scaleRate) << s.frame;
        EXPECT_EQ(state.scaleCut, s.scaleCut) << s.frame;
    }
}

std::string oggOf(double seconds)
{
    tools::OggVorbisLink link;
    link.rate = 22050;
    link.samples.resize(static_cast<size_t>(seconds * 22050) * 2, 1000);
    std::string file;
    std::string error;
    EXPECT_TRUE(tools::WriteOggVorbis({link}, file, error)) << error;
    return file;
}

// The battle with a music player on the headless sound device.
class SystemStageMusic : public SystemStage {
protected:
    void SetUp() override
    {
        SystemStage::SetUp();
        if (!ready)
            return;
        kovTimerSetClock(&sharedClock.clock);
        dsound::SelectSoundDriver(driver);
        ASSERT_TRUE(system->sound().Create(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000))));
        system->setMusic(std::make_unique<BgmPlayer>(system->sound(), volumes, false));
        lfmCurrentPack = packNumber;
    }

    void TearDown() override
    {
        battle.reset();
        if (ready) {
            system->setMusic(nullptr);
            system->sound().Release();
            dsound::SelectSoundDriver(nullptr);
            lfmCurrentPack = 0;
        }
        SystemStage::TearDown();
    }

    gametest::JumpingClock sharedClock;
    std::shared_ptr<dsound::HeadlessSoundDriver> driver = std::make_shared<dsound::HeadlessSoundDriver>();
    std::array<float, BgmPlayer::kTypeCount> volumes{1.0f, 1.0f, 1.0f};
};

TEST_F(SystemStageMusic, MusicNativesDriveTheSystemsMusicPlayer)
{
    useScript("music", "system");
    useScript("musicstage", "stage");
    putFile("stage/intro.ogg", oggOf(0.25));
    putFile("stage/loop.ogg", oggOf(0.25));
    TestBattle& battle = make(twoPlayers());
    struct Music {
        bool stream;
        bool playlist;
        bool fading;
    };
    std::vector<Music> seen;
    battle.afterFrame = [&](TestBattle& b, int) {
        BgmPlayer& music = *b.system()->music();
        bool fading = false;
        if (const dbtl::rcptr<dbtl::DsndStream>& stream = music.getMusic()) {
            int32_t volume = 0;
            stream->GetBuffer()->GetVolume(&volume);
            fading = (stream->GetFlags() & (dbtl::DsndStream::kFadeRequest | dbtl::DsndStream::kFading)) != 0
                || volume == DSBVOLUME_MIN;
        }
        seen.push_back({static_cast<bool>(music.getMusic()), static_cast<bool>(music.getPlaylist()), fading});
    };
    runFrames(5);
    ASSERT_EQ(seen.size(), 5u);
    // The stage's music plays from its "init"; the system fades it out.
    EXPECT_TRUE(seen[0].stream);
    EXPECT_TRUE(seen[0].playlist);
    EXPECT_FALSE(seen[0].fading);
    EXPECT_TRUE(seen[1].stream);
    EXPECT_TRUE(seen[1].fading);
    // Stopped by the stage: stream and playlist are dropped; a fade-out and
    // a stop without music change nothing.
    for (int frame : {2, 3}) {
        EXPECT_FALSE(seen[frame].stream) << frame;
        EXPECT_FALSE(seen[frame].playlist) << frame;
    }
    // Files the stage does not have make no stream.
    EXPECT_FALSE(seen[4].stream);
    EXPECT_EQ(lastError(), u"(no error)");
}

} // namespace
