// Models loaded by the game's resource glue on the fake graphics back end:
// directory names and effect files registered once, textures found beside
// the model or logged, copies sharing data with their own animation state,
// and sound-effect groups handed to the instance.
#include "game/resource/da3d_object.h"
#include "game/resource/load_se_group.h"

#include "tests/base/error_capture.h"
#include "tests/game/sprite/sprite_fixture.h"
#include "tests/model/rig_model.h"
#include "tests/sound/lse_manager_probe.h"

#include "base/kov/kovutf8.h"
#include "model/effect/l3d_effect_manager.h"
#include "model/se/l3d_se_manager.h"
#include "tools/prp/prp_writer.h"

#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class Da3dObjectTest : public spritetest::SpriteFixture {
protected:
    Da3dObjectTest() : SpriteFixture(spritetest::Backend::Fake) {}

    void SetUp() override
    {
        SpriteFixture::SetUp();
        if (!ready)
            return;
        model = tools::l3do::WriteModel(instance_test::Rig(), 13);
        renderer = system->renderer().Get();
    }

    // A file on disk, where the glue checks that a model exists, and in the
    // game pack, where it is read. The game's pack finds names in any case
    // (resource directories are registered lower-cased); this one holds
    // both spellings.
    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path where = std::filesystem::path(temp.path()) / name;
        std::filesystem::create_directories(where.parent_path());
        std::ofstream(where, std::ios::binary) << bytes;
        put(where.string(), bytes);
        put(lowered(where.string()), bytes);
        return where.string();
    }

    // The model file's path without its extension, as the game names it.
    std::u16string modelName(const std::string& name)
    {
        const std::string path = file(name + ".dgo", model);
        return kovUtf8ToUtf16(path.substr(0, path.size() - 4));
    }

    static const dbtl::rcptr<L3DTexture>& firstTexture(const Da3dObject& object)
    {
        return object.instance->partTable[0]->matGroups[0].material.textures[0];
    }

    std::string model;
    L3DRenderer* renderer = nullptr;
};

TEST_F(Da3dObjectTest, TwoModelsOfOneDirectoryRegisterItAndItsEffectFileOnce)
{
    const std::u16string first = modelName("chara/first");
    const std::u16string second = modelName("chara/second");
    const std::uint32_t names = renderer->GetNnidCount();
    Da3dObject a;
    Da3dObject b;
    a.load(first.c_str(), *system);
    b.load(second.c_str(), *system);
    EXPECT_EQ(renderer->GetNnidCount(), names + 1);
    ASSERT_NE(a.instance->context.nnid, nullptr);
    EXPECT_EQ(a.instance->context.nnid, b.instance->context.nnid);
    EXPECT_TRUE(l3dGetEffectManager(*renderer)->GetData(a.instance->context.nnid));
    EXPECT_NE(a.data, b.data);
}

TEST_F(Da3dObjectTest, AModelAfterNewEffectDefinitionsLoadsItsDirectorysEffectFileAgain)
{
    const std::u16string name = modelName("chara/first");
    L3DEffectManager& effects = *l3dGetEffectManager(*renderer);
    Da3dObject before;
    before.load(name.c_str(), *system);
    const L3D_RENDERER_NNID* nnid = before.instance->context.nnid;
    // A battle's definitions replace every loaded effect file; the
    // directory's name stays registered.
    effects.SetProp(packNumber, "none/effdef");
    ASSERT_FALSE(effects.GetData(nnid));
    Da3dObject after;
    after.load(name.c_str(), *system);
    EXPECT_EQ(after.instance->context.nnid, nnid);
    EXPECT_TRUE(effects.GetData(nnid));
}

TEST_F(Da3dObjectTest, AMissingModelIsALevelZeroReportNamingIt)
{
    const std::u16string name = kovUtf8ToUtf16((std::filesystem::path(temp.path()) / "none").string());
    Da3dObject object;
    EXPECT_EQ(fatalText([&] { object.load(name.c_str(), *system); }),
              u"Error: [Da3dObject::load]  Object Data \"" + name + u".dgo\" isn't exist.");
}

TEST_F(Da3dObjectTest, TexturesAreFoundBesideTheModelOrLoggedEachTimeTheyAreMissing)
{
    ErrorCapture capture;
    const std::u16string bare = modelName("bare/rig");
    Da3dObject missing;
    missing.load(bare.c_str(), *system);
    Da3dObject again;
    again.copyFrom(missing);
    EXPECT_FALSE(firstTexture(missing));
    const std::string log = capture.LogText();
    const std::string text = "[Warn] テクスチャファイルが見つからない(";
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << log;

    const std::u16string textured = modelName("textured/rig");
    file("textured/body.png", pngOf(4, 4, false, pattern));
    Da3dObject found;
    found.load(textured.c_str(), *system);
    EXPECT_TRUE(firstTexture(found));
}

// A texture the renderer holds is taken from it under the first name the
// search would try: a copy, or another load of the model, does not look for
// its file again (each name that misses costs a lookup on disk).
TEST_F(Da3dObjectTest, ATextureTheRendererHoldsIsTakenWithoutLookingForItsFileAgain)
{
    ErrorCapture capture;
    const std::u16string name = modelName("textured/rig");
    const std::string picture = file("textured/body.png", pngOf(4, 4, false, pattern));
    Da3dObject source;
    source.load(name.c_str(), *system);
    ASSERT_TRUE(firstTexture(source));

    std::filesystem::remove(picture);
    pack->files.erase(picture);
    pack->files.erase(lowered(picture));
    Da3dObject copy;
    copy.copyFrom(source);
    Da3dObject reloaded;
    reloaded.load(name.c_str(), *system);
    EXPECT_EQ(firstTexture(copy), firstTexture(source));
    EXPECT_EQ(firstTexture(reloaded), firstTexture(source));
    EXPECT_EQ(capture.LogText().find("[Warn]"), std::string::npos) << capture.LogText();
}

TEST_F(Da3dObjectTest, CopiesShareTheDataAndAnimateApart)
{
    const std::u16string name = modelName("chara/rig");
    Da3dObject source;
    source.load(name.c_str(), *system);
    Da3dObject left;
    Da3dObject right;
    left.copyFrom(source);
    right.copyFrom(source);
    EXPECT_EQ(left.data, source.data);
    EXPECT_EQ(right.data, source.data);
    EXPECT_NE(left.instance, right.instance);
    EXPECT_EQ(left.instance->context.nnid, source.instance->context.nnid);

    left.instance->SetAnim(left.instance->CreateAnim("Walk"), true);
    right.instance->SetAnim(right.instance->CreateAnim("Walk"), true);
    for (int frame = 0; frame < 4; ++frame)
        left.instance->ForwardAnimFrame();
    right.instance->ForwardAnimFrame();
    EXPECT_EQ(left.instance->partTable[0]->motion.placement.position.x, 3.0f);
    EXPECT_EQ(right.instance->partTable[0]->motion.placement.position.x, 0.0f);
}

TEST_F(Da3dObjectTest, TheInstanceAndItsCopiesHoldTheListsGroupsAndTheListsLoadsAreGivenBack)
{
    LSeManager* sounds = l3dGetSeManager(*renderer);
    ASSERT_NE(sounds, nullptr);
    tools::PrpWriter group;
    std::string error;
    ASSERT_TRUE(group.Add({0, "missing", {}}, error)) << error;
    const std::string groupPath = file("se/hits.prp", group.Build());
    std::u16string list = kovUtf8ToUtf16(groupPath.substr(0, groupPath.size() - 4));
    list += {u'\0', u'\1', u'\0'};

    const std::u16string name = modelName("chara/rig");
    Da3dObject object;
    object.load(name.c_str(), *system, list.c_str());
    ASSERT_EQ(object.instance->seGroups.count, 1u);
    const LSeGroupHandle hits = object.instance->seGroups.items[0];
    EXPECT_EQ(LSeManagerProbe(*sounds).GetGroupLoads(hits), 1u);
    Da3dObject copy;
    copy.copyFrom(object);
    EXPECT_EQ(LSeManagerProbe(*sounds).GetGroupLoads(hits), 2u);
    copy.instance.Release();
    object.instance.Release();
    EXPECT_EQ(LSeManagerProbe(*sounds).GetGroupLoads(hits), 0u);
}

} // namespace
