// Graphics device: Direct3DCreate9 over the installed back-end factory.

#include "platform/d3d/entry.h"

namespace d3d9 {

namespace {

DriverFactory& installedFactory()
{
    static DriverFactory factory;
    return factory;
}

}  // namespace

void setDriverFactory(DriverFactory factory) { installedFactory() = std::move(factory); }

}  // namespace d3d9

IDirect3D9* Direct3DCreate9(uint32_t sdkVersion)
{
    const d3d9::DriverFactory& factory = d3d9::installedFactory();
    if (sdkVersion != D3D_SDK_VERSION || !factory) return nullptr;
    return IDirect3D9::create(factory());
}
