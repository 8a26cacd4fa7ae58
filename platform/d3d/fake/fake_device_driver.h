#pragma once

#include <memory>

#include "platform/d3d/driver.h"
#include "platform/d3d/fake/fake_system.h"

namespace d3d9 {

// The GPU side of a device on the fake: scripted answers, live-object
// counts, copies of every draw, and clears written into the target's pixels.
class FakeDeviceDriver : public DeviceDriver {
public:
    FakeDeviceDriver(std::shared_ptr<FakeSystem> system, uint32_t adapter, HWND window);
    ~FakeDeviceDriver() override;

    HRESULT testCooperativeLevel() override;
    HRESULT reset(D3DPRESENT_PARAMETERS& params) override;
    HRESULT present() override;
    uint32_t availableTextureMemory() override;
    HRESULT evictManagedResources() override;
    HRESULT createObject(DeviceChild& object) override;
    void destroyObject(DeviceChild& object) override;
    HRESULT lock(IDirect3DResource9& resource, uint32_t level, uint32_t flags) override;
    void unlockSurface(IDirect3DResource9& resource, uint32_t level, const RECT& written) override;
    void unlockBuffer(IDirect3DResource9& resource, uint32_t offset, uint32_t size) override;
    // The fake draws nothing from its textures and keeps no copy of them: the
    // layer's copy is the only one.
    bool keepsTextureLevels() const override { return false; }
    void readTextureLevel(IDirect3DResource9&, uint32_t, uint8_t*) override {}
    HRESULT clear(const DeviceState& state, std::span<const RECT> rects, uint32_t flags, D3DCOLOR color, float z,
                  uint32_t stencil) override;
    HRESULT draw(const DeviceState& state, const DrawCall& call) override;
    HRESULT copyRenderTarget(IDirect3DSurface9& source, IDirect3DSurface9& destination) override;
    HRESULT validate(const DeviceState& state) override;
    void prepareStreams() override {}

private:
    std::shared_ptr<FakeSystem> system_;
    uint32_t adapter_;
    HWND window_;
};

// Fills a zero windowed back-buffer size from the window's client size and an
// unknown windowed format from the desktop.
void completeFakeParameters(FakeSystem& system, uint32_t adapter, HWND window, D3DPRESENT_PARAMETERS& params);

}  // namespace d3d9
