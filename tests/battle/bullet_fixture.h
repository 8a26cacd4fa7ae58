#pragma once

// Battles for the bullet tests: the engine tests' actors with bullet models
// beside both players, and helpers that define and fire bullets the way the
// natives do.
#include "tests/battle/battle_engine_fixture.h"

#include "battle/bullet/ab_bullet.h"
#include "battle/bullet/ab_bullet_manager.h"

namespace battletest {

// A bullet: one attack sphere of radius 0.25 on the root bone and the
// animations "normal" (20 frames) and, when asked, "hit" (3 frames),
// "fadeout" and "erase".
inline tools::l3do::Model BulletModel(bool endings)
{
    tools::l3do::Model model = instance_test::Rig();
    model.collGroups = {{"shot", "", 4, 1, {{1, 1, {0, 0, 0}, 0.25f}}}};
    // Still: no track moves the bone that carries the sphere.
    tools::l3do::Anim normal = model.anims[1];
    normal.name = "normal";
    for (tools::l3do::Track& track : normal.tracks)
        for (tools::l3do::Key& key : track.keys)
            key.position = {0, 0, 0};
    model.anims = {normal};
    if (endings) {
        for (const char* name : {"hit", "fadeout", "erase"}) {
            tools::l3do::Anim ending = normal;
            ending.name = name;
            ending.endFrame = 3;
            model.anims.push_back(ending);
        }
    }
    return model;
}

class BulletFixture : public BattleFixture {
protected:
    void SetUp() override
    {
        BattleFixture::SetUp();
        if (!ready)
            return;
        for (const char* player : {"player0", "player1"}) {
            putFile(std::string(player) + "/bullet.dgo",
                    tools::l3do::WriteModel(BulletModel(true), tools::l3do::kLatestVersion));
            putFile(std::string(player) + "/plain.dgo",
                    tools::l3do::WriteModel(BulletModel(false), tools::l3do::kLatestVersion));
        }
    }

    // Replaces a player's script by one of the bullet test scripts.
    void useScript(const std::string& player, const std::string& script)
    {
        const std::filesystem::path from = FACEOFF_TEST_SCRIPT_DIR "/bullets/" + script + "/main.cnut";
        std::filesystem::copy_file(from, std::filesystem::path(temp.path()) / player / "main.cnut",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    ab::BulletManager& bullets() { return *battle->bullets(); }

    struct TypeSettings {
        const char16_t* model = u"bullet";
        int32_t count = 4;
        int32_t victimLevel = 0;
        int32_t victimCost = 0;
        int32_t erosionLevel = 0;
        int32_t erosionCost = 0;
        ab::HitLists lists{ab::PairList::empty(), ab::PairList::empty()};
    };

    int32_t defineType(int32_t owner, const TypeSettings& settings)
    {
        ab::BulletTypeDefine define;
        define.ownerIndex = owner;
        define.ownerDirectory = battle->playerDirectory(static_cast<size_t>(owner));
        define.geometryName = settings.model;
        define.lists = settings.lists;
        define.victimLevel = settings.victimLevel;
        define.victimCost = settings.victimCost;
        define.erosionLevel = settings.erosionLevel;
        define.erosionCost = settings.erosionCost;
        define.count = settings.count;
        return bullets().defineType(define);
    }

    int32_t defineMotion(int32_t owner, int32_t type, std::vector<ab::BulletMotionEvent> events, int32_t flags = 0,
                         int32_t timeout = 0, ab::HitLists lists = {})
    {
        ab::BulletMotionDefine define;
        define.type = type;
        define.flags = flags;
        define.timeout = timeout;
        define.lists = std::move(lists);
        define.events = std::move(events);
        return bullets().defineMotion(owner, define);
    }

    static ab::BulletMotionEvent moveEvent(int32_t frame, const char16_t* move)
    {
        ab::BulletMotionEvent event;
        event.frame = frame;
        event.move = move;
        return event;
    }

    // A world-placed request at `position` (world units) facing `rotation`.
    bool fire(int32_t owner, int32_t motion, const LVec3& position, const LQuat& rotation = {0, 0, 0, 1},
              int32_t target = ab::NO_PLAYER)
    {
        ab::FireRequest request;
        request.motion = bullets().findMotion(owner, motion);
        request.flags = 0;
        request.position = ab::vec3ToFixed(position);
        request.rotation = rotation;
        request.target = target;
        return bullets().request(request);
    }

    // Runs the set-up and `frames` frames; `atStart` runs before the first
    // frame's update, `after` after every frame's.
    void play(int frames, std::function<void()> atStart, std::function<void(int)> after = {})
    {
        TestBattle& b = make(twoPlayers());
        b.beforeFrame = [atStart](TestBattle&, int frame) {
            if (frame == 0 && atStart)
                atStart();
        };
        b.afterFrame = [after](TestBattle&, int frame) {
            if (after)
                after(frame);
        };
        runFrames(frames);
    }

    size_t flying(size_t player) { return bullets().inFlight(player).size(); }
};

} // namespace battletest
