#pragma once

#include "base/pack/lfm.h"
#include "model/l3d_model_makers.h"
#include "tests/base/memory_pack.h"
#include "tests/render/renderer/l3d_renderer_gl_fixture.h"

// A renderer on OpenGL with mipmaps, over a pack in memory that the test
// fills, with the model makers registered: what loading a model from its
// files through to its textures needs.
class L3DGlModelPackFixture : public L3DGlRendererFixture {
protected:
    L3DGlModelPackFixture() : L3DGlRendererFixture(32, L3D_CREATE_PREFER_WINDOW | L3D_CREATE_ALLOW_MIPMAP) {}

    void SetUp() override
    {
        lfmTerm();
        pack.Create();
        lfmRegistOverride(pack);
        lfmCurrentPack = lfmRegistPack("");
        l3dRegisterModelMakers();
        L3DGlRendererFixture::SetUp();
    }

    void TearDown() override
    {
        L3DGlRendererFixture::TearDown();
        l3dUnregisterModelMakers();
        lfmTerm();
    }

    dbtl::rcptr<MemoryPack> pack;
};
