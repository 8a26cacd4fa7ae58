// The player natives for geometry, parameters, motion, rotation, damage and
// input, each under its own name: one snippet per native runs in the second
// fighter's machine, and what it printed (with what it left where no script
// reads it) must match, so that a name bound to another function shows.
#include "tests/battle/action_battle_fixture.h"

#include "base/kov/kovutf8.h"
#include "base/lerr/lexcept_game.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace playerstatetest {

// One native under test: the snippet that uses it, started on a frame of its
// own, and the lines it shows followed by what `probe` reads of the fighter
// after it. `prepare` sets the fighter up just before the snippet starts.
struct Row {
    const char* native;
    const char16_t* snippet;
    std::vector<std::string> result;
    std::function<void(ab::Player&)> prepare = {};
    std::function<std::string(const ab::Player&)> probe = {};
};

// The fighter with two animations the natives tell apart: "Stand" without a
// part group, ending at 30 and looping from 11, and "default" on the part
// group "all", ending at 40 and looping from 5. Both hold the body part half
// a unit up, where its spheres follow it.
tools::l3do::Model TwoAnimationFighter()
{
    tools::l3do::Model model = battletest::FighterModel();
    tools::l3do::Model rig = instance_test::Rig();
    for (tools::l3do::Anim& anim : rig.anims)
        for (tools::l3do::Key& key : anim.tracks[0].keys)
            key.position = {0, 0.5f, 0};
    tools::l3do::Anim stand = rig.anims[1];
    stand.name = "Stand";
    stand.endFrame = 30;
    stand.loopFrame = 11;
    tools::l3do::Anim fallback = rig.anims[0];
    fallback.name = "default";
    fallback.endFrame = 40;
    fallback.loopFrame = 5;
    model.anims = {stand, fallback};
    return model;
}

std::string vec3Text(const ab::Vec3i& value)
{
    return std::to_string(value.x) + " " + std::to_string(value.y) + " " + std::to_string(value.z);
}

// The motion in units of 1/1024.
std::string motionText(const ab::Player& player)
{
    const ab::Motion& motion = player.motion;
    return "velocity " + vec3Text(motion.velocity) + " limit " + vec3Text(motion.limit) + " acceleration "
        + vec3Text(motion.acceleration) + " ratio " + vec3Text(motion.ratio);
}

std::string flagsOfParameterOne(const ab::Player& player)
{
    return "flags " + std::to_string(player.combat.parameters[1].flags);
}

std::string conditionsOfParameterOne(const ab::Player& player)
{
    const ab::ParameterRecord& record = player.combat.parameters[1];
    std::string text = "conditions";
    for (int32_t condition : record.conditions)
        text += " " + std::to_string(condition);
    return text + " limit " + std::to_string(record.conditionLimit);
}

std::string partGroupOfModel(const ab::Player& player)
{
    return player.currentInstance()->currentPartGroup ? "part group all" : "no part group";
}

class PlayerStateNatives : public battletest::ActionBattleFixture {
protected:
    void SetUp() override
    {
        ActionBattleFixture::SetUp();
        if (!ready)
            return;
        const std::filesystem::path script = FACEOFF_TEST_SCRIPT_DIR "/natives/player/main.cnut";
        const auto overwrite = std::filesystem::copy_options::overwrite_existing;
        for (const char* player : {"player0", "player1"})
            std::filesystem::copy_file(script, std::filesystem::path(temp.path()) / player / "main.cnut", overwrite);
        putFile("player1/body.dgo", tools::l3do::WriteModel(TwoAnimationFighter(), tools::l3do::kLatestVersion));
    }

    // Runs the rows in order in player 1's machine, each from the fighter's
    // start position; answers each row's shown lines and probe.
    std::vector<std::vector<std::string>> runRows(const std::vector<Row>& rows)
    {
        battletest::TestBattle& battle = make(twoPlayers());
        std::vector<std::vector<std::string>> results(rows.size());
        // The row the script announced last; the script starts at -1, none.
        size_t current = SIZE_MAX;
        size_t linesSeen = 0;
        ab::Vec3i start{};
        battle.beforeFrame = [&](battletest::TestBattle& b, int frame) {
            ab::Player& subject = *b.player(1);
            if (frame == 0) {
                start = subject.position;
                putSnippets(*subject.script(), rows);
                return;
            }
            const auto next = static_cast<size_t>(subject.script()->getRootTable().getInteger(u"next"));
            if (next == current)
                return;
            if (current < rows.size() && rows[current].probe)
                results[current].push_back(rows[current].probe(subject));
            current = next;
            if (current >= rows.size()) {
                b.frameLimit = frame + 1;
                return;
            }
            subject.position = start;
            if (rows[current].prepare)
                rows[current].prepare(subject);
        };
        battle.afterFrame = [&](battletest::TestBattle&, int) {
            const std::vector<std::string> lines = printed();
            for (; linesSeen < lines.size(); ++linesSeen)
                if (current < rows.size() && lines[linesSeen].starts_with("="))
                    results[current].push_back(lines[linesSeen]);
        };
        try {
            // No row takes more than four frames.
            runFrames(static_cast<int>(rows.size()) * 4 + 1);
        } catch (const LExceptGame&) {
            ADD_FAILURE() << "the snippets stopped in the row of "
                          << (current < rows.size() ? rows[current].native : "none") << ":" << scriptErrors();
        }
        EXPECT_EQ(current, rows.size()) << "not every snippet ran";
        return results;
    }

private:
    // The errors and runtime errors the scripts reported.
    static std::string scriptErrors()
    {
        std::string text;
        for (const Report& report : reports())
            if (report.level == KOV_REPORT_ERROR || report.text.find(u"Script Runtime Error") != std::u16string::npos)
                text += "\n" + kovUtf16ToUtf8(report.text);
        return text;
    }

    // The snippets compiled in the machine, as the array its script runs.
    static void putSnippets(ScriptVM& machine, const std::vector<Row>& rows)
    {
        HSQUIRRELVM vm = machine.vm();
        const SQInteger top = sq_gettop(vm);
        sq_pushroottable(vm);
        sq_pushstring(vm, u"snippets", -1);
        sq_newarray(vm, 0);
        for (const Row& row : rows) {
            const std::u16string source = row.snippet;
            if (SQ_FAILED(sq_compilebuffer(vm, source.c_str(), static_cast<SQInteger>(source.size()), u"snippet",
                                           SQFalse))) {
                ADD_FAILURE() << row.native << ": the snippet does not compile";
                sq_pushnull(vm);
            }
            sq_arrayappend(vm, -2);
        }
        sq_rawset(vm, -3);
        sq_settop(vm, top);
    }
};

TEST_F(PlayerStateNatives, EachNameReadsOrSetsWhatItSays)
{
    // Player 1 starts every row at (0, 0, -1); it first faces +z (angle 0:
    // its own axes are the world's) and has the parameters 0 (10 in 0..100),
    // 1 (0, unclamped) and 2 (50 in 0..100) and a controller that nothing
    // drives. Player 0 stands at (0, 0, 1) without a model.
    const std::vector<Row> rows = {
        {"playerGetId", u"show(playerGetId())", {"= 1"}},
        // Geometry and animation.
        {"playerLoadGeometry",
         u"body <- playerLoadGeometry(\"body\"); show(playerGetAnimationLastFrame(playerGetAnimationDefault(body)))",
         {"= 40"}},
        {"playerGetAnimation",
         u"stand <- playerGetAnimation(body, \"STAND\");"
         u"show(playerGetAnimationLastFrame(stand), playerGetAnimationLastFrame(playerGetAnimation(body, \"run\")))",
         {"= 30 40"}},
        {"playerGetAnimationDefault",
         u"show(playerGetAnimationLastFrame(playerGetAnimationDefault(body)),"
         u"     playerGetAnimationDefault(body) == playerGetAnimation(body, \"default\"))",
         {"= 40 true"}},
        {"playerGetCurrentAnimation",
         u"show(playerGetCurrentAnimation() == stand, playerGetAnimationLastFrame(playerGetCurrentAnimation()))",
         {"= true 30"},
         [](ab::Player& p) { p.setAnimation(*p.findAnimation(*p.geometries.front(), u"stand")); }},
        {"playerSetCurrentAnimation",
         u"playerSetCurrentAnimation(playerGetAnimationDefault(body));"
         u"local first = playerGetAnimationLastFrame(playerGetCurrentAnimation());"
         u"playerSetCurrentAnimation(stand);"
         u"show(first, playerGetAnimationLastFrame(playerGetCurrentAnimation()), playerGetCurrentAnimation() == stand)",
         {"= 40 30 true", "no part group"},
         {},
         partGroupOfModel},
        // The default's part group plays while "Stand" stays current.
        {"playerAddCurrentAnimation",
         u"playerAddCurrentAnimation(playerGetAnimationDefault(body)); show(playerGetCurrentAnimation() == stand)",
         {"= true", "part group all"},
         {},
         partGroupOfModel},
        {"playerGetAnimationLastFrame",
         u"show(playerGetAnimationLastFrame(stand), playerGetAnimationLastFrame(playerGetAnimationDefault(body)))",
         {"= 30 40"}},
        {"playerGetAnimationLoopFrame",
         u"show(playerGetAnimationLoopFrame(stand), playerGetAnimationLoopFrame(playerGetAnimationDefault(body)))",
         {"= 12 6"}},
        {"playerIsDraw", u"show(playerIsDraw())", {"= false"}, [](ab::Player& p) { p.setHidden(true); }},
        {"playerSetDraw",
         u"playerSetDraw(true); local drawn = playerIsDraw(); playerSetDraw(false); show(drawn, playerIsDraw());"
         u"playerSetDraw(true)",
         {"= true false"}},
        // Parameters.
        {"playerGetParameterValue", u"show(playerGetParameterValue(0), playerGetParameterValue(2))", {"= 10 50"}},
        {"playerSetParameterValue",
         u"playerSetParameterValue(2, 70); local kept = playerGetParameterValue(2);"
         u"playerSetParameterValue(2, 170); show(kept, playerGetParameterValue(2))",
         {"= 70 100"}},
        {"playerInitParameterValue", u"playerInitParameterValue(2); show(playerGetParameterValue(2))", {"= 50"}},
        {"playerSetParameterRange",
         u"playerSetParameterRange(2, 60, 80); local raised = playerGetParameterValue(2);"
         u"playerSetParameterValue(2, 90); show(raised, playerGetParameterValue(2))",
         {"= 60 80"}},
        {"playerSetParameterFlag", u"playerSetParameterFlag(1, 48)", {"flags 48"}, {}, flagsOfParameterOne},
        {"playerSetParameterCondition",
         u"playerSetParameterCondition(1, [0, 2], 100)",
         {"conditions 0 2 limit 100"},
         {},
         conditionsOfParameterOne},
        // Player 0 kept its own parameter 2.
        {"otherGetParameterValue", u"show(otherGetParameterValue(0, 2), otherGetParameterValue(1, 2))", {"= 50 80"}},
        // Position and motion.
        {"playerGetPos",
         u"show(playerGetPos())",
         {"= (0.5, 0.25, -2)"},
         [](ab::Player& p) { p.position = {512, 256, -2048}; }},
        // Turned a quarter, a forward move goes along x unless it is in
        // world axes.
        {"playerSetMoveFlags",
         u"playerSetRot(90); playerMove(Vec3(0, 0, 0.5));"
         u"playerSetMoveFlags(1); showMoves(1); playerSetMoveFlags(0); showMoves(1);"
         u"playerMoveStop(); playerSetRot(0)",
         {"= (0, 0, 0.5)", "= (0.5, 0, 0)"}},
        {"playerGetMoveResult", u"show(playerGetMoveResult())", {"= 90"}, [](ab::Player& p) { p.motion.result = 90; }},
        {"playerSetMoveResult", u"playerSetMoveResult(37); show(playerGetMoveResult())", {"= 37"}},
        {"playerMove",
         u"playerMove(Vec3(0.5, 0.25, -0.125)); showMoves(2); playerMoveStop()",
         {"= (0.5, 0.25, -0.125) (0.5, 0.25, -0.125)"}},
        // Each axis toward its limit by its acceleration.
        {"playerMoveAccel",
         u"playerMoveAccel(Vec3(0.125, 0.25, -0.25), Vec3(0.5, 0.25, -1), Vec3(0.25, 0.5, -0.5));"
         u"showMoves(3); playerMoveStop()",
         {"= (0.125, 0.25, -0.25) (0.375, 0.25, -0.75) (0.5, 0.25, -1)"}},
        // The velocity stays; the limit went part of the way to it, by the
        // ratio, once.
        {"playerMoveBias",
         u"playerMoveBias(Vec3(0.25, 0.125, -0.25), Vec3(1, 0.5, -0.5), Vec3(0.5, 0.25, 0.75))",
         {"velocity 256 128 -256 limit 640 416 -320 acceleration 0 0 0 ratio 512 256 768"},
         {},
         motionText},
        {"playerMoveStop",
         u"playerMoveAccel(Vec3(0.5, 0.5, 0.5), Vec3(1, 1, 1), Vec3(0.5, 0.5, 0.5)); playerMoveStop(); showMoves(1)",
         {"= (0, 0, 0)", "velocity 0 0 0 limit 0 0 0 acceleration 0 0 0 ratio 1024 1024 1024"},
         {},
         motionText},
        // One axis each, over a move on all three.
        {"playerMoveForward",
         u"playerMove(Vec3(0.125, 0.125, 0.125)); playerMoveForward(-0.5); showMoves(1); playerMoveStop()",
         {"= (0.125, 0.125, -0.5)"}},
        {"playerMoveForwardAccel",
         u"playerMove(Vec3(0.125, 0.125, 0.125)); playerMoveForwardAccel(0.25, 0.5, 0.125); showMoves(2);"
         u"playerMoveStop()",
         {"= (0.125, 0.125, 0.25) (0.125, 0.125, 0.375)"}},
        {"playerMoveForwardBias",
         u"playerMove(Vec3(0.125, 0.125, 0.125)); playerMoveForwardBias(0.25, 1, 0.5)",
         {"velocity 128 128 256 limit 128 128 640 acceleration 0 0 0 ratio 1024 1024 512"},
         {},
         motionText},
        {"playerMoveForwardStop",
         u"playerMove(Vec3(0.125, 0.25, 0.5)); playerMoveForwardStop(); showMoves(1); playerMoveStop()",
         {"= (0.125, 0.25, 0)"}},
        {"playerMoveSide",
         u"playerMove(Vec3(0.125, 0.125, 0.125)); playerMoveSide(-0.5); showMoves(1); playerMoveStop()",
         {"= (-0.5, 0.125, 0.125)"}},
        {"playerMoveSideAccel",
         u"playerMove(Vec3(0.125, 0.125, 0.125)); playerMoveSideAccel(0.25, 0.5, 0.125); showMoves(2);"
         u"playerMoveStop()",
         {"= (0.25, 0.125, 0.125) (0.375, 0.125, 0.125)"}},
        {"playerMoveSideBias",
         u"playerMove(Vec3(0.125, 0.125, 0.125)); playerMoveSideBias(0.25, 1, 0.5)",
         {"velocity 256 128 128 limit 640 128 128 acceleration 0 0 0 ratio 512 1024 1024"},
         {},
         motionText},
        {"playerMoveSideStop",
         u"playerMove(Vec3(0.125, 0.25, 0.5)); playerMoveSideStop(); showMoves(1); playerMoveStop()",
         {"= (0, 0.25, 0.5)"}},
        {"playerMoveUp",
         u"playerMove(Vec3(0.125, 0.125, 0.125)); playerMoveUp(-0.5); showMoves(1); playerMoveStop()",
         {"= (0.125, -0.5, 0.125)"}},
        {"playerMoveUpAccel",
         u"playerMove(Vec3(0.125, 0.125, 0.125)); playerMoveUpAccel(0.25, 0.5, 0.125); showMoves(2);"
         u"playerMoveStop()",
         {"= (0.125, 0.25, 0.125) (0.125, 0.375, 0.125)"}},
        {"playerMoveUpBias",
         u"playerMove(Vec3(0.125, 0.125, 0.125)); playerMoveUpBias(0.25, 1, 0.5)",
         {"velocity 128 256 128 limit 128 640 128 acceleration 0 0 0 ratio 1024 512 1024"},
         {},
         motionText},
        {"playerMoveUpStop",
         u"playerMove(Vec3(0.125, 0.25, 0.5)); playerMoveUpStop(); showMoves(1); playerMoveStop()",
         {"= (0.125, 0, 0.5)"}},
        // Rotation and damage.
        // Angles are in 1/1024 radians.
        {"playerGetRot", u"show(playerGetRot())", {"= 90.0282"}, [](ab::Player& p) { p.setRotation(1609); }},
        {"playerSetRot",
         u"playerSetRot(30); show(playerGetRot(), playerGetRotTrack()); playerMoveForward(0.5); showMoves(1);"
         u"playerMoveStop(); playerSetRot(0)",
         {"= 29.9908 0", "= (0.25, 0, 0.432617)"}},
        {"playerGetRotTrack", u"show(playerGetRotTrack())", {"= 44.9861"}, [](ab::Player& p) { p.rotationTrack = 804; }},
        // 400 degrees wrap to 40.
        {"playerSetRotTrack", u"playerSetRotTrack(400); show(playerGetRotTrack(), playerGetRot())", {"= 40.0063 0"}},
        // The mark lasts for the frame it was set in.
        {"playerIsDamageExist",
         u"show(playerIsDamageExist()); suspend(0); show(playerIsDamageExist())",
         {"= true", "= false"},
         [](ab::Player& p) { p.combat.damaged = true; }},
        {"playerGetDamageRot",
         u"show(playerGetDamageRot())",
         {"= 135.014"},
         [](ab::Player& p) { p.combat.damageDirection = 2413; }},
        // Player 0 has no model: its target is its own position; player 1's
        // is the centre of its body sphere, half a unit up with the body.
        {"otherGetDamageTarget",
         u"show(otherGetDamageTarget(0), otherGetDamageTarget(1), playerGetPos())",
         {"= (0, 0, 1) (0, 0.5, -1) (0, 0, -1)"}},
        // Input: 6, 7 and 8 set beforehand are all cleared.
        {"ctrlClear",
         u"ctrlClear(); show(ctrlGetEvent(6), ctrlGetStatus(7), ctrlGetIntr(8))",
         {"= false false false"},
         [](ab::Player& p) {
             p.controller()->setEvent(6, true);
             p.controller()->setStatus(7, true);
             p.controller()->setIntr(8, true);
         }},
        {"ctrlGetEvent",
         u"show(ctrlGetEvent(3), ctrlGetEvent(4))",
         {"= true false"},
         [](ab::Player& p) { p.controller()->setEvent(3, true); }},
        {"ctrlSetEvent",
         u"ctrlSetEvent(9, true); show(ctrlGetEvent(9), ctrlGetStatus(9), ctrlGetIntr(9))",
         {"= true false false"}},
        {"ctrlGetStatus",
         u"show(ctrlGetStatus(4), ctrlGetStatus(5))",
         {"= true false"},
         [](ab::Player& p) { p.controller()->setStatus(4, true); }},
        {"ctrlSetStatus",
         u"ctrlSetStatus(10, true); show(ctrlGetEvent(10), ctrlGetStatus(10), ctrlGetIntr(10))",
         {"= false true false"}},
        {"ctrlGetIntr",
         u"show(ctrlGetIntr(5), ctrlGetIntr(6))",
         {"= true false"},
         [](ab::Player& p) { p.controller()->setIntr(5, true); }},
        {"ctrlSetIntr",
         u"ctrlSetIntr(11, true); show(ctrlGetEvent(11), ctrlGetStatus(11), ctrlGetIntr(11))",
         {"= false false true"}},
    };
    const std::vector<std::vector<std::string>> results = runRows(rows);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(results[i], rows[i].result) << rows[i].native << ": " << kovUtf16ToUtf8(rows[i].snippet);
}

} // namespace playerstatetest
