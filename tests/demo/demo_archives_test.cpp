// The built demo content: both archives hold what the game opens (the title
// and the battle), every script of the sources is compiled into one of
// them, and the version file holds version 1.
#include "tools/aafc/aafc.h"

#include "tests/base/kov_test_support.h"

#include "base/kov/kovbase.h"
#include "base/kov/kovutf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kArchiveDir = fs::path(FACEOFF_PROGRAM).parent_path();

std::set<std::string> entriesOf(const std::string& archive)
{
    std::set<std::string> names;
    for (const KOVRA_ARCHIVE_ENTRY& entry : aafc::list(kArchiveDir / archive))
        names.insert(kovUtf16ToUtf8(entry.name));
    return names;
}

class DemoArchives : public ::testing::Test {
protected:
    void SetUp() override { kovBaseInit(); }
    void TearDown() override { kovBaseTerm(); }
};

// What each player's directory holds: the fighter's script, the figure with
// its textures, its own effect file and the two bullet models.
std::set<std::string> playerFiles(const std::string& directory)
{
    std::set<std::string> names;
    for (const char* file : {"main.cnut", "body.dgo", "body_cloth.bmp", "body_skin.bmp", "effdata.dat", "orb.dgo",
             "orb_skin.bmp", "needle.dgo", "needle_skin.bmp"})
        names.insert(directory + "/" + file);
    return names;
}

TEST_F(DemoArchives, HoldTheStartUpScriptsTheShadersTheTitleAndItsPictures)
{
    EXPECT_EQ(entriesOf("system.dat"),
        (std::set<std::string>{"sys/base.cnut", "sys/config.cnut", "sys/renderer.csa"}));
    std::set<std::string> expected{"start/main.cnut", "start/bg.bmp", "start/panel.bmp", "start/cursor.bmp",
        // The battle's referee, camera and guides with the scripts they
        // share, the guides' pictures, the scoretip and the effects.
        "battle/system/main.cnut", "battle/system/camera.cnut", "battle/system/guideSystem.cnut",
        "battle/system/guidePlayer.cnut", "battle/system/rules.cnut", "battle/system/hud.cnut",
        "battle/system/fighter.cnut", "battle/system/gauge.bmp", "battle/system/frame.bmp",
        "battle/system/marker.bmp", "battle/system/tip.dgo", "battle/system/tip_skin.bmp",
        "battle/system/effect/effdef.dat", "battle/system/effect/effdata.dat", "battle/system/effect/effdef0.bmp",
        "battle/system/effect/effdef1.bmp", "battle/system/effect/effdef2.bmp", "battle/system/effect/effdef3.bmp",
        // The stage: script, model with its textures, the shadow.
        "battle/stage/main.cnut", "battle/stage/main.dgo", "battle/stage/main_floor.bmp",
        "battle/stage/main_wall.bmp", "battle/stage/main_sky.bmp", "battle/stage/main_prop.bmp",
        "battle/stage/shadow.bmp", "battle/stage/shadow_a.bmp",
        "battle/brain/main.cnut",
        // The sounds: the title's cursor, the battle's groups and their
        // sounds, the stage's music.
        "start/seList.prp", "start/move.wav", "battle/se/systemCommon.prp", "battle/se/systemstage.prp",
        "battle/se/playerplayer0Common.prp", "battle/se/land.wav",
        "battle/se/playerplayer1Common.prp", "battle/se/hit.wav", "battle/se/fight.wav", "battle/se/knockout.wav",
        "battle/se/timeup.wav", "battle/se/swing.wav", "battle/se/shot.wav", "battle/se/zap.wav",
        "battle/stage/music.ogg"};
    expected.merge(playerFiles("battle/player0"));
    expected.merge(playerFiles("battle/player1"));
    expected.insert("battle/player0/body_weapon.bmp");
    EXPECT_EQ(entriesOf("res.dat"), expected);
}

TEST_F(DemoArchives, HoldEveryScriptOfTheSourcesCompiled)
{
    std::set<std::string> packed = entriesOf("system.dat");
    packed.merge(entriesOf("res.dat"));
    size_t scripts = 0;
    for (const char* archive : {"system", "res"}) {
        const fs::path root = fs::path(FACEOFF_DEMO_SOURCE_DIR) / archive;
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(root)) {
            if (file.path().extension() != ".nut")
                continue;
            ++scripts;
            const std::string name = fs::relative(file.path(), root).replace_extension(".cnut").generic_string();
            EXPECT_TRUE(packed.count(name)) << name;
        }
    }
    EXPECT_GT(scripts, 0u);
}

TEST(DemoVersion, IsOne)
{
    EXPECT_EQ(kovtest::readFile(kArchiveDir / "ver"), (kovtest::Bytes{0, 0, 0, 1}));
}

} // namespace
