#pragma once

// A battle on the fake graphics back end: the test scripts compiled at build
// time copied with models from our writer into a directory of their own, a
// keyboard the test presses, and the frame loop run until a frame limit.
#include "tests/game/jumping_clock.h"
#include "tests/game/sprite/sprite_fixture.h"
#include "tests/model/rig_model.h"

#include "battle/actor/ab_player.h"
#include "battle/engine/ab_engine.h"

#include "base/kov/kovtimer.h"
#include "base/kov/kovutf8.h"
#include "game/controller/controller.h"
#include "platform/input/kovinput.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>

namespace battletest {

// A keyboard of 16 keys whose values the test sets before each frame.
struct TestKeyboard {
    std::array<float, 16> values{};
    KOVRA_INPUT_DEVICE device{this, [](void*) {}, [](void*) { return 16u; }, [](void*, uint32_t) { return 0u; },
                              [](void* d, uint32_t i) { return static_cast<TestKeyboard*>(d)->values[i]; }};
};

// The battle engine with a hook after each frame's update; it asks to quit
// once the frame limit is reached.
class TestBattle : public ab::Engine {
public:
    void update() override
    {
        if (beforeFrame)
            beforeFrame(*this, frame);
        ab::Engine::update();
        if (afterFrame)
            afterFrame(*this, frame);
        if (++frame >= frameLimit)
            requestExit();
    }

    std::function<void(TestBattle&, int)> beforeFrame;
    std::function<void(TestBattle&, int)> afterFrame;
    int frame = 0;
    int frameLimit = 1;
};

// A fighter: the rig with a body cylinder, body and attack spheres on its
// root bone (pivot (0, 1, 0); the fist one unit forward) and the animations
// "default", "Stand" and the editor's own.
inline tools::l3do::Model FighterModel()
{
    tools::l3do::Model model = instance_test::Rig();
    model.collGroups = {{"cylinder", "", 0, 1, {{0, 0, {0, 1, 0}, 0.5f}, {0, 0, {0, 0.25f, 0}, 0.25f}}},
                        {"body", "", 3, 1, {{1, 1, {0, 0, 0}, 0.5f}}},
                        {"fist", "", 4, 1, {{1, 1, {0, 0, 1}, 0.25f}}}};
    tools::l3do::Anim stand = model.anims[1];
    stand.name = "Stand";
    tools::l3do::Anim preview = stand;
    preview.name = "__ZQOR_FOR_EDIT_VIEW_ANIM__";
    tools::l3do::Anim fallback = stand;
    fallback.name = "default";
    model.anims = {preview, stand, fallback};
    return model;
}

// The stage: the rig with its animation "start".
inline tools::l3do::Model StageModel()
{
    tools::l3do::Model model = instance_test::Rig();
    model.anims[1].name = "start";
    model.collGroups.clear();
    return model;
}

class BattleFixture : public spritetest::SpriteFixture {
protected:
    BattleFixture() : SpriteFixture(spritetest::Backend::Fake) {}
    // A battle on another back end (headless OpenGL for pixel probes).
    explicit BattleFixture(spritetest::Backend backend) : SpriteFixture(backend) {}

    void SetUp() override
    {
        SpriteFixture::SetUp();
        if (!ready)
            return;
        kovTimerSetClock(&clock.clock);
        const std::filesystem::path scripts = FACEOFF_TEST_SCRIPT_DIR "/engine";
        for (const char* actor : {"system", "stage"})
            std::filesystem::copy(scripts / actor, std::filesystem::path(temp.path()) / actor);
        for (const char* player : {"player0", "player1"})
            std::filesystem::copy(scripts / "player", std::filesystem::path(temp.path()) / player);
        putFile("stage/main.dgo", tools::l3do::WriteModel(StageModel(), tools::l3do::kLatestVersion));
        const std::string fighter = tools::l3do::WriteModel(FighterModel(), tools::l3do::kLatestVersion);
        putFile("player0/body.dgo", fighter);
        putFile("player1/body.dgo", fighter);
    }

    void TearDown() override
    {
        battle.reset();
        if (ready) {
            system->setTracker(0, nullptr);
            kovTimerSetClock(nullptr);
        }
        SpriteFixture::TearDown();
    }

    // A file on disk, where the loaders check that it exists, and in the
    // game pack in both cases, where models are read.
    void putFile(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path where = std::filesystem::path(temp.path()) / name;
        std::ofstream(where, std::ios::binary) << bytes;
        std::string lowered = where.string();
        for (char& c : lowered)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        put(where.string(), bytes);
        put(lowered, bytes);
    }

    std::u16string dir(const std::string& name) const { return kovUtf8ToUtf16(temp.path() + "/" + name); }

    // Both players on the directories of the test, player 0 on the keyboard.
    ab::EngineSetup twoPlayers()
    {
        ab::EngineSetup setup;
        setup.system = dir("system");
        setup.se = dir("se");
        setup.stage = dir("stage");
        setup.players = {dir("player0"), dir("player1")};
        setup.controllers[0].deviceSlot = 0;
        return setup;
    }

    // Installs the keyboard as the System's input slot 0.
    void plugKeyboard() { system->setTracker(0, kovInputCreate(KOVRA_INPUT_DESC{&keyboard.device, 10, 10})); }

    TestBattle& make(const ab::EngineSetup& setup)
    {
        battle = std::make_unique<TestBattle>();
        battle->init(*system, setup);
        return *battle;
    }

    // The frame loop until the limit (set-up included).
    void runFrames(int frames)
    {
        battle->frameLimit = frames;
        battle->run();
    }

    // The texts the scripts printed, in order.
    static std::vector<std::string> printed()
    {
        std::vector<std::string> lines;
        for (const Report& report : reports())
            if (report.level == KOV_REPORT_DEBUG && report.text.starts_with(u"[] "))
                lines.push_back(kovUtf16ToUtf8(report.text.substr(3)));
        return lines;
    }

    gametest::JumpingClock clock;
    TestKeyboard keyboard;
    std::unique_ptr<TestBattle> battle;
};

} // namespace battletest
