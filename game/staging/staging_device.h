#pragma once

#include "platform/d3d/d3d9_device_types.h"
#include "platform/win/wintypes.h"

#include <cstdint>

class IDirect3D9;
class IDirect3DDevice9;
struct KOVRA_MSW_VIDEO_SETTING;

namespace dbtl {
class DData;
}

// The 3D device of the System until the engine's own device takes its
// place: it makes the one Direct3D 9 device on the main window and does what
// the frame loop asks of a device each frame (reset after a loss, the
// default viewport, the depth clear, present, the frame capture).
class StagingDevice {
public:
    StagingDevice() = default;
    ~StagingDevice();
    StagingDevice(const StagingDevice&) = delete;
    StagingDevice& operator=(const StagingDevice&) = delete;

    // Windowed (colour kind 2, back buffer sized by the window) or full
    // screen in the configured mode, with mixed vertex processing and then
    // software vertex processing; a device that cannot be made is a level-0
    // report.
    void create(IDirect3D9* direct3d, HWND window, const KOVRA_MSW_VIDEO_SETTING& video);
    void release();

    IDirect3DDevice9* device() const { return device_; }
    bool isLost() const { return lost_; }

    // Before a drawn frame: resets a device that asks for it (a device that
    // cannot be reset yet stays marked lost), sets the viewport to the whole
    // back buffer and clears the depth buffer only; the colour buffer keeps
    // the last frame.
    void beginFrame();
    // Shows the back buffer; a missing, lost or failing device is reset.
    void present();
    // Writes the back buffer to the stream as a 24-bit BMP; false when any
    // step fails.
    bool saveScreenShot(dbtl::DData& stream);

private:
    bool reset();
    void setDefaultViewport();

    IDirect3DDevice9* device_ = nullptr;
    D3DPRESENT_PARAMETERS params_ = {};
    bool lost_ = false;
};
