#pragma once

// The fake device that the renderer's fuzz targets share: made once, with
// reports kept quiet, so that fatal errors end a run as LExceptGame.
#include "base/lerr/lerr.h"
#include "platform/d3d/fake/fake_system.h"
#include "platform/win/client_rect.h"
#include "render/device/l3dadapter.h"
#include "render/device/l3ddevice.h"

#include <memory>

inline L3DDevice& fuzzFakeDevice()
{
    static L3DDevice* const device = [] {
        lErrSetMessageBoxHook([](const char*, const char*) {});
        lErrSetMode(0);
        lLogSetThreshold(0);
        auto system = std::make_shared<d3d9::FakeSystem>();
        system->adapters.push_back(d3d9::FakeAdapter::typical());
        win::setClientSizeProvider(system);
        IDirect3D9* d3d = d3d9::createFakeDirect3D(system);
        l3dInit(d3d);
        d3d->Release();
        static int window;
        auto* made = new L3DDevice;
        made->Create(reinterpret_cast<HWND>(&window), 0, 0, 0, 0, L3D_CREATE_PREFER_WINDOW);
        return made;
    }();
    return *device;
}
