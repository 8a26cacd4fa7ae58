#pragma once

// The sprite layer on a System with the engine's device and renderer, over
// the fake back end (exact draws and states) or headless OpenGL (pixels
// read back). Files come from a pack in memory: the built shader container
// and the pictures a test puts there.
#include "game/config/config.h"
#include "game/run/run_globals.h"
#include "game/sprite/sprite_manager.h"
#include "game/system/system.h"

#include "tests/game/game_test_support.h"
#include "tests/render/device/l3d_texture_support.h"
#include "tests/platform/d3d/d3d9_read_back.h"
#include "tests/render/renderer/l3d_renderer_test_support.h"

#include "base/lerr/lerr.h"
#include "base/pack/lfm.h"
#include "platform/d3d/fake/fake_system.h"
#include "platform/d3d/gl/egl_screen.h"
#include "platform/d3d/gl/gl_driver.h"
#include "platform/launcher/kovmsw_config.h"
#include "platform/win/client_rect.h"
#include "model/l3d_model_makers.h"
#include "render/device/l3dadapter.h"
#include "render/renderer/l3d_renderer.h"

#include <cstring>
#include <memory>
#include <vector>

namespace spritetest {

constexpr uint32_t kScreen = 64;

enum class Backend { Fake, Gl };

class SpriteFixture : public gametest::GameTest {
protected:
    explicit SpriteFixture(Backend backend) : backend_(backend) {}

    void SetUp() override
    {
        if (backend_ == Backend::Gl) {
            const std::string& reason = d3d9::headlessGlUnavailableReason();
            if (!reason.empty())
                GTEST_SKIP() << "headless OpenGL is unavailable: " << reason;
        }
        GameTest::SetUp();
        lErrSetMode(L3D_ERRMODE_DEFER);
        IDirect3D9* d3d = nullptr;
        if (backend_ == Backend::Gl) {
            d3d9::HeadlessScreenSettings settings;
            settings.clientWidth = kScreen;
            settings.clientHeight = kScreen;
            screen = std::make_shared<d3d9::HeadlessScreen>(settings);
            win::setClientSizeProvider(screen);
            d3d = d3d9::createGlDirect3D(screen);
        } else {
            fake->adapters.push_back(d3d9::FakeAdapter::typical());
            fake->windowWidth = kScreen;
            fake->windowHeight = kScreen;
            win::setClientSizeProvider(fake);
            d3d = d3d9::createFakeDirect3D(fake);
        }
        ASSERT_NE(d3d, nullptr);
        l3dInit(d3d);
        d3d->Release();
        pack.Create();
        pack->files["sys/renderer.csa"] = builtRendererCsa();
        lfmRegistOverride(pack);
        packNumber = lfmRegistPack("");
        config.video = KOVRA_MSW_VIDEO_SETTING{KOV_MSW_VIDEO_VALID, 0, {KOV_MSW_VIDEO_WINDOW, kScreen, kScreen, 0}};
        system = std::make_unique<System>();
        system->setConfig(&config);
        system->device().Create(testWindow(), 0, 0, 0, 0, L3D_CREATE_PREFER_WINDOW | L3D_CREATE_ALLOW_MIPMAP);
        l3dRegisterModelMakers();
        system->resetRenderer();
        sprites.create(system.get());
        ready = true;
    }

    void TearDown() override
    {
        lErrSetMode(errorMode_);
        if (!ready)
            return;
        sprites.destroy();
        system.reset();
        l3dUnregisterModelMakers();
        lfmTerm();
        l3dTerm();
        win::setClientSizeProvider(nullptr);
        GameTest::TearDown();
    }

    void put(const std::string& name, const std::string& bytes) { pack->files[name] = bytes; }

    IDirect3DDevice9* device() const { return system->device().device; }

    // One frame of the sprite layer over a cleared back buffer; on OpenGL
    // the back buffer is read back for pixel().
    void drawFrame(uint32_t background = 0xFF000000)
    {
        device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
        device()->BeginScene();
        sprites.draw();
        device()->EndScene();
        if (backend_ == Backend::Gl)
            readBack();
    }

    // The colour of one back-buffer pixel of the last frame (X8R8G8B8).
    uint32_t pixel(uint32_t x, uint32_t y) const { return pixels_[y * kScreen + x] & 0x00FFFFFF; }

    std::shared_ptr<d3d9::FakeSystem> fake = std::make_shared<d3d9::FakeSystem>();
    std::shared_ptr<d3d9::HeadlessScreen> screen;
    dbtl::rcptr<MemoryPack> pack;
    Config config;
    std::unique_ptr<System> system;
    SpriteManager sprites;
    bool ready = false;

private:
    void readBack()
    {
        d3d9test::ReadBack frame = d3d9test::readBack(device());
        ASSERT_EQ(frame.width, kScreen);
        ASSERT_EQ(frame.height, kScreen);
        pixels_ = std::move(frame.pixels);
    }

    Backend backend_;
    // The error mode before the fixture deferred message boxes: the tests
    // after this one see boxes as they expect.
    uint32_t errorMode_ = lErrGetMode();
    std::vector<uint32_t> pixels_;
};

} // namespace spritetest
