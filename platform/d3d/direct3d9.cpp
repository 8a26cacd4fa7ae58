// Graphics device: the entry object (adapters, their modes, formats and capabilities) and the making of devices.

#include "platform/d3d/direct3d9.h"

#include <bit>

#include "platform/d3d/device9.h"
#include "platform/d3d/present_parameters.h"

namespace {

// createDevice requires exactly one of these three vertex-processing bits.
constexpr uint32_t kVertexProcessingFlags =
    D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;

}  // namespace

// With no back end, nothing is constructed and the caller gets null.
IDirect3D9* IDirect3D9::create(std::unique_ptr<d3d9::Driver> driver)
{
    if (!driver) return nullptr;
    return new IDirect3D9(std::move(driver));
}

// The base class is initialised before driver_, so `driver` still owns the back end when its call
// log is read.
IDirect3D9::IDirect3D9(std::unique_ptr<d3d9::Driver> driver)
    : Object(driver->callLog(), "d3d"), driver_(std::move(driver))
{
}

void IDirect3D9::finalRelease() { delete this; }

uint32_t IDirect3D9::GetAdapterCount()
{
    record(S_OK, "GetAdapterCount");
    return driver_->adapterCount();
}

// The identifier is zeroed before the back end fills it, so any field it leaves unset reads as
// zero. `flags` is only logged. Like every call here, the result is recorded whether it succeeds
// or fails.
HRESULT IDirect3D9::GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    if (identifier && adapter < driver_->adapterCount()) {
        *identifier = D3DADAPTER_IDENTIFIER9{};
        hr = driver_->adapterIdentifier(adapter, *identifier);
    }
    record(hr, "GetAdapterIdentifier", adapter, d3d9::Hex{flags});
    return hr;
}

// A bad adapter gives a count of 0 rather than an error, and the back end is asked only about
// adapters below adapterCount().
uint32_t IDirect3D9::GetAdapterModeCount(uint32_t adapter, D3DFORMAT format)
{
    record(S_OK, "GetAdapterModeCount", adapter, format);
    return adapter < driver_->adapterCount() ? driver_->modeCount(adapter, format) : 0;
}

// The mode index is checked against modeCount, so the back end only sees valid indices. With 5
// modes, for example, mode 5 is an invalid call.
HRESULT IDirect3D9::EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* displayMode)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    if (displayMode && adapter < driver_->adapterCount() && mode < driver_->modeCount(adapter, format)) {
        hr = driver_->mode(adapter, format, mode, *displayMode);
    }
    record(hr, "EnumAdapterModes", adapter, format, mode);
    return hr;
}

HRESULT IDirect3D9::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* displayMode)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    if (displayMode && adapter < driver_->adapterCount()) hr = driver_->displayMode(adapter, *displayMode);
    record(hr, "GetAdapterDisplayMode", adapter);
    return hr;
}

HRESULT IDirect3D9::CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                    D3DFORMAT backBufferFormat, int32_t windowed)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    if (adapter < driver_->adapterCount()) {
        // Any nonzero `windowed` value counts as windowed.
        hr = driver_->checkDeviceType(adapter, type, displayFormat, backBufferFormat, windowed != 0);
    }
    record(hr, "CheckDeviceType", adapter, type, displayFormat, backBufferFormat, windowed);
    return hr;
}

HRESULT IDirect3D9::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    if (adapter < driver_->adapterCount() && adapterFormat != D3DFMT_UNKNOWN) {
        hr = driver_->checkDeviceFormat(adapter, type, adapterFormat, usage, resourceType, checkFormat);
    }
    record(hr, "CheckDeviceFormat", adapter, type, adapterFormat, d3d9::Hex{usage}, resourceType, checkFormat);
    return hr;
}

HRESULT IDirect3D9::CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    if (adapter < driver_->adapterCount() && adapterFormat != D3DFMT_UNKNOWN) {
        hr = driver_->checkDepthStencilMatch(adapter, type, adapterFormat, renderTargetFormat, depthStencilFormat);
    }
    record(hr, "CheckDepthStencilMatch", adapter, type, adapterFormat, renderTargetFormat, depthStencilFormat);
    return hr;
}

HRESULT IDirect3D9::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    if (caps && adapter < driver_->adapterCount()) {
        *caps = D3DCAPS9{};
        hr = driver_->deviceCaps(adapter, type, *caps);
    }
    record(hr, "GetDeviceCaps", adapter, type);
    return hr;
}

// The created device is logged only on success. `Windowed` is logged as false when no parameters
// were given.
HRESULT IDirect3D9::CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, uint32_t behaviorFlags,
                                 D3DPRESENT_PARAMETERS* presentationParameters, IDirect3DDevice9** device)
{
    const HRESULT hr = createDevice(adapter, type, focusWindow, behaviorFlags, presentationParameters, device);
    recordCreated(hr, SUCCEEDED(hr) ? *device : nullptr, "CreateDevice", adapter, type, d3d9::Hex{behaviorFlags},
                  presentationParameters && presentationParameters->Windowed != 0);
    return hr;
}

HRESULT IDirect3D9::createDevice(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, uint32_t behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device)
{
    // The output pointer is cleared as soon as it is known to be valid, so it is null on every
    // later failure.
    if (!device || !params) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter >= driver_->adapterCount()) return D3DERR_INVALIDCALL;
    // Exactly one mode must be set. SOFTWARE|HARDWARE has a popcount of 2 and no mode has 0; both
    // are invalid.
    if (std::popcount(behaviorFlags & kVertexProcessingFlags) != 1) return D3DERR_INVALIDCALL;
    if ((behaviorFlags & D3DCREATE_PUREDEVICE) && !(behaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING)) {
        return D3DERR_INVALIDCALL;
    }
    // At least one window is needed, either the focus window or the device window.
    if (!focusWindow && !params->hDeviceWindow) return D3DERR_INVALIDCALL;

    // The work is done on a copy, so the caller's parameters change only when creation fully
    // succeeds.
    D3DPRESENT_PARAMETERS taken = *params;
    HRESULT hr = d3d9::checkPresentParameters(taken);
    if (FAILED(hr)) return hr;
    // Caps are fetched before the back end makes anything, so a caps failure leaves nothing to
    // undo. The caps are then handed to the new device.
    D3DCAPS9 caps{};
    hr = driver_->deviceCaps(adapter, type, caps);
    if (FAILED(hr)) return hr;

    const d3d9::DeviceCreation creation{adapter, type, focusWindow, behaviorFlags};
    std::unique_ptr<d3d9::DeviceDriver> deviceDriver;
    // The back end may fill in a zero size or an unknown format in `taken`, and
    // completePresentParameters then runs on what it filled in.
    hr = driver_->createDevice(creation, taken, deviceDriver);
    if (FAILED(hr)) return hr;
    // A success with no back end is treated as an internal error, so a device is never made
    // without one.
    if (!deviceDriver) return D3DERR_DRIVERINTERNALERROR;
    hr = d3d9::completePresentParameters(taken);
    if (FAILED(hr)) return hr;

    IDirect3DDevice9* made = new IDirect3DDevice9(this, creation, taken, caps, std::move(deviceDriver));
    hr = made->createOwnSurfaces();
    // If the device's own surfaces cannot be made, the half-built device is dropped and the
    // caller's pointer stays null.
    if (FAILED(hr)) {
        made->drop();
        return hr;
    }
    // States reach their defaults only after the device's own surfaces exist. The caller's
    // parameters and device pointer are written last, once every step has succeeded.
    made->resetState();
    *params = taken;
    *device = made;
    return D3D_OK;
}
