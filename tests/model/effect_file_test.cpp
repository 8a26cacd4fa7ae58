/*
 * Tests how the effect manager loads its system definition file and its effect files. They also
 * check what it refuses or only logs, and how unloading reaches playing effects and sound groups.
 * Each test writes files through the effect tools, or uses the support fixture's standard
 * definition. It then drives the manager through SetProp and LoadData and inspects the manager's
 * tables afterwards. Fatal errors are caught as text through Refusal, and non-fatal problems are
 * read back from the captured log. A custom texture getter records every texture request. TearDown
 * removes that getter and clears the record so later tests are unaffected.
 */
#include "model/effect/l3d_effect_texture.h"
#include "tests/model/effect_test_support.h"
#include "tests/sound/lse_manager_probe.h"
#include "tests/sound/se_group_support.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>

using testing::HasSubstr;

namespace effect_test {
namespace {

// One texture lookup as the renderer's getter received it. The name, pack and mipmap argument are
// kept so the test can compare them with the definition's texture list.
struct TextureRequest {
    std::string name;
    std::int32_t pack;
    std::uint32_t mipmap;
};
// Kept at namespace scope because the getter lambda captures nothing. It is filled during SetProp
// and emptied in TearDown.
std::vector<TextureRequest> textureRequests;

class EffectFileTest : public EffectTest {
protected:
    void TearDown() override
    {
        // Resets the getter before the base teardown, so the next test does not record requests or
        // hand out fake pointers.
        l3dSetEffectTextureGetter(nullptr);
        textureRequests.clear();
        EffectTest::TearDown();
    }

    // Runs body, which must end in a fatal error, and returns that error's text. The expected
    // strings below compare against it exactly.
    std::string Refusal(const std::function<void()>& body)
    {
        return fatalText(body);
    }
};

TEST_F(EffectFileTest, TheDefinitionFileGivesTexturesByNumberImagesAsStoredAndModelsWithSixteenBitIndices)
{
    // Builds a fake texture only when the mipmap argument is nonzero. Its pointer is 0x1000 plus
    // the request count: the first request gives 0x1001 and the third gives 0x1003. A zero entry
    // in the definition's texture list therefore leaves that slot empty.
    l3dSetEffectTextureGetter([](dbtl::rcptr<L3DTexture>& out, L3DRenderer&, const char* name, std::int32_t pack,
                                 std::uint32_t mipmap) {
        textureRequests.push_back({name, pack, mipmap});
        if (mipmap) {
            out.Create();
            out->texture = reinterpret_cast<IDirect3DTexture9*>(0x1000 + textureRequests.size());
        }
    });
    Definition definition = StandardDefinition();
    definition.images[3].area = {0.25f, 0.5f, 0.75f, 1.0f};
    definition.images[3].pivot = {0.1f, 0.9f};
    definition.images[3].blend = 5;
    definition.models[1].vertices.resize(7);
    definition.models[1].vertices[6].uv = {0.5f, 0.25f};
    // 65536 + 5 does not fit the 16-bit index the loader keeps, so the test expects 5 below.
    definition.models[1].indices = {65536 + 5, 6, 0};
    UseDefinition(definition);

    ASSERT_EQ(textureRequests.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Textures are requested in order under the definition name plus their number, so entry 2
        // asks for "effect/effdef2".
        EXPECT_EQ(textureRequests[i].name, "effect/effdef" + std::to_string(i));
        EXPECT_EQ(textureRequests[i].pack, lfmCurrentPack);
        EXPECT_EQ(textureRequests[i].mipmap, definition.textures[i]);
    }
    ASSERT_EQ(manager.files.textureCount, 3u);
    EXPECT_FALSE(manager.files.textures[1].texture) << "a texture the renderer does not give stays absent";
    // Every blend state of a texture points at the same texture as its plain slot and carries its
    // own blend number. Slot 1 has no texture, so its states hold null.
    for (std::uint32_t blend = 0; blend < L3D_EFFECT_BLEND_COUNT; ++blend) {
        EXPECT_EQ(manager.files.textures[0].states[blend].blend, blend);
        EXPECT_EQ(manager.files.textures[0].states[blend].texture, reinterpret_cast<IDirect3DTexture9*>(0x1001));
        EXPECT_EQ(manager.files.textures[1].states[blend].texture, nullptr);
    }

    ASSERT_EQ(manager.files.imageCount, 8u);
    const L3D_EFFECT_IMAGE& image = manager.files.images[3];
    EXPECT_EQ(image.texture, 0u);
    EXPECT_EQ(image.texLeft, 0.25f);
    EXPECT_EQ(image.texBottom, 1.0f);
    EXPECT_EQ(image.pivotY, 0.9f);
    EXPECT_EQ(image.color[3], 0.5f);
    EXPECT_EQ(image.blend, 5u);

    ASSERT_EQ(manager.files.modelCount, 2u);
    const L3D_EFFECT_MODEL& model = manager.files.models[1];
    ASSERT_EQ(model.vertexCount, 7u);
    EXPECT_EQ(model.vertices[6].u, 0.5f);
    EXPECT_EQ(model.vertices[6].v, 0.25f);
    ASSERT_EQ(model.indexCount, 3u);
    // The high bits of 65536 + 5 are dropped, which leaves 5.
    EXPECT_EQ(model.indices[0], 5u);
    EXPECT_EQ(model.indices[1], 6u);
    // The stand-in textures hold no Direct3D texture to release.
    manager.files.textures[0].texture->texture = nullptr;
    manager.files.textures[2].texture->texture = nullptr;
}

TEST_F(EffectFileTest, MissingFilesOnlyLogAndGiveEmptyTablesAndEmptyRecords)
{
    // No definition file exists under this name. Loading only logs, yet the name is still stored
    // and the tables stay empty.
    manager.SetProp(lfmCurrentPack, "effect/none");
    EXPECT_EQ(manager.files.imageCount, 0u);
    EXPECT_STREQ(manager.files.propName, "effect/none");
    // A missing effect file still yields a record with no roots. The record is registered under
    // its NNID and becomes the head of the data list.
    const dbtl::rcptr<L3D_EFFECT_DATA> missing = manager.LoadData(Nnid("model"), lfmCurrentPack, "model/effdata");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->rootCount, 0u);
    EXPECT_EQ(manager.GetData(Nnid("model")), missing);
    EXPECT_EQ(manager.GetHeadData(), missing);
    const std::string log = capture.LogText();
    EXPECT_THAT(log, HasSubstr("[L3DEffectManager::_LoadProp] \"effect/none\" isn't exist."));
    EXPECT_THAT(log, HasSubstr("[L3DEffectManager::_LoadData] \"model/effdata\" isn't exist"));

    // With zero roots, effect 0 is out of range, shown as 0/0, and this is fatal.
    EXPECT_EQ(Refusal([&] { manager.Play(missing.Get(), 0, 0, 1, kOrigin, kNoTurn, kUnit, nullptr, nullptr, nullptr, nullptr); }),
              "[L3DEffectManager::Play] 無効なエフェクト番号(0/0)");
    // The failed first load still claims the NNID, so a second load under the same one is fatal.
    EXPECT_EQ(Refusal([&] { manager.LoadData(Nnid("model"), lfmCurrentPack, "model/effdata"); }),
              "[L3DEffectManager::LoadData] すでに \"model\" は読み込まれている")
        << "even when the first file was missing";
    EXPECT_EQ(Refusal([&] { manager.LoadData(nullptr, lfmCurrentPack, "x"); }),
              "[L3DEffectManager::LoadData] 無効なNNID(0)");
    EXPECT_EQ(Refusal([&] { manager.Play(nullptr, 0, 0, 1, kOrigin, kNoTurn, kUnit, nullptr, nullptr, nullptr, nullptr); }),
              "[L3DEffectManager::Play] 無効なエフェクトデータ");
}

// One damaged-file case. The what text serves as the trace label and also as the NNID, so each
// case loads under a fresh key.
struct RefusedFile {
    const char* what;
    std::function<void(Definition&, EffectFile&)> damage;
    std::string message;
    // Bytes cut from the end of the effect file (0: none).
    std::size_t cut = 0;
};

TEST_F(EffectFileTest, DamagedFilesAreFatalWithTheirMessage)
{
    // Root part event type 3 uses image 7 and model -5. The part's event type 6 uses image 0 and
    // model 7 among its parameters. With 8 images, 7 is the last valid image, so setting 8 or -1
    // trips the image check.
    const EffectFile good = File({R(P({Ev(0, 3, {7, -5, 0})}), {P({Ev(0, 6, {0, 7, 1, 0})})})});
    const std::vector<RefusedFile> cases = {
        {"definition magic", [](Definition& d, EffectFile&) { d.magic = 0x44534646; },
         "[L3DEffectManager::SetProp] システム定義ファイル \"effect/effdef.dat\" のヘッダが異常"},
        {"definition version 1", [](Definition& d, EffectFile&) { d.version = 1; },
         "[L3DEffectManager::SetProp] システム定義ファイル \"effect/effdef.dat\" のバージョンが異常"},
        {"index at the vertex count", [](Definition& d, EffectFile&) { d.models[1].indices = {0, 3, 1}; },
         "[L3DEffectManager::SetProp] システム定義ファイル \"effect/effdef.dat\" のモデル1の頂点番号が異常(3/3)"},
        {"effect magic", [](Definition&, EffectFile& f) { f.magic = 0; },
         "[L3DEffectManager::_LoadData] エフェクトファイル \"effect/effdata.dat\" のヘッダが異常"},
        {"effect version 4", [](Definition&, EffectFile& f) { f.version = 4; },
         "[L3DEffectManager::_LoadData] エフェクトファイル \"effect/effdata.dat\" のバージョンが古すぎる"},
        {"effect version 6", [](Definition&, EffectFile& f) { f.version = 6; },
         "[L3DEffectManager::_LoadData] エフェクトファイル \"effect/effdata.dat\" のバージョンが異常"},
        {"type 40", [](Definition&, EffectFile& f) { f.roots[0].parts[0].events.push_back(Ev(3, 40)); },
         "[L3DEffectManager::_LoadDataPart] 不明な種類40"},
        {"img at the count in a root part", [](Definition&, EffectFile& f) { f.roots[0].rootPart.events[0].params[0] = 8; },
         "[L3DEffectManager::_CheckImage] root0の1個目のeventにおいて使用イメージが異常(8/8)"},
        {"img -1 in a part", [](Definition&, EffectFile& f) { f.roots[0].parts[0].events[0].params[0] = -1; },
         "[L3DEffectManager::_CheckImage] root0/part0の1個目のeventにおいて使用イメージが異常(-1/8)"},
        {"model -6", [](Definition&, EffectFile& f) { f.roots[0].rootPart.events[0].params[1] = -6; },
         "[L3DEffectManager::_CheckModel] root0の1個目のeventにおいて使用モデルが異常(-6)"},
        {"model at the count", [](Definition&, EffectFile& f) { f.roots[0].parts[0].events[0].params[2] = 2; },
         "[L3DEffectManager::_CheckModel] root0/part0の1個目のeventにおいて使用モデルが異常(2)"},
        {"sequence last img", [](Definition&, EffectFile& f) {
             // The fifth parameter, 9, is the sequence's last image. It is checked against the 8
             // images even though the first image, 0, is valid.
             f.roots[0].parts[0].events.push_back(Ev(1, 4, {0, 9, 1, 0, 0}));
         }, "[L3DEffectManager::_CheckImage] root0/part0の2個目のeventにおいて使用イメージが異常(9/8)"},
        {"cut inside an event", [](Definition&, EffectFile&) {},
         "ファイル \"effect/effdata.dat\" を読み込めませんでした。", 6},
        {"cut inside the root part", [](Definition&, EffectFile&) {},
         "ファイル \"effect/effdata.dat\" を読み込めませんでした。", 40},
    };
    for (const RefusedFile& c : cases) {
        SCOPED_TRACE(c.what);
        Definition definition = StandardDefinition();
        EffectFile file = good;
        c.damage(definition, file);
        // Both files are rewritten per case, so each case starts from the good file with one
        // change.
        Put("effect/effdef.dat", tools::effect::WriteDefinition(definition));
        std::string bytes = tools::effect::WriteEffects(file);
        // Truncation leaves headers intact, so the failure comes from reading past the end, not
        // from a header check.
        bytes.resize(bytes.size() - c.cut);
        Put("effect/effdata.dat", bytes);
        const std::string message = Refusal([&] {
            manager.SetProp(lfmCurrentPack, "effect/effdef");
            manager.LoadData(Nnid(c.what), lfmCurrentPack, "effect/effdata");
        });
        EXPECT_EQ(message, c.message);
        // The head record may or may not exist after a refusal. Either way, it must hold no roots.
        EXPECT_EQ(manager.GetHeadData() ? manager.GetHeadData()->rootCount : 0u, 0u)
            << "a refused file keeps no roots";
    }
    // Errors inside parts and image checks also log which effect file they came from, without the
    // .dat suffix.
    EXPECT_THAT(capture.LogText(),
                HasSubstr("[L3DEffectManager::_LoadDataPart] エフェクトファイル \"effect/effdata\" 内でエラー発生"));
    EXPECT_THAT(capture.LogText(),
                HasSubstr("[L3DEffectManager::_CheckImage] エフェクトファイル \"effect/effdata\" 内でエラー発生"));
}

TEST_F(EffectFileTest, CountsBeyondTheBytesLeftAreRefusedBeforeAllocating)
{
    // Each count of the definition file in turn set to 0x7FFFFFFF in an
    // otherwise valid file: every one fails the same way and allocates
    // nothing large.
    const std::string good = tools::effect::WriteDefinition(StandardDefinition());
    // Offsets of T, I, M, the first V and the first N.
    const std::size_t offsets[] = {8, 15, 15 + 4 + 8 * 56, 15 + 8 + 8 * 56, 15 + 12 + 8 * 56 + 3 * 36};
    for (std::size_t offset : offsets) {
        SCOPED_TRACE(offset);
        std::string bytes = good;
        const std::uint32_t huge = 0x7FFFFFFF;
        for (std::size_t i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<char>(((huge >> (8 * i)) & 0xFF) ^ ((offset + i) & 0xFF));
        Put("effect/effdef.dat", bytes);
        EXPECT_EQ(Refusal([&] { manager.SetProp(lfmCurrentPack, "effect/effdef"); }),
                  "ファイル \"effect/effdef.dat\" を読み込めませんでした。");
        EXPECT_EQ(manager.files.imageCount, 0u);
    }
}

TEST_F(EffectFileTest, ATextureCountBeyondTheCapIsRefusedBeforeTheTable)
{
    // One byte a texture fits any file, but each takes a table entry and a
    // texture: 4097 are refused, 4096 load.
    Definition definition = StandardDefinition();
    // One more than the cap fails with a count check naming both numbers before any table exists.
    // The next load, with exactly the cap, succeeds.
    definition.textures.assign(L3D_EFFECT_MAX_TEXTURES + 1, 0);
    Put("effect/effdef.dat", tools::effect::WriteDefinition(definition));
    EXPECT_EQ(Refusal([&] { manager.SetProp(lfmCurrentPack, "effect/effdef"); }),
              "[L3DEffectManager::SetProp] システム定義ファイル \"effect/effdef.dat\" のテクスチャ数が多すぎる(4097/4096)");
    EXPECT_EQ(manager.files.textureCount, 0u);
    definition.textures.pop_back();
    Put("effect/effdef.dat", tools::effect::WriteDefinition(definition));
    manager.SetProp(lfmCurrentPack, "effect/effdef");
    EXPECT_EQ(manager.files.textureCount, L3D_EFFECT_MAX_TEXTURES);
}

TEST_F(EffectFileTest, KeyedRootsAndTheRootPartsFlags)
{
    UseDefinition();
    const Part owned = P({Ev(0, 0)}, PART_OWNED);
    const Part plain = P({Ev(0, 0)}, PART_ATTACHED);
    // Root flags are recomputed on load. An owned part, FOLLOW or OWNED on the root sets KEYED.
    // The root part's own flags are cleared, and a stored KEYED bit with none of these is dropped.
    const auto loaded = Load(File({
        R(P({Ev(0, 0)}), {plain, owned}),
        R(P({Ev(0, 0)}, PART_OWNED), {plain}),
        R(P({Ev(0, 0)}), {plain}, EFFECT_FOLLOW),
        R(P({Ev(0, 0)}), {}, EFFECT_OWNED | EFFECT_OPTIONAL),
        R(P({Ev(0, 0)}), {}, EFFECT_KEYED),
    }));
    ASSERT_EQ(loaded->rootCount, 5u);
    EXPECT_EQ(loaded->roots[0].flags, EFFECT_KEYED) << "an owned part keys its root";
    EXPECT_EQ(loaded->roots[1].flags, 0u) << "the root part's own flags never count";
    EXPECT_EQ(loaded->roots[1].rootPart.flags, 0u);
    EXPECT_EQ(loaded->roots[2].flags, EFFECT_FOLLOW | EFFECT_KEYED);
    EXPECT_EQ(loaded->roots[3].flags, EFFECT_OWNED | EFFECT_OPTIONAL | EFFECT_KEYED);
    EXPECT_EQ(loaded->roots[4].flags, 0u) << "a stored bit 16 is recomputed";
    EXPECT_EQ(loaded->roots[0].parts[1].flags, PART_OWNED);
}

TEST_F(EffectFileTest, EventsAreSortedByFrameAndAnglesBecomeRadiansAndQuaternions)
{
    UseDefinition();
    // Frames 9, -2, 3, 3 and -2 sort stably to types 23, 7, 25, 24 and 12.
    const auto loaded = Load(File({R(P({
        Ev(9, 12),
        Ev(-2, 23, {0, 0, 2, 180}),
        Ev(3, 25, {1, 0, 0, 0, 0, 0, 90, 45, 4}),
        Ev(3, 24, {0, 0, 0, 90}),
        Ev(-2, 7),
    }))}));
    const L3D_EFFECT_PARTDEF& part = loaded->roots[0].rootPart;
    ASSERT_EQ(part.eventCount, 5u);
    const std::uint32_t types[] = {23, 7, 25, 24, 12};
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(part.events[i].type, types[i]) << "sorted by frame, file order kept within a frame";
    const L3D_EFFECT_EVENT& turn = part.events[0];
    // Type 23 rotates 180 degrees about (0, 0, 2). The normalised axis times sin 90° gives z = 1,
    // and w = cos 90° = 0.
    EXPECT_NEAR(turn.F(2), 1.0f, 1e-6f) << "the axis is normalised";
    EXPECT_NEAR(turn.F(3), 0.0f, 1e-6f);
    // Parameters 6 and 7 of type 25 are multiplied from degrees to radians, while parameter 8
    // stays an integer.
    EXPECT_EQ(part.events[2].F(6), 90 * 0.017453292f);
    EXPECT_EQ(part.events[2].F(7), 45 * 0.017453292f);
    EXPECT_EQ(part.events[2].S(8), 4);
    // A zero-length axis gives the identity quaternion, with a zero vector part and w = 1.
    const L3D_EFFECT_EVENT& spin = part.events[3];
    EXPECT_EQ(spin.F(0), 0.0f);
    EXPECT_EQ(spin.F(3), 1.0f) << "an axis too short gives no rotation";
}

TEST_F(EffectFileTest, ASecondDefinitionUnloadsEveryEffectFileAndItsPlayingEffects)
{
    L3D_EFFECT_WORKROOT* root = PlayOne(File({R(P({Ev(0, 3, {0, 0, 0}), Ev(100, 0)}))}));
    ASSERT_NE(root, nullptr);
    // One Task step makes the effect actually run before the definition is replaced.
    manager.Task();
    // Loading a definition again unloads every effect file and stops its playing effects. The data
    // record stays, marked unloaded with no roots.
    UseDefinition();
    EXPECT_EQ(manager.activeHead, nullptr);
    EXPECT_FALSE(manager.GetHeadData());
    EXPECT_FALSE(data->loaded);
    EXPECT_EQ(data->rootCount, 0u);
    EXPECT_EQ(manager.files.imageCount, 8u);
    // Playing an unloaded record only logs and starts nothing, unlike a null record, which is
    // fatal.
    manager.Play(data.Get(), 0, 0, 1, kOrigin, kNoTurn, kUnit, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(manager.activeHead, nullptr) << "an unloaded file plays nothing";
    EXPECT_THAT(capture.LogText(), HasSubstr("[L3DEffectManager::Play] 解放済みのエフェクトデータ \"effect/effdata\""));
}

TEST_F(EffectFileTest, SoundGroupsAreCountedByTheFileThatKeepsThem)
{
    Put("se/tone.wav", ToneWave(100, 1000));
    for (const char* name : {"se/a", "se/b", "se/c"}) {
        tools::PrpWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Add({0, "tone", {}}, error)) << error;
        Put(std::string(name) + ".prp", writer.Build());
    }
    // Each group starts with one load from the test.
    const LSeGroupHandle a = Se().LoadGroup("se/a", 0);
    const LSeGroupHandle b = Se().LoadGroup("se/b", 0);
    const LSeGroupHandle c = Se().LoadGroup("se/c", 0);
    UseDefinition();
    const auto loaded = Load(File({}));

    const dbtl::DArray<LSeGroupHandle> first = SeGroups({a, b});
    // The file takes its own load of each listed group, so a reaches 2.
    manager.SetSeGroups(loaded.Get(), first);
    EXPECT_EQ(LSeManagerProbe(Se()).GetGroupLoads(a), 2u);

    const dbtl::DArray<LSeGroupHandle> second = SeGroups({b, c});
    // The test drops its own load of b, leaving the file's load as the only one.
    Se().UnloadGroup(b);
    // The file gives up a and takes c. It keeps b, which is in both lists, so b never drops to
    // zero while switching.
    manager.SetSeGroups(loaded.Get(), second);
    EXPECT_EQ(LSeManagerProbe(Se()).GetGroupLoads(a), 1u);
    EXPECT_EQ(LSeManagerProbe(Se()).GetGroupLoads(b), 1u) << "a group in both lists is never unloaded on the way";
    EXPECT_EQ(LSeManagerProbe(Se()).GetGroupLoads(c), 2u);
    EXPECT_EQ(loaded->seGroups.items[1], c);

    // Loading the definition again unloads the effect file, which gives back each group load it
    // held.
    manager.SetProp(lfmCurrentPack, "effect/effdef");
    EXPECT_EQ(LSeManagerProbe(Se()).GetGroupLoads(b), 0u) << "unloading the file gives its groups back";
    EXPECT_EQ(LSeManagerProbe(Se()).GetGroupLoads(c), 1u);
    EXPECT_EQ(loaded->seGroups.count, 0u);
    // A null record is refused with the same message Play uses for invalid data.
    EXPECT_EQ(Refusal([&] { manager.SetSeGroups(nullptr, second); }), "[L3DEffectManager::Play] 無効なエフェクトデータ");
}

} // namespace
} // namespace effect_test
