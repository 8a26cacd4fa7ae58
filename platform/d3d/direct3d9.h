#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3d/driver.h"
#include "platform/d3d/object9.h"

class IDirect3DDevice9;

// The entry object: adapters, their modes, formats and capabilities, and the
// making of devices. Made by Direct3DCreate9 (entry.h) over a back end.
class IDirect3D9 : public d3d9::Object {
public:
    // Takes the back end; null without one.
    static IDirect3D9* create(std::unique_ptr<d3d9::Driver> driver);

    uint32_t GetAdapterCount();
    HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier);
    uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format);
    HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* displayMode);
    HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* displayMode);
    HRESULT CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            int32_t windowed);
    // The two checks below need a real adapter format: D3DFMT_UNKNOWN is an
    // invalid call, as in Direct3D.
    HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat);
    HRESULT CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat);
    HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps);
    // Completes the caller's present parameters as the device takes them.
    HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, uint32_t behaviorFlags,
                         D3DPRESENT_PARAMETERS* presentationParameters, IDirect3DDevice9** device);

    d3d9::Driver& driver() { return *driver_; }

private:
    explicit IDirect3D9(std::unique_ptr<d3d9::Driver> driver);
    void finalRelease() override;

    HRESULT createDevice(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, uint32_t behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device);

    std::unique_ptr<d3d9::Driver> driver_;
};
