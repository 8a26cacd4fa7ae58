#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/d3d/fake/fake_system.h"
#include "platform/win/client_rect.h"
#include "render/device/l3dadapter.h"
#include "render/device/l3ddevice.h"
#include "tests/render/device/l3d_test_support.h"

// What a full-screen device is created with.
inline constexpr uint32_t kFullScreenFlags = L3D_CREATE_ALLOW_DXT | L3D_CREATE_ALLOW_MIPMAP;

// The engine's device layer over the fake back end: one typical adapter
// unless a test scripts others before open(); the fake system answers the
// window's client size. Tear-down destroys the device, closes the layer and
// checks that nothing was left alive.
class L3DFakeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lErrSetMode(L3D_ERRMODE_SHOW);
        system->adapters.push_back(d3d9::FakeAdapter::typical());
        win::setClientSizeProvider(system);
    }

    void TearDown() override
    {
        device.reset();
        l3dTerm();
        win::setClientSizeProvider(nullptr);
        EXPECT_EQ(system->liveObjects(), 0);
        EXPECT_EQ(system->liveDevices, 0);
    }

    // Opens the layer over the fake, handing it the only reference, also
    // when the opening is fatal.
    void open()
    {
        IDirect3D9* d3d = d3d9::createFakeDirect3D(system);
        ASSERT_NE(d3d, nullptr);
        struct Drop {
            IDirect3D9* d3d;
            ~Drop() { d3d->Release(); }
        } drop{d3d};
        l3dInit(d3d);
    }

    // A windowed device as the system makes it for its windowed video kind.
    void createWindowed(uint32_t flags = L3D_CREATE_PREFER_WINDOW | L3D_CREATE_ALLOW_DXT | L3D_CREATE_ALLOW_MIPMAP)
    {
        open();
        device->Create(testWindow(), 0, 0, 0, 0, flags);
        ASSERT_NE(device->device, nullptr);
    }

    // The calls made since the last mark.
    std::vector<std::string> callsSinceMark() const
    {
        const auto& all = system->log.entries();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(mark_), all.end());
    }
    void markCalls() { mark_ = system->log.entries().size(); }

    ErrorCapture capture;
    std::shared_ptr<d3d9::FakeSystem> system = std::make_shared<d3d9::FakeSystem>();
    std::unique_ptr<L3DDevice> device = std::make_unique<L3DDevice>();

private:
    size_t mark_ = 0;
};
