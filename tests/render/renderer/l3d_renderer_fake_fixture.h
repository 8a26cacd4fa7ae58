#pragma once

#include <memory>

#include "render/renderer/l3d_renderer.h"
#include "tests/render/device/l3d_pack_fixture.h"
#include "tests/render/renderer/l3d_renderer_test_support.h"

// A renderer on a windowed device over the fake back end, made with the
// marked shader sources, and pack "res" served from memory.
class L3DFakeRendererTest : public L3DFakePackTest {
protected:
    void SetUp() override
    {
        L3DFakePackTest::SetUp();
        createWindowed();
        createRenderer();
    }

    void TearDown() override
    {
        renderer.reset();
        L3DFakePackTest::TearDown();
    }

    // Makes `renderer` on the device with the marked shader sources.
    void createRenderer()
    {
        dbtl::DData stream;
        openMemory(stream, "sys/renderer.csa", shaderContainerWithout(markedShaderSources(), ""));
        renderer->Create(dbtl::rcptr<L3DDevice>::Unowned(device.get()), {}, stream);
    }

    std::unique_ptr<L3DRenderer> renderer = std::make_unique<L3DRenderer>();
};
