#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/d3d/direct3d9.h"

namespace d3d9 {

// Makes the back end that Direct3DCreate9 stands on: the platform start-up
// installs the real one, tests install a fake. A factory may return null
// (no usable graphics).
using DriverFactory = std::function<std::unique_ptr<Driver>()>;

// Installs the factory (an empty one removes it).
void setDriverFactory(DriverFactory factory);

}  // namespace d3d9

// The entry point of the layer: an IDirect3D9 over the installed back end, or
// null when the SDK version is not D3D_SDK_VERSION or there is no back end.
IDirect3D9* Direct3DCreate9(uint32_t sdkVersion);
