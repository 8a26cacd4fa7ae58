// What one model's textures may cost: a model whose every material group
// names a texture of its own is charged for each texture made while it is
// built, its mip chain included, and refused past its budget naming the file;
// the textures it keeps hold their texels once (the driver's copy, itself
// made once), and its loading holds little more at its worst. Every model's
// textures and the effect definition's share the device's one total besides.
#include "model/effect/l3d_effect_manager.h"
#include "model/effect/l3d_effect_texture.h"
#include "model/instance/l3d_object_instance.h"
#include "platform/d3d/format_info.h"
#include "render/device/l3dtexture.h"
#include "tests/base/heap_in_use.h"
#include "tests/base/heap_peak.h"
#include "tests/model/model_pack_gl_fixture.h"
#include "tests/model/model_test_support.h"
#include "tests/render/renderer/l3d_renderer_test_support.h"
#include "tools/dgt/png_encoder.h"
#include "tools/effect/effect_writer.h"
#include "tools/modelgen/model_builder.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using tools::modelgen::AddMaterialGroup;
using tools::modelgen::Box;
using tools::modelgen::NamedPart;
using tools::modelgen::WriteCompiledModel;

constexpr std::uint32_t kBudgetSide = 256;
constexpr std::uint32_t kBudgetGroups = 8;
// A 256 x 256 texture of four bytes a texel and its levels down to 1 x 1.
constexpr std::uint64_t kTextureBytes = 4 * (65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1);

void FindBudgetTexture(dbtl::rcptr<L3DTexture>& out, const L3D_OBJINST_LOADCONTEXT& context, const char* name,
                       std::uint32_t mipmap)
{
    context.renderer->GetTexture(out, (std::string("budget/") + name + ".png").c_str(), lfmCurrentPack, mipmap != 0);
}

class TextureBudgetGlTest : public L3DGlModelPackFixture {
protected:
    void SetUp() override
    {
        L3DGlModelPackFixture::SetUp();
        if (skippedOrFailed()) return;
        writeModel("");
    }

    // A picture of the budget's side in a plain colour, which its PNG holds
    // in a few hundred bytes.
    static std::string plainPng(std::uint32_t colour)
    {
        const std::vector<std::uint8_t> rows(std::size_t{kBudgetSide} * kBudgetSide * 3,
                                             static_cast<std::uint8_t>(colour));
        std::string png;
        std::string error;
        EXPECT_TRUE(tools::EncodePng(kBudgetSide, kBudgetSide, false, rows, png, error)) << error;
        return png;
    }

    // One part whose every material group names a texture of its own; the
    // model and its textures are named from `prefix` on.
    void writeModel(const std::string& prefix)
    {
        tools::l3do::Model model;
        model.name = "budget";
        tools::l3do::Part part = NamedPart("body");
        for (std::uint32_t i = 0; i < kBudgetGroups; ++i) {
            const std::string texture = prefix + "t" + std::to_string(i);
            const float x = static_cast<float>(i);
            AddMaterialGroup(part, texture, texture, Box({x, 0, 0}, {x + 0.5f, 0.5f, 0.5f}));
            pack->files["budget/" + texture + ".png"] = plainPng(20 * i);
        }
        model.parts.push_back(std::move(part));
        pack->files["budget/" + prefix + "model.dgo"] = WriteCompiledModel(model);
    }

    dbtl::rcptr<L3DObjectInstance> load(const L3D_OBJINST_LOADCONTEXT& context, const std::string& prefix = "")
    {
        dbtl::rcptr<L3DObjectData> data;
        data.Create();
        dbtl::DData stream;
        lfmOpenPackData(lfmCurrentPack, stream, ("budget/" + prefix + "model.dgo").c_str());
        data->Load(stream);
        dbtl::rcptr<L3DObjectInstance> instance;
        renderer->CreateObjectInstance(instance, data, context);
        return instance;
    }

    L3D_OBJINST_LOADCONTEXT context() const
    {
        L3D_OBJINST_LOADCONTEXT made;
        made.textureCallback = &FindBudgetTexture;
        made.renderer = renderer.get();
        return made;
    }
};

TEST_F(TextureBudgetGlTest, EveryTextureMadeForAModelIsChargedToItsBudgetOfTheRealFigure)
{
    if (skippedOrFailed()) return;
    EXPECT_EQ(L3D_OBJINST_LOADCONTEXT{}.textureBudget, std::uint64_t{256} << 20);
    ASSERT_EQ(d3d9::findFormat(device.colorTextureFormat)->blockBytes, 4u);
    const dbtl::rcptr<L3DObjectInstance> first = load(context());
    EXPECT_EQ(first->textureBudget.limit, std::uint64_t{256} << 20);
    EXPECT_EQ(first->textureBudget.spent, kBudgetGroups * kTextureBytes);
    EXPECT_EQ(device.textures.GetCount(), kBudgetGroups);
    // A second instance shares the textures the first made: they cost it
    // nothing.
    const dbtl::rcptr<L3DObjectInstance> second = load(context());
    EXPECT_EQ(second->textureBudget.spent, 0u);
    EXPECT_EQ(device.textures.GetCount(), kBudgetGroups);
}

TEST_F(TextureBudgetGlTest, ATexturePastTheBudgetIsRefusedNamingItsFileBeforeItIsMade)
{
    if (skippedOrFailed()) return;
    struct Case {
        std::uint64_t budget;
        std::uint32_t made;
    } cases[] = {
        {3 * kTextureBytes, 3},
        {3 * kTextureBytes + kTextureBytes - 1, 3},
        {kTextureBytes - 1, 0},
        {kBudgetGroups * kTextureBytes, kBudgetGroups},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        renderer->textures.RemoveAll();
        L3D_OBJINST_LOADCONTEXT limited = context();
        limited.textureBudget = c.budget;
        const std::string fatal = FatalOf([&] { load(limited); }, "loaded");
        if (c.made == kBudgetGroups) {
            EXPECT_EQ(fatal, "loaded");
        } else {
            EXPECT_THAT(fatal, ::testing::StartsWith("[L3DDevice::CreateTexture]"));
            EXPECT_THAT(fatal, ::testing::HasSubstr("\"budget/t" + std::to_string(c.made) + ".png\""));
            EXPECT_THAT(fatal, ::testing::HasSubstr(std::to_string(c.budget)));
        }
        EXPECT_EQ(device.textures.GetCount(), c.made);
    }
}

// Two models and the effect definition draw on one total: a texture past it
// is refused naming its file, none made for it, and what a released model
// held is given back for the next to take.
TEST_F(TextureBudgetGlTest, EveryModelsAndTheEffectDefinitionsTexturesShareTheDevicesTotal)
{
    if (skippedOrFailed()) return;
    writeModel("a/");
    writeModel("b/");
    constexpr std::uint32_t kEffectTextures = 4;
    tools::effect::Definition definition;
    definition.textures.assign(kEffectTextures, 1);
    for (std::uint32_t i = 0; i < kEffectTextures; ++i)
        pack->files["effect/fx" + std::to_string(i) + ".png"] = plainPng(40 * i);
    pack->files["effect/fx.dat"] = tools::effect::WriteDefinition(definition);
    device.textureTotal.limit = (2 * kBudgetGroups + 2) * kTextureBytes;

    dbtl::rcptr<L3DObjectInstance> a = load(context(), "a/");
    const dbtl::rcptr<L3DObjectInstance> b = load(context(), "b/");
    EXPECT_EQ(a->textureBudget.spent, kBudgetGroups * kTextureBytes);
    EXPECT_EQ(b->textureBudget.spent, kBudgetGroups * kTextureBytes);
    EXPECT_EQ(device.textureTotal.spent, 2 * kBudgetGroups * kTextureBytes);

    L3DEffectManager effects;
    effects.Create(*renderer);
    l3dInstallRendererTextureGetter();
    const std::string fatal = FatalOf([&] { effects.SetProp(lfmCurrentPack, "effect/fx"); }, "loaded");
    EXPECT_THAT(fatal, ::testing::StartsWith("[L3DDevice::CreateTexture] テクスチャ\"effect/fx2.png\""));
    EXPECT_THAT(fatal, ::testing::HasSubstr(std::to_string(device.textureTotal.limit)));
    EXPECT_EQ(device.textures.GetCount(), 2 * kBudgetGroups + 2);
    EXPECT_EQ(device.textureTotal.spent, (2 * kBudgetGroups + 2) * kTextureBytes);

    // The first model gone, and with it the renderer's hold on what it
    // loaded, the definition's textures fit.
    a.Release();
    renderer->textures.RemoveAll();
    EXPECT_EQ(device.textureTotal.spent, kBudgetGroups * kTextureBytes);
    EXPECT_EQ(FatalOf([&] { effects.SetProp(lfmCurrentPack, "effect/fx"); }, "loaded"), "loaded");
    EXPECT_EQ(effects.files.textureCount, kEffectTextures);
    EXPECT_EQ(device.textureTotal.spent, (kBudgetGroups + kEffectTextures) * kTextureBytes);
    effects._Release();
    l3dSetEffectTextureGetter(nullptr);
}

TEST_F(TextureBudgetGlTest, AModelsTexturesHoldTheirTexelsOnceAndTheLoadLittleMoreAtItsWorst)
{
    if (skippedOrFailed()) return;
    if (!heaptest::HeapPeak::available()) GTEST_SKIP() << "the heap's peak is counted only under the sanitizer";
    // What the driver holds for the textures: as many made and never
    // written, which the layer holds no copy of.
    std::size_t before = heaptest::heapInUse();
    {
        std::vector<dbtl::rcptr<L3DTexture>> bare(kBudgetGroups);
        for (std::uint32_t i = 0; i < kBudgetGroups; ++i)
            device.CreateTexture(bare[i], ("bare" + std::to_string(i)).c_str(), kBudgetSide, kBudgetSide, false, true);
        const std::size_t driverBytes = heaptest::heapInUse() - before;
        bare.clear();
        // The driver itself holds each texture's chain once, not a first
        // level of its own besides.
        EXPECT_LT(driverBytes, kBudgetGroups * kTextureBytes * 5 / 4);

        before = heaptest::heapInUse();
        dbtl::rcptr<L3DObjectInstance> instance;
        std::size_t peak = 0;
        {
            const heaptest::HeapPeak watch;
            instance = load(context());
            peak = watch.peak();
        }
        const std::size_t kept = heaptest::heapInUse() - before;
        EXPECT_LT(kept, driverBytes + kTextureBytes);
        EXPECT_LT(peak, driverBytes + 3 * kTextureBytes);
    }
}

} // namespace
