// Drawing a battle: the scene, viewport and clear calls of zero, one and two
// views on the fake back end; pixels of the views, the quiescence clear and
// the sprites on headless OpenGL; and drawing that leaves the battle as it
// would have been undrawn.
#include "tests/battle/battle_engine_fixture.h"
#include "tests/battle/battle_state_hash.h"
#include "tests/render/device/l3d_texture_support.h"

#include "base/kov/kovrand.h"

#include <algorithm>
#include <array>
#include <functional>

namespace {

using battletest::BattleFixture;
using battletest::TestBattle;

// The battle with a switch for its drawing, so that a drawn and an undrawn
// run can be compared.
class SwitchedBattle : public TestBattle {
public:
    void draw() override
    {
        if (drawing)
            TestBattle::draw();
    }

    bool drawing = true;
};

class BattleDraw : public BattleFixture {
protected:
    TestBattle& start(std::array<bool, 2> drawTargets, int frames = 1)
    {
        ab::EngineSetup setup = twoPlayers();
        setup.drawTargets = drawTargets;
        TestBattle& battle = make(setup);
        runFrames(frames);
        return battle;
    }

    // The scene, viewport and clear calls of one draw over the viewport
    // given.
    std::vector<std::string> sceneCalls(TestBattle& battle, const D3DVIEWPORT9& viewport)
    {
        device()->SetViewport(&viewport);
        fake->log.clear();
        battle.draw();
        std::vector<std::string> calls;
        for (const std::string& entry : fake->log.entries()) {
            for (const char* method : {".BeginScene(", ".EndScene(", ".GetViewport(", ".SetViewport(", ".Clear("}) {
                if (entry.find(method) != std::string::npos)
                    calls.push_back(entry);
            }
        }
        return calls;
    }
};

constexpr D3DVIEWPORT9 WHOLE{0, 0, spritetest::kScreen, spritetest::kScreen, 0.0f, 1.0f};

TEST_F(BattleDraw, ViewsSplitTheViewportOnlyForTwoHalves)
{
    struct Case {
        std::array<bool, 2> targets;
        bool normal;
        std::vector<std::string> calls;
        ab::ViewKind kind;
    };
    const std::vector<std::string> whole = {"dev.BeginScene()", "dev.EndScene()"};
    const std::vector<std::string> halves = {
        "dev.BeginScene()",
        "dev.GetViewport()",
        "dev.SetViewport(0,0,32,64,0,1)",
        "dev.SetViewport(32,0,32,64,0,1)",
        "dev.SetViewport(0,0,64,64,0,1)",
        "dev.EndScene()",
    };
    const Case cases[] = {
        {{false, false}, false, whole, ab::ViewKind::None},
        {{true, false}, false, whole, ab::ViewKind::Full},
        {{false, true}, false, whole, ab::ViewKind::Full},
        {{true, true}, false, halves, ab::ViewKind::Half},
        {{true, true}, true, whole, ab::ViewKind::Full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targets[0] << c.targets[1] << " normal " << c.normal);
        TestBattle& battle = start(c.targets);
        battle.setDrawTypeNormal(c.normal);
        EXPECT_EQ(sceneCalls(battle, WHOLE), c.calls);
        EXPECT_EQ(battle.viewCamera(0).cachedKind(), c.kind);
    }
}

TEST_F(BattleDraw, TheRightHalfStartsHalfAWidthAfterTheViewportsOwnLeftEdge)
{
    TestBattle& battle = start({true, true});
    const D3DVIEWPORT9 inset{8, 4, 41, 50, 0.0f, 1.0f};
    const std::vector<std::string> expected = {
        "dev.BeginScene()",
        "dev.GetViewport()",
        "dev.SetViewport(8,4,20,50,0,1)",
        "dev.SetViewport(28,4,20,50,0,1)",
        "dev.SetViewport(8,4,41,50,0,1)",
        "dev.EndScene()",
    };
    EXPECT_EQ(sceneCalls(battle, inset), expected);
}

TEST_F(BattleDraw, QuiescenceClearsEachViewToBlack)
{
    for (const auto& targets : {std::array<bool, 2>{true, false}, std::array<bool, 2>{true, true}}) {
        ab::EngineSetup setup = twoPlayers();
        setup.drawTargets = targets;
        TestBattle& battle = make(setup);
        battle.beforeFrame = [](TestBattle& b, int frame) {
            if (frame == 0)
                b.requestQuiescence(1, 10);
        };
        runFrames(2);
        ASSERT_TRUE(battle.isQuiescenceOwner(1));
        const std::vector<std::string> calls = sceneCalls(battle, WHOLE);
        const auto clears = std::count(calls.begin(), calls.end(), "dev.Clear(0,0x1,0xff000000,0,0)");
        EXPECT_EQ(clears, battle.viewCount());
        EXPECT_EQ(calls.size(), static_cast<size_t>(battle.viewCount() == 2 ? 8 : 3));
    }
}

TEST_F(BattleDraw, EveryViewDrawsThePlayersShadows)
{
    TestBattle& battle = start({true, true});
    const auto grey = [](uint32_t, uint32_t) { return std::array<uint8_t, 4>{0, 0, 0, 128}; };
    putFile("stage/shadow.png", pngOf(2, 2, true, grey));
    battle.stage().setShadowTexture(u"shadow", 0.0f, 0.0f, 1.0f, 1.0f);
    for (bool normal : {false, true}) {
        battle.setDrawTypeNormal(normal);
        sceneCalls(battle, WHOLE);
        // Both players' shadows go in one batch per view.
        EXPECT_EQ(fake->log.count("DrawIndexedPrimitiveUP"), normal ? 1u : 2u);
    }
}

// Everything the battle's future depends on that drawing could touch.
uint64_t battleHash(TestBattle& battle)
{
    return battletest::battleStateHash(battle);
}

TEST_F(BattleDraw, AReplayGivesTheSameBattleWithAnyViewsDrawnOrNot)
{
    plugKeyboard();
    auto play = [&](const ab::EngineSetup& setup, bool drawing) {
        auto switched = std::make_unique<SwitchedBattle>();
        switched->drawing = drawing;
        switched->init(*system, setup);
        std::vector<uint64_t> hashes;
        switched->beforeFrame = [&](TestBattle&, int frame) {
            keyboard.values[0] = (frame / 7) % 2 ? 1.0f : 0.0f;
            keyboard.values[1] = frame % 11 == 3 ? 1.0f : 0.0f;
            keyboard.values[3] = frame % 4 != 0 ? 1.0f : 0.0f;
        };
        switched->afterFrame = [&](TestBattle& b, int) { hashes.push_back(battleHash(b)); };
        battle = std::move(switched);
        runFrames(60);
        battle.reset();
        return hashes;
    };
    ab::EngineSetup recording = twoPlayers();
    recording.inputHistorySave = path("draw.rep");
    recording.drawTargets = {true, true};
    const std::vector<uint64_t> recorded = play(recording, true);
    ASSERT_EQ(recorded.size(), 60u);
    EXPECT_NE(recorded[10], recorded[40]);
    std::fill(keyboard.values.begin(), keyboard.values.end(), 0.0f);
    for (const auto& targets : {std::array<bool, 2>{false, false}, {true, false}, {true, true}}) {
        for (bool drawing : {true, false}) {
            SCOPED_TRACE(testing::Message() << "views " << targets[0] << targets[1] << " drawn " << drawing);
            ab::EngineSetup replaying = twoPlayers();
            replaying.controllers[0].deviceSlot = -1;
            replaying.inputHistoryReplay = path("draw.rep");
            replaying.drawTargets = targets;
            EXPECT_EQ(play(replaying, drawing), recorded);
        }
    }
}

// ---- Pixels on headless OpenGL ----

constexpr uint32_t SENTINEL = 0x0000FF;
constexpr uint32_t STAGE_RED = 0xFF0000;
constexpr uint32_t PLAYER_GREEN = 0x00FF00;

// A two-sided rectangle of one colour in the plane z = `z`, untextured.
void makeFlatBody(tools::l3do::Model& model, float left, float bottom, float right, float top, float z,
                  uint32_t argb)
{
    tools::l3do::Part& body = model.parts[0];
    body.colors = {argb};
    body.texcoords = {{0, 0}};
    body.runtimeGroups.clear();
    tools::l3do::MatGroup& group = body.matGroups[0];
    group.textureName.clear();
    group.positions = {{left, bottom, z}, {right, bottom, z}, {left, top, z}, {right, top, z}};
    group.normals = {{0, 0, 1}};
    group.corners = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}};
    group.indices = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};
    group.primitiveCount = 4;
    tools::l3do::CompileRuntimeGroups(model);
}

class BattleDrawGl : public BattleFixture {
protected:
    BattleDrawGl() : BattleFixture(spritetest::Backend::Gl) {}

    void SetUp() override
    {
        BattleFixture::SetUp();
        if (!ready)
            return;
        // A red wall behind the players filling every view, and green
        // players a little wider than a unit.
        tools::l3do::Model stage = battletest::StageModel();
        makeFlatBody(stage, -50, -50, 50, 50, -4, 0xFF000000 | STAGE_RED);
        putFile("stage/main.dgo", tools::l3do::WriteModel(stage, tools::l3do::kLatestVersion));
        tools::l3do::Model fighter = battletest::FighterModel();
        makeFlatBody(fighter, -0.6f, 0, 0.6f, 1.5f, 0, 0xFF000000 | PLAYER_GREEN);
        const std::string bytes = tools::l3do::WriteModel(fighter, tools::l3do::kLatestVersion);
        putFile("player0/body.dgo", bytes);
        putFile("player1/body.dgo", bytes);
        put("pics/white.png", pngOf(4, 4, false, [](uint32_t, uint32_t) {
                return std::array<uint8_t, 4>{255, 255, 255, 255};
            }));
    }

    // A battle whose views look at the wall, unlit so that the colours
    // show as they are.
    TestBattle& start(std::array<bool, 2> drawTargets, std::function<void(TestBattle&, int)> beforeFrame = {})
    {
        ab::EngineSetup setup = twoPlayers();
        setup.drawTargets = drawTargets;
        TestBattle& battle = make(setup);
        battle.beforeFrame = std::move(beforeFrame);
        runFrames(2);
        battle.stage().lightColor = {0.0f, 0.0f, 0.0f, 0.0f};
        battle.stage().ambientColor = {1.0f, 1.0f, 1.0f, 1.0f};
        for (size_t view = 0; view < 2; ++view) {
            battle.viewCamera(view).setView({0.0f, 1.0f, 8.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        }
        return battle;
    }

    // Turns a view's camera away from the wall and the players.
    static void lookAway(TestBattle& battle, size_t view)
    {
        battle.viewCamera(view).setView({0.0f, 1.0f, 8.0f}, {0.0f, 1.0f, 20.0f}, {0.0f, 1.0f, 0.0f});
    }

    // One frame as the frame loop draws it, over a back buffer filled with
    // the sentinel colour; the pixels are read back.
    void drawOver(TestBattle& battle)
    {
        system->device().SetDefaultViewport();
        device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | SENTINEL, 1.0f, 0);
        battle.draw();
        const d3d9test::ReadBack frame = d3d9test::readBack(device());
        ASSERT_EQ(frame.width, spritetest::kScreen);
        pixels = frame.pixels;
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
    }

    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * spritetest::kScreen + x]; }

    // Pixels of a colour within a tolerance of 2 per channel.
    size_t countNear(uint32_t rgb, uint32_t fromX = 0, uint32_t toX = spritetest::kScreen) const
    {
        size_t count = 0;
        for (uint32_t y = 0; y < spritetest::kScreen; ++y)
            for (uint32_t x = fromX; x < toX; ++x)
                count += near(at(x, y), rgb) ? 1 : 0;
        return count;
    }

    static bool near(uint32_t a, uint32_t b)
    {
        for (int shift : {0, 8, 16}) {
            const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
            if (d < -2 || d > 2)
                return false;
        }
        return true;
    }

    // A white square of `size` pixels at (x, y) on a sprite layer of the
    // width and height given.
    SpriteRect* square(SpriteManager& sprites, int32_t width, int32_t x, int32_t y, int32_t size, uint32_t rgb)
    {
        SpriteImage* image = sprites.createImage(u"white", u"pics/");
        SpriteRenderer* renderer = sprites.createRenderer(1, width, spritetest::kScreen);
        SpriteRect* rect = renderer->createRect(image->handle);
        renderer->link(rect, 0);
        rect->mapWidth = image->width;
        rect->mapHeight = image->height;
        rect->drawWidth = rect->drawHeight = size;
        rect->drawX = x;
        rect->drawY = y;
        rect->setColor(float(rgb >> 16 & 0xFF) / 255, float(rgb >> 8 & 0xFF) / 255, float(rgb & 0xFF) / 255);
        return rect;
    }

    std::vector<uint32_t> pixels;
};

TEST_F(BattleDrawGl, OneViewShowsTheWallAndThePlayersOverTheWholeScreen)
{
    TestBattle& battle = start({true, false});
    drawOver(battle);
    for (const auto& [x, y] : {std::pair{0u, 0u}, {63u, 0u}, {0u, 63u}, {63u, 63u}, {32u, 2u}})
        EXPECT_TRUE(near(at(x, y), STAGE_RED)) << x << "," << y << ": " << std::hex << at(x, y);
    EXPECT_EQ(countNear(SENTINEL), 0u);
    EXPECT_GT(countNear(PLAYER_GREEN), 20u);

    // Fog covers the stage alone: the wall, 12 units away, takes the fog's
    // colour; the players, as far as 9 units, would have too.
    constexpr uint32_t FOG_YELLOW = 0xFFFF00;
    battle.stage().setFogLinear(0.0f, 1.0f);
    battle.stage().setFogColor(1.0f, 1.0f, 0.0f);
    drawOver(battle);
    EXPECT_TRUE(near(at(0, 0), FOG_YELLOW)) << std::hex << at(0, 0);
    EXPECT_EQ(countNear(STAGE_RED), 0u);
    EXPECT_GT(countNear(PLAYER_GREEN), 20u);
    EXPECT_EQ(system->renderer()->fogOn, 0);

    // Hidden players are not drawn.
    battle.player(0)->setHidden(true);
    battle.player(1)->setHidden(true);
    drawOver(battle);
    EXPECT_EQ(countNear(PLAYER_GREEN), 0u);
}

TEST_F(BattleDrawGl, TwoViewsShareTheScreenInHalvesUnlessDrawnNormally)
{
    TestBattle& battle = start({true, true});
    lookAway(battle, 1);
    drawOver(battle);
    // The left view sees the wall up to its edge; the right one sees
    // nothing and leaves what was there.
    for (uint32_t y : {0u, 31u, 63u}) {
        EXPECT_TRUE(near(at(0, y), STAGE_RED)) << y;
        EXPECT_TRUE(near(at(31, y), STAGE_RED)) << y;
        EXPECT_EQ(at(32, y), SENTINEL) << y;
        EXPECT_EQ(at(63, y), SENTINEL) << y;
    }
    EXPECT_GT(countNear(PLAYER_GREEN, 0, 32), 10u);

    // Drawn normally, the first view covers the whole screen.
    battle.setDrawTypeNormal(true);
    drawOver(battle);
    EXPECT_EQ(countNear(SENTINEL), 0u);
    EXPECT_TRUE(near(at(63, 0), STAGE_RED));
}

TEST_F(BattleDrawGl, QuiescenceShowsThePlayersOnBlackWithoutTheStage)
{
    TestBattle& battle = start({true, true}, [](TestBattle& b, int frame) {
        if (frame == 0)
            b.requestQuiescence(0, 30);
    });
    lookAway(battle, 1);
    drawOver(battle);
    ASSERT_TRUE(battle.isQuiescenceOwner(0));
    EXPECT_EQ(countNear(STAGE_RED), 0u);
    EXPECT_EQ(countNear(SENTINEL), 0u);
    EXPECT_EQ(at(0, 0), 0u);
    // Each view was cleared, the one that sees nothing too.
    EXPECT_EQ(at(63, 63), 0u);
    EXPECT_GT(countNear(PLAYER_GREEN, 0, 32), 10u);
}

TEST_F(BattleDrawGl, SpritesOfTheGuidesAndTheSystemLieOverTheViews)
{
    TestBattle& battle = start({true, true});
    lookAway(battle, 1);
    constexpr uint32_t GUIDE = 0xFFFF00;
    constexpr uint32_t VIEW_GUIDE = 0x00FFFF;
    constexpr uint32_t SYSTEM = 0xFFFFFF;
    // A view guide draws into its own view: (0, 0) of the right view's
    // layer is the screen's (32, 0).
    square(*battle.viewGuide(1)->sprites(), 32, 0, 0, 4, VIEW_GUIDE);
    square(*battle.systemGuide()->sprites(), 64, 8, 8, 4, GUIDE);
    // The system's own sprites come last, over the guide's.
    square(*battle.systemGuide()->sprites(), 64, 20, 20, 8, GUIDE);
    square(*battle.systemSprites(), 64, 24, 24, 8, SYSTEM);
    drawOver(battle);
    EXPECT_EQ(at(33, 1), VIEW_GUIDE);
    EXPECT_TRUE(near(at(1, 1), STAGE_RED));
    EXPECT_EQ(at(9, 9), GUIDE);
    EXPECT_EQ(at(21, 21), GUIDE);
    EXPECT_EQ(at(25, 25), SYSTEM);
    EXPECT_EQ(at(30, 30), SYSTEM);
    EXPECT_TRUE(near(at(5, 56), STAGE_RED));
}

} // namespace
