#pragma once

#include <memory>

#include "render/renderer/l3d_renderer.h"
#include "tests/render/device/l3d_gl_fixture.h"
#include "tests/render/renderer/l3d_renderer_test_support.h"

// A renderer made from the built shader container on the headless OpenGL
// device; skipped where that cannot run.
class L3DGlRendererFixture : public L3DGlDeviceFixture {
protected:
    explicit L3DGlRendererFixture(uint32_t size, uint32_t createFlags = L3D_CREATE_PREFER_WINDOW)
        : L3DGlDeviceFixture(size, createFlags) {}

    void SetUp() override
    {
        L3DGlDeviceFixture::SetUp();
        if (skippedOrFailed()) return;
        dbtl::DData csa;
        openMemory(csa, "sys/renderer.csa", builtRendererCsa());
        renderer = std::make_unique<L3DRenderer>();
        renderer->Create(dbtl::rcptr<L3DDevice>::Unowned(&device), {}, csa);
    }

    void TearDown() override
    {
        renderer.reset();
        L3DGlDeviceFixture::TearDown();
    }

    std::unique_ptr<L3DRenderer> renderer;
};
