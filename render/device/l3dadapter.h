#pragma once

#include "base/dbtl/rcptr.h"
#include "platform/d3d/d3d9.h"

#include <cstdint>

// The engine's Direct3D layer: the one IDirect3D9 and the table of adapters
// able to run the engine. Main thread only.

// What the engine knows of one usable adapter: the capabilities of its HAL
// device and its identity (System::init looks the configured adapter up by
// DeviceIdentifier).
struct L3D_ADAPTERINFO {
    D3DCAPS9 caps;
    D3DADAPTER_IDENTIFIER9 identifier;
};

// The usable adapters in the order Direct3D lists them. The array has one
// record per adapter Direct3D reports; only the first `count` are valid. An
// index into the table is not a Direct3D ordinal: that is the record's
// caps.AdapterOrdinal.
struct L3D_ADAPTERTABLE {
    std::uint32_t count;
    dbtl::rcptr<L3D_ADAPTERINFO> adapters;
};

// Opens the layer over `direct3d` (taken with AddRef), or over a new
// Direct3DCreate9 object when null, and fills the adapter table. No Direct3D
// or no usable adapter is fatal.
void l3dInit(IDirect3D9* direct3d);
// Releases the adapter table and the depth sort's arrays, then the
// IDirect3D9.
void l3dTerm();

// Null before l3dInit and after l3dTerm.
IDirect3D9* l3dGetDirect3D();
// Empty before l3dInit and after l3dTerm.
const dbtl::rcptr<L3D_ADAPTERTABLE>& l3dGetAdapterTable();
// The record at a table index, or null when the index is not below the count.
const L3D_ADAPTERINFO* l3dGetAdapter(std::uint32_t index);
