// Platform: the Direct3D 9 and DirectInput 8 objects, made from libraries loaded at start-up, and their release.

#include "platform/win/msw_dll.h"

#include "platform/d3d/d3d9_device_types.h"
#include "platform/d3d/direct3d9.h"
#include "platform/input/dinput.h"
#include "platform/win/modules.h"

IDirect3D9* kovMswD3D9 = nullptr;
IDirectInput8W* kovMswDInput8 = nullptr;

namespace {

HMODULE d3d9Module = nullptr;
HMODULE dinput8Module = nullptr;

using Direct3DCreate9Function = IDirect3D9* (*)(uint32_t sdkVersion);
using DirectInput8CreateFunction = HRESULT (*)(HINSTANCE instance, uint32_t version, const GUID& iid, void** object,
    void* outer);

} // namespace

void _kovMswDllLoad()
{
    d3d9Module = LoadLibraryExW(u"d3d9.dll", nullptr, 0);
    // Cleared before each attempt, so a missing library or entry point leaves null rather than an
    // object from an earlier load.
    kovMswD3D9 = nullptr;
    if (d3d9Module) {
        // The factory's result is stored as it is, so a null from Direct3DCreate9 also leaves the
        // object empty.
        if (auto create = reinterpret_cast<Direct3DCreate9Function>(GetProcAddress(d3d9Module, "Direct3DCreate9")))
            kovMswD3D9 = create(D3D_SDK_VERSION);
    }

    dinput8Module = LoadLibraryExW(u"dinput8.dll", nullptr, 0);
    kovMswDInput8 = nullptr;
    if (dinput8Module) {
        auto create = reinterpret_cast<DirectInput8CreateFunction>(GetProcAddress(dinput8Module, "DirectInput8Create"));
        void* object = nullptr;
        // The object is taken only when the call reports success; on failure kovMswDInput8 stays
        // null whatever `object` holds. The instance passed is the program's own module handle.
        if (create
            && SUCCEEDED(create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W, &object, nullptr)))
            kovMswDInput8 = static_cast<IDirectInput8W*>(object);
    }
}

void _kovMswDllFree()
{
    // Each object is released before its library is freed, input before graphics.
    if (kovMswDInput8) {
        kovMswDInput8->Release();
        // Nulling each pointer and handle makes a second call do nothing.
        kovMswDInput8 = nullptr;
    }
    if (dinput8Module) {
        FreeLibrary(dinput8Module);
        dinput8Module = nullptr;
    }
    if (kovMswD3D9) {
        kovMswD3D9->Release();
        kovMswD3D9 = nullptr;
    }
    if (d3d9Module) {
        FreeLibrary(d3d9Module);
        d3d9Module = nullptr;
    }
}
