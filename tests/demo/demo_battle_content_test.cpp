// The battle's 3D content and sounds as the build packed them into
// "res.dat", read back with the game's own readers: every model has the
// animations and collision groups the battle's scripts ask for and finds
// its textures beside it; the effect files load against the battle's
// definitions and draw nothing at random; the shadow texture comes with its
// alpha image; the sound groups find their sounds and the figures' sound
// events their groups; the music decodes.
#include "tools/aafc/aafc.h"
#include "tools/effect/effect_command.h"
#include "tools/sound/decoded_sound.h"

#include "tests/base/error_capture.h"

#include "base/dbtl/ddata.h"
#include "base/kov/kovbase.h"
#include "model/data/l3d_objectdata.h"
#include "platform/sound/pcm_format.h"
#include "sound/lse_group_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kContentDir = fs::path(FACEOFF_PROGRAM).parent_path();

const std::vector<std::string> kFigureAnims{"default", "walk", "attack", "shot", "damage", "down"};
const std::vector<std::string> kBulletAnims{"normal", "fadeout", "hit", "erase"};

// Collision types: 0 the body cylinder's source, 3 body spheres, 4 attack
// spheres.
struct ModelCase {
    const char* path;
    std::vector<std::string> anims;
    std::vector<std::uint32_t> collisionTypes;
};

const std::vector<ModelCase>& modelCases()
{
    static const std::vector<ModelCase> cases{
        {"battle/stage/main.dgo", {"start"}, {}},
        {"battle/player0/body.dgo", kFigureAnims, {0, 3, 4}},
        {"battle/player1/body.dgo", kFigureAnims, {0, 3, 4}},
        {"battle/player0/orb.dgo", kBulletAnims, {4}},
        {"battle/player0/needle.dgo", kBulletAnims, {4}},
        {"battle/player1/orb.dgo", kBulletAnims, {4}},
        {"battle/player1/needle.dgo", kBulletAnims, {4}},
        {"battle/system/tip.dgo", {"normal"}, {4}},
    };
    return cases;
}

class DemoBattleContent : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kovBaseInit();
        tree = new fs::path(fs::temp_directory_path() /
                            ("demo_battle_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                             std::to_string(::getpid())));
        aafc::extract(kContentDir / "res.dat", *tree, [](const std::string& warning) { ADD_FAILURE() << warning; });
        kovBaseTerm();
    }

    static void TearDownTestSuite()
    {
        fs::remove_all(*tree);
        delete tree;
        tree = nullptr;
    }

    void SetUp() override { kovBaseInit(); }
    void TearDown() override { kovBaseTerm(); }

    static dbtl::rcptr<L3DObjectData> load(const std::string& path)
    {
        dbtl::DData stream;
        EXPECT_TRUE(stream.Open((*tree / path).string().c_str(), dbtl::DData::kRead)) << path;
        dbtl::rcptr<L3DObjectData> data;
        data.Create();
        data->Load(stream);
        return data;
    }

    static int effect(const std::vector<std::string>& arguments, std::string& printed)
    {
        std::ostringstream out;
        std::ostringstream err;
        const int code = tools::RunEffectCommand(arguments, out, err);
        printed = out.str() + err.str();
        return code;
    }

    static fs::path* tree;
    ErrorCapture capture;
};

fs::path* DemoBattleContent::tree = nullptr;

TEST_F(DemoBattleContent, ModelsHaveTheAnimationsCollisionGroupsAndTexturesTheScriptsUse)
{
    for (const ModelCase& model : modelCases()) {
        SCOPED_TRACE(model.path);
        const dbtl::rcptr<L3DObjectData> data = load(model.path);
        std::vector<std::string> anims;
        for (auto at = data->anims.GetHeadPosition(); at != data->anims.GetEndPosition();
             at = data->anims.GetNextPosition(at))
            anims.push_back(data->anims.GetAt(at)->name.Text());
        EXPECT_EQ(anims, model.anims);
        std::vector<std::uint32_t> types;
        for (auto at = data->collGroups.GetHeadPosition(); at != data->collGroups.GetEndPosition();
             at = data->collGroups.GetNextPosition(at))
            types.push_back(data->collGroups.GetAt(at)->type);
        EXPECT_EQ(types, model.collisionTypes);
        const fs::path directory = (*tree / model.path).parent_path();
        for (auto part = data->parts.GetHeadPosition(); part != data->parts.GetEndPosition();
             part = data->parts.GetNextPosition(part)) {
            const auto partData = data->parts.GetAt(part);
            for (std::uint32_t g = 0; g < partData->matGroupCount; ++g) {
                const std::string texture = partData->matGroups[g].textureName;
                EXPECT_TRUE(fs::exists(directory / (texture + ".bmp"))) << texture;
            }
        }
    }
}

// The figures have three to five bones; the strike's hit window switches
// the attack spheres (off at the start) on and then off again.
TEST_F(DemoBattleContent, FiguresStrikeThroughAnEventOfTheirAttack)
{
    for (const char* path : {"battle/player0/body.dgo", "battle/player1/body.dgo"}) {
        SCOPED_TRACE(path);
        const dbtl::rcptr<L3DObjectData> data = load(path);
        const auto body = data->parts.GetAt(data->parts.GetHeadPosition());
        EXPECT_GE(body->boneTableCount, 3u);
        EXPECT_LE(body->boneTableCount, 5u);
        for (auto at = data->collGroups.GetHeadPosition(); at != data->collGroups.GetEndPosition();
             at = data->collGroups.GetNextPosition(at))
            if (data->collGroups.GetAt(at)->type == 4) {
                EXPECT_EQ(data->collGroups.GetAt(at)->flags & 1u, 0u);
            }
        std::vector<std::uint32_t> switches;
        for (auto a = data->anims.GetHeadPosition(); a != data->anims.GetEndPosition(); a = data->anims.GetNextPosition(a)) {
            const auto anim = data->anims.GetAt(a);
            if (std::string(anim->name.Text()) != "attack")
                continue;
            for (auto e = anim->events.GetHeadPosition(); e != anim->events.GetEndPosition();
                 e = anim->events.GetNextPosition(e))
                if (anim->events.GetAt(e)->kind == L3D_OBJDATA_EVENT_SETCOLL::kKind)
                    switches.push_back(static_cast<const L3D_OBJDATA_EVENT_SETCOLL&>(*anim->events.GetAt(e)).switchBits);
        }
        EXPECT_EQ(switches, (std::vector<std::uint32_t>{1, 2}));
    }
}

// The battle's effect file and each player's own load against the battle's
// definitions, and no event draws a random value.
TEST_F(DemoBattleContent, EffectFilesLoadAndHoldNoRandomEvent)
{
    const std::string definitions = (*tree / "battle/system/effect/effdef.dat").string();
    for (const char* file :
         {"battle/system/effect/effdata.dat", "battle/player0/effdata.dat", "battle/player1/effdata.dat"}) {
        SCOPED_TRACE(file);
        std::string printed;
        EXPECT_EQ(effect({"info", "--def", definitions, (*tree / file).string()}, printed), 0) << printed;
        EXPECT_THAT(printed, ::testing::Not(::testing::HasSubstr("RANDOM")));
    }
}

TEST_F(DemoBattleContent, ShadowTextureComesWithItsAlphaImage)
{
    EXPECT_TRUE(fs::is_regular_file(*tree / "battle/stage/shadow.bmp"));
    EXPECT_TRUE(fs::is_regular_file(*tree / "battle/stage/shadow_a.bmp"));
}

// The sound-effect group of a file of the tree, checked to parse.
LSeGroupFile readGroup(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LSeGroupFile group;
    std::string error;
    EXPECT_TRUE(group.Parse(text.c_str(), path.string().c_str(), error)) << error;
    return group;
}

// Every group the battle and the title load numbers its effects without a
// gap, each with a sound beside the group: a mono 16-bit WAVE at the mixing
// rate, short enough for an effect.
TEST_F(DemoBattleContent, SoundGroupsNameShortWaveFilesBesideThem)
{
    const std::map<std::string, size_t> groups{{"battle/se/systemCommon.prp", 4}, {"battle/se/systemstage.prp", 1},
        {"battle/se/playerplayer0Common.prp", 2}, {"battle/se/playerplayer1Common.prp", 2}, {"start/seList.prp", 1}};
    for (const auto& [name, count] : groups) {
        SCOPED_TRACE(name);
        const fs::path path = *tree / name;
        const LSeGroupFile group = readGroup(path);
        ASSERT_EQ(group.effects.size(), count);
        for (const LSeEffectSetting& effect : group.effects) {
            SCOPED_TRACE(effect.name);
            ASSERT_FALSE(effect.name.empty());
            tools::DecodedSound sound;
            std::string error;
            ASSERT_TRUE(tools::DecodeSoundFile((path.parent_path() / (effect.name + ".wav")).string(), sound, error))
                << error;
            EXPECT_TRUE(dsound::SameFormat(sound.format, dsound::PcmFormat(1, 22050, 16)));
            EXPECT_GT(sound.pcm.size(), 0u);
            EXPECT_LT(sound.pcm.size(), 2u * 22050 * 2) << "under two seconds";
        }
    }
}

// The figures' swing and shot are sounds 0 and 1 of the third group their
// models get (the battle's two, then the player's own), played by "attack"
// and "shot".
TEST_F(DemoBattleContent, FiguresPlayTheirOwnGroupsSwingAndShot)
{
    for (const char* path : {"battle/player0/body.dgo", "battle/player1/body.dgo"}) {
        SCOPED_TRACE(path);
        const dbtl::rcptr<L3DObjectData> data = load(path);
        std::map<std::string, std::vector<std::pair<std::uint32_t, std::uint32_t>>> sounds;
        for (auto a = data->anims.GetHeadPosition(); a != data->anims.GetEndPosition();
             a = data->anims.GetNextPosition(a)) {
            const auto anim = data->anims.GetAt(a);
            for (auto e = anim->events.GetHeadPosition(); e != anim->events.GetEndPosition();
                 e = anim->events.GetNextPosition(e))
                if (anim->events.GetAt(e)->kind == L3D_OBJDATA_EVENT_SE::kKind) {
                    const auto& event = static_cast<const L3D_OBJDATA_EVENT_SE&>(*anim->events.GetAt(e));
                    EXPECT_EQ(event.alternativeCount, 0u) << "no sound is picked at random";
                    sounds[anim->name.Text()].push_back({event.group, event.sound});
                }
        }
        using Sounds = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
        EXPECT_EQ(sounds, (std::map<std::string, Sounds>{{"attack", {{2, 0}}}, {"shot", {{2, 1}}}}));
    }
}

// The landing's thud is the sound cue of the battle's effect file (effect
// 4): sound 0 of its group 1, the stage's "system<stage>" group after the
// battle's common one.
TEST_F(DemoBattleContent, TheBattlesEffectFileCuesTheStagesLandingSound)
{
    const fs::path directory = *tree / "battle/system/effect";
    std::string printed;
    ASSERT_EQ(effect({"info", "--def", (directory / "effdef.dat").string(), (directory / "effdata.dat").string()},
                  printed),
              0)
        << printed;
    EXPECT_THAT(printed, ::testing::HasSubstr("root 4 flags 0 parts 0\n  root part flags 0 events 2\n"
                                              "    frame 0 SOUND 1 0\n"));
    const LSeGroupFile stage = readGroup(*tree / "battle/se/systemstage.prp");
    ASSERT_EQ(stage.effects.size(), 1u);
    EXPECT_EQ(stage.effects[0].name, "land");
}

// The stage's music: the generated tune, eight bars at 140 beats a minute,
// in a small Ogg Vorbis file.
TEST_F(DemoBattleContent, StageMusicIsASmallOggVorbisTune)
{
    const fs::path path = *tree / "battle/stage/music.ogg";
    EXPECT_LT(fs::file_size(path), 64u * 1024);
    tools::DecodedSound music;
    std::string error;
    ASSERT_TRUE(tools::DecodeSoundFile(path.string(), music, error)) << error;
    EXPECT_EQ(music.format.nChannels, 1);
    EXPECT_EQ(music.format.nSamplesPerSec, 22050u);
    const double seconds = static_cast<double>(music.pcm.size()) / (2 * 22050);
    EXPECT_NEAR(seconds, 32 * 60.0 / 140, 0.05);
}

} // namespace
