// Materials bound to shader options, textures shared through the renderer
// and instances made through the registered maker.
#include "base/dbtl/dtext.h"
#include "render/device/l3dtexture.h"
#include "render/renderer/l3d_renderer.h"
#include "tests/render/device/l3d_fake_fixture.h"
#include "tests/render/device/l3d_texture_support.h"
#include "tests/render/renderer/l3d_part_fixture.h"
#include "tests/render/renderer/l3d_renderer_fake_fixture.h"
#include "tests/render/renderer/l3d_renderer_test_support.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The names the texture callback was asked for, with the mipmap flag.
std::vector<std::pair<std::string, uint32_t>> asked;

// Records each request with its mipmap flag and hands back a fresh texture named after the
// request. That lets the tests see which name went to which texture unit, and in what order the
// requests came.
void recordingLoader(dbtl::rcptr<L3DTexture>& out, const L3D_OBJINST_LOADCONTEXT&, const char* name, uint32_t mipmap)
{
    asked.emplace_back(name, mipmap);
    out.Create();
    dbtl::DStrCopy(out->name, name);
}

// The length comes from strlen, so the reference never includes the terminating NUL.
L3D_NAMEREF nameRef(const char* text) { return L3D_NAMEREF{text, uint32_t(std::strlen(text))}; }

// Appends an option of `Option` with the two filters.
template <class Option>
Option& addOption(dbtl::DList<L3D_RENDERER_SHADEROPT>& options, const char* part, const char* material)
{
    // The option is created as its own derived type, so the fields of that kind can be filled in
    // through the returned reference.
    dbtl::rcptr<Option> option;
    option.Create();
    option->kind = Option::kKind;
    option->partFilter = nameRef(part);
    option->materialFilter = nameRef(material);
    // Appending at the tail keeps the order of addOption calls as the order in which the options
    // are matched. The returned reference relies on the list keeping the option after the local
    // pointer goes out of scope.
    options.AddTail(option);
    return *option;
}

class L3DMaterialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lErrSetMode(L3D_ERRMODE_SHOW);
        asked.clear();
        // Every test starts with an empty record and the recording loader installed; individual
        // tests may clear the callback.
        context.textureCallback = recordingLoader;
    }

    ErrorCapture capture;
    dbtl::DList<L3D_RENDERER_SHADEROPT> options;
    L3D_OBJINST_LOADCONTEXT context;
    L3D_ANIMINST_MAT material;
};

TEST_F(L3DMaterialTest, TheFirstOptionMatchingBothNamesWinsWithoutRegardToCase)
{
    addOption<L3D_RENDERER_SHADEROPT_NORMAL>(options, "ARM", "");
    auto& skin = addOption<L3D_RENDERER_SHADEROPT_TEXHIGHLIGHT>(options, "", "\"SKIN\"");
    skin.texture1 = nameRef("ramp");
    skin.texture2 = nameRef("spec");
    addOption<L3D_RENDERER_SHADEROPT_NORMAL>(options, "", "");
    auto& last = addOption<L3D_RENDERER_SHADEROPT_NORMAL>(options, "", "");

    // Arguments after the context: the material's own texture name, the part name, then the
    // material name. "ARM" does not match "Body". The quoted "SKIN" matches "Skin" once its quotes
    // are dropped and case is ignored. The own texture is requested with mipmap 1, the option's
    // two textures with mipmap 0.
    ASSERT_TRUE(material.Create(options, context, "body.png", "Body", "Skin"));
    EXPECT_EQ(material.option.Get(), &skin);
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, uint32_t>>{{"body.png", 1}, {"ramp", 0}, {"spec", 0}}));
    EXPECT_STREQ(material.textures[0]->name, "body.png");
    EXPECT_STREQ(material.textures[1]->name, "ramp");
    EXPECT_STREQ(material.textures[2]->name, "spec");

    // The part filter "ARM" takes the arm whatever its material; a third
    // name matches only the options without filters, the first of them.
    ASSERT_TRUE(material.Create(options, context, "", "arm", "Skin"));
    EXPECT_EQ(material.option.Get(), options.GetHead().Get());
    EXPECT_FALSE(material.textures[1]);
    // Neither named filter accepts "leg" or "cloth", so the first unfiltered option, a normal one,
    // is taken rather than the last.
    ASSERT_TRUE(material.Create(options, context, "", "leg", "cloth"));
    EXPECT_NE(material.option.Get(), &last);
    EXPECT_EQ(material.option->kind, 0u);

    // Nothing matches: false, and the material keeps what it had.
    dbtl::DList<L3D_RENDERER_SHADEROPT> narrow;
    addOption<L3D_RENDERER_SHADEROPT_NORMAL>(narrow, "arm", "skin");
    const L3D_RENDERER_SHADEROPT* before = material.option.Get();
    // "skins" does not match "skin", so filters compare whole names and not prefixes. On failure
    // the previously chosen option stays in place.
    EXPECT_FALSE(material.Create(narrow, context, "x", "arm", "skins"));
    EXPECT_EQ(material.option.Get(), before);
}

TEST_F(L3DMaterialTest, EachKindLoadsTheTexturesItNames)
{
    const struct {
        uint32_t kind;
        std::vector<std::string> loaded;  // after the material's own
    } cases[] = {{0, {}}, {1, {"high"}}, {2, {"fur"}}, {3, {"ramp"}}, {4, {"ramp", "spec"}}, {5, {"ramp", "fur2"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        options.RemoveAll();
        asked.clear();
        switch (c.kind) {
        case 0: addOption<L3D_RENDERER_SHADEROPT_NORMAL>(options, "", ""); break;
        case 1: addOption<L3D_RENDERER_SHADEROPT_HIGHLIGHT>(options, "", "").texture = nameRef("high"); break;
        case 2: addOption<L3D_RENDERER_SHADEROPT_FURLIGHT>(options, "", "").texture = nameRef("fur"); break;
        case 3: addOption<L3D_RENDERER_SHADEROPT_TEXLIGHT>(options, "", "").texture1 = nameRef("ramp"); break;
        case 4: {
            auto& o = addOption<L3D_RENDERER_SHADEROPT_TEXHIGHLIGHT>(options, "", "");
            o.texture1 = nameRef("ramp");
            o.texture2 = nameRef("spec");
            break;
        }
        default: {
            auto& o = addOption<L3D_RENDERER_SHADEROPT_TEXFURLIGHT>(options, "", "");
            o.texture1 = nameRef("ramp");
            o.texture2 = nameRef("fur2");
        }
        }
        ASSERT_TRUE(material.Create(options, context, "own", "p", "m"));
        std::vector<std::pair<std::string, uint32_t>> expected{{"own", 1}};
        for (const std::string& name : c.loaded) expected.emplace_back(name, 0);
        EXPECT_EQ(asked, expected);
        // Units 1 and 2 are filled exactly up to the number of textures the kind loads; for
        // example kind 3 fills unit 1 only.
        for (size_t unit = 1; unit < 3; ++unit) EXPECT_EQ(bool(material.textures[unit]), unit <= c.loaded.size());
    }
    // Without a callback every texture stays empty.
    context.textureCallback = nullptr;
    // With no callback, even the material's own texture is left empty, not just the option's.
    ASSERT_TRUE(material.Create(options, context, "own", "p", "m"));
    for (const auto& texture : material.textures) EXPECT_FALSE(texture);
    // A kind the renderer does not know is fatal.
    options.GetHead()->kind = 6;
    EXPECT_EQ(fatalText([&] { material.Create(options, context, "own", "p", "m"); }),
              "[L3D_ANIMINST_MAT::Create] 認識できないシェーダタイプ(6)");
}

class L3DRendererResourcesTest : public L3DFakeRendererTest {
protected:
    void TearDown() override
    {
        // The maker is unregistered before the base teardown so that the next test again starts
        // with no maker.
        l3dRegisterObjectInstanceMaker(nullptr);
        L3DFakeRendererTest::TearDown();
    }
};

TEST_F(L3DRendererResourcesTest, GetTextureLoadsOnceUnderPackAndNameAndSharesACountedTexture)
{
    pack->files["res/wall.png"] = pngOf(4, 4, false, pattern);
    dbtl::rcptr<L3DTexture> first;
    dbtl::rcptr<L3DTexture> second;
    // The two requests differ in case and in the mipmap flag, yet they share one texture: the
    // second request reuses the cached one whatever flag it asks for.
    renderer->GetTexture(first, "wall", number, false);
    renderer->GetTexture(second, "WALL", number, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(second.Get(), first.Get());
    // The stored name is the pack number, a slash, and the name in the case of the first request.
    EXPECT_EQ(std::string(first->name), std::to_string(number) + "/wall");
    EXPECT_EQ(device->textures.GetCount(), 1u);
    // Each holder counts: the first one giving its share up leaves the
    // texture to the others.
    EXPECT_EQ(first.UseCount(), 3);
    // The count of 3 is first, second and the renderer's own share. Releasing first and the
    // renderer leaves second as the only holder, and the device texture is still alive.
    first.Release();
    renderer->Release();
    EXPECT_EQ(second.UseCount(), 1);
    EXPECT_NE(second->texture, nullptr);
}

TEST_F(L3DRendererResourcesTest, ARendererThatReplacesAnotherSharesTheTexturesStillHeld)
{
    pack->files["res/wall.png"] = pngOf(4, 4, false, pattern);
    dbtl::rcptr<L3DTexture> held;
    renderer->GetTexture(held, "wall", number, false);
    renderer->Release();
    // The old renderer has given up its share, so held is the only holder until the new renderer
    // is asked.
    renderer = std::make_unique<L3DRenderer>();
    createRenderer();
    EXPECT_EQ(held.UseCount(), 1);

    dbtl::rcptr<L3DTexture> again;
    // The new renderer finds the texture that is still held, under a third spelling of the name,
    // and creates no second device texture.
    renderer->GetTexture(again, "Wall", number, false);
    EXPECT_EQ(again.Get(), held.Get());
    EXPECT_EQ(device->textures.GetCount(), 1u);
    // The new renderer and its caller count like every other holder.
    EXPECT_EQ(held.UseCount(), 3);
    held.Release();
    renderer->Release();
    EXPECT_EQ(again.UseCount(), 1);
    EXPECT_NE(again->texture, nullptr);
}

TEST_F(L3DRendererResourcesTest, InstancesComeFromTheRegisteredMakerAndAreListed)
{
    dbtl::rcptr<L3DObjectInstance> instance;
    L3D_OBJINST_LOADCONTEXT context;
    // With no maker registered, creating an instance goes through the fatal-error path.
    EXPECT_EQ(fatalText([&] { renderer->CreateObjectInstance(instance, {}, context); }),
              "[L3DRenderer::CreateObjectInstance] オブジェクトインスタンスを作成できない");

    // Statics, because a lambda without captures is needed to convert to the maker's
    // function-pointer type, and such a lambda can still reach statics.
    static L3DRenderer* madeFor;
    static L3D_RENDERER_NNID* madeWith;
    l3dRegisterObjectInstanceMaker([](dbtl::rcptr<L3DObjectInstance>& out, L3DRenderer& owner,
                                      const dbtl::rcptr<L3DObjectData>&,
                                      const L3D_OBJINST_LOADCONTEXT& given) -> L3DRendererInstance* {
        out.Create();
        madeFor = &owner;
        madeWith = given.nnid;
        return out.Get();
    });
    context.nnid = renderer->systemName;
    renderer->CreateObjectInstance(instance, {}, context);
    ASSERT_TRUE(instance);
    // The instance is listed in renderer->instances, yet its count stays at 1, so the list does
    // not add to the count.
    EXPECT_EQ(instance.UseCount(), 1);
    EXPECT_EQ(madeFor, renderer.get());
    EXPECT_EQ(madeWith, renderer->systemName);
    ASSERT_EQ(renderer->instances.GetCount(), 1u);
    EXPECT_EQ(renderer->instances.GetHead().Get(), instance.Get());
    renderer->Release();
    // Releasing the renderer marks each listed instance as released.
    EXPECT_TRUE(instance->released);
}

} // namespace
