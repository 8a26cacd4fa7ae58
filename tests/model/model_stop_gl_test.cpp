// The end of a run during a model's load: its textures load one after
// another, and the run's end does not wait for the rest of them.
#include "base/kov/kovrunending.h"
#include "base/lerr/lexcept_game.h"
#include "model/instance/l3d_object_instance.h"
#include "render/device/l3dtexture.h"
#include "tests/base/error_capture.h"
#include "tests/model/model_pack_gl_fixture.h"
#include "tools/dgt/png_encoder.h"
#include "tools/modelgen/model_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using tools::modelgen::AddMaterialGroup;
using tools::modelgen::Box;
using tools::modelgen::NamedPart;
using tools::modelgen::WriteCompiledModel;

constexpr std::uint32_t kGroups = 6;
constexpr std::uint32_t kSide = 64;

void FindStageTexture(dbtl::rcptr<L3DTexture>& out, const L3D_OBJINST_LOADCONTEXT& context, const char* name,
                      std::uint32_t mipmap)
{
    context.renderer->GetTexture(out, (std::string("stage/") + name + ".png").c_str(), lfmCurrentPack, mipmap != 0);
}

// The run is ending once the device holds `stopAfter` textures.
L3DDevice* watchedDevice = nullptr;
std::uint32_t stopAfter = 0;

bool EndingAfterSomeTextures()
{
    return watchedDevice->textures.GetCount() >= stopAfter;
}

class ModelStopGlTest : public L3DGlModelPackFixture {
protected:
    void SetUp() override
    {
        L3DGlModelPackFixture::SetUp();
        if (skippedOrFailed()) return;
        writeStage();
    }

    void TearDown() override
    {
        kovRunEndingSetQuery(nullptr);
        L3DGlModelPackFixture::TearDown();
    }

    // A stage of one part whose every material group has a texture of its
    // own.
    void writeStage()
    {
        tools::l3do::Model model;
        model.name = "stage";
        tools::l3do::Part part = NamedPart("floor");
        for (std::uint32_t i = 0; i < kGroups; ++i) {
            const std::string texture = "t" + std::to_string(i);
            const float x = static_cast<float>(i);
            AddMaterialGroup(part, texture, texture, Box({x, 0, 0}, {x + 0.5f, 0.5f, 0.5f}));
            const std::vector<std::uint8_t> rows(std::size_t{kSide} * kSide * 3, static_cast<std::uint8_t>(30 * i));
            std::string png;
            std::string error;
            ASSERT_TRUE(tools::EncodePng(kSide, kSide, false, rows, png, error)) << error;
            pack->files["stage/" + texture + ".png"] = png;
        }
        model.parts.push_back(std::move(part));
        pack->files["stage/model.dgo"] = WriteCompiledModel(model);
    }

    void load()
    {
        dbtl::rcptr<L3DObjectData> data;
        data.Create();
        dbtl::DData stream;
        lfmOpenPackData(lfmCurrentPack, stream, "stage/model.dgo");
        data->Load(stream);
        L3D_OBJINST_LOADCONTEXT context;
        context.textureCallback = &FindStageTexture;
        context.renderer = renderer.get();
        dbtl::rcptr<L3DObjectInstance> instance;
        renderer->CreateObjectInstance(instance, data, context);
    }
};

// The run's end, however far the load has come, leaves it before the next
// texture, as the game's end leaves (LExceptGame), with nothing reported:
// no texture is blamed and no error box is kept.
TEST_F(ModelStopGlTest, TheRunsEndLeavesAModelsLoadBeforeItsNextTexture)
{
    if (skippedOrFailed()) return;
    watchedDevice = &device;
    kovRunEndingSetQuery(EndingAfterSomeTextures);
    for (const std::uint32_t made : {0u, 1u, 4u}) {
        SCOPED_TRACE(made);
        renderer->textures.RemoveAll();
        ASSERT_EQ(device.textures.GetCount(), 0u);
        stopAfter = made;
        ErrorCapture capture;
        EXPECT_THROW(load(), LExceptGame);
        EXPECT_EQ(device.textures.GetCount(), made);
        EXPECT_EQ(capture.LogText(), "");
        EXPECT_TRUE(ErrorCapture::boxes().empty());
    }
}

} // namespace
