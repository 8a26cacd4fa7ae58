#pragma once

#include "platform/video/video_setting.h"
#include "platform/win/wintypes.h"

#include <cstdint>

class L3DDevice;

// The entry of the engine's adapter table for a Direct3D adapter ordinal:
// adapters are matched by their device identifier, and of several with one
// identifier the k-th in the table stands for the k-th in Direct3D's order.
// An identifier that cannot be read or has no entry is a level-0 report.
uint32_t systemAdapterIndex(uint32_t ordinal);

// The System's device for the video setting: full screen in 32 or 16 bits
// at the configured size, or windowed at the window's size; compressed
// textures when the setting allows them, mipmaps always. Another colour
// kind is a level-0 report.
void systemCreateDevice(L3DDevice& device, HWND window, const KOVRA_MSW_VIDEO_SETTING& video);
