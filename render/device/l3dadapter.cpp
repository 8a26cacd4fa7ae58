/*
 * Keeps the engine's single IDirect3D9 and a table of adapters whose HAL capabilities meet fixed
 * minimums. l3dInit takes the given object or creates one, then rebuilds the table. It keeps only
 * adapters that pass isUsable and also return an identifier. l3dTerm drops the table, then the
 * radix sort's arrays, then the Direct3D object. The getters read this same file-scope state, so
 * they return null or empty outside the span between l3dInit and l3dTerm.
 */
#include "render/device/l3dadapter.h"

#include "base/lerr/lerr.h"
#include "render/renderer/l3d_radix_sort.h"

namespace {

// Capabilities the engine's drawing cannot do without.
constexpr std::uint32_t kRequiredDevCaps = D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_DRAWPRIMTLVERTEX;
// Every bit of each mask must be set; a single missing bit rejects the adapter.
constexpr std::uint32_t kRequiredMiscCaps =
    D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
// Applies to both the maximum texture width and the maximum texture height.
constexpr std::uint32_t kRequiredTextureSize = 1024;

// The one counted reference the layer holds: AddRef'd when the object is given, or the reference
// Direct3DCreate9 returned.
IDirect3D9* direct3D = nullptr;

dbtl::rcptr<L3D_ADAPTERTABLE>& adapterTable()
{
    static dbtl::rcptr<L3D_ADAPTERTABLE> table;
    return table;
}

bool isUsable(const D3DCAPS9& caps)
{
    return (caps.DevCaps & kRequiredDevCaps) == kRequiredDevCaps &&
           (caps.PrimitiveMiscCaps & kRequiredMiscCaps) == kRequiredMiscCaps &&
           caps.MaxTextureWidth >= kRequiredTextureSize && caps.MaxTextureHeight >= kRequiredTextureSize &&
           caps.MaxSimultaneousTextures >= 1;
}

} // namespace

void l3dInit(IDirect3D9* given)
{
    IDirect3D9* previous = direct3D;
    if (given) {
        // The AddRef comes before the previous object's Release, so calling l3dInit again with the
        // same object keeps it alive.
        given->AddRef();
        direct3D = given;
    } else {
        direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    }
    // A second opening replaces the first without keeping its reference.
    if (previous)
        previous->Release();
    if (!direct3D)
        lErrFatal("[l3dInit] Direct3Dを使用できません");

    dbtl::rcptr<L3D_ADAPTERTABLE>& table = adapterTable();
    table.Create();
    table->count = 0;
    const std::uint32_t reported = direct3D->GetAdapterCount();
    // Sized for every reported adapter so that count can never run past the array. For example, 3
    // reported with 1 rejected leaves count 2 and one spare record.
    table->adapters.Alloc(reported);
    for (std::uint32_t ordinal = 0; ordinal < reported; ++ordinal) {
        // A rejected adapter's record is overwritten by the next one.
        L3D_ADAPTERINFO& record = table->adapters[table->count];
        if (FAILED(direct3D->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &record.caps)) || !isUsable(record.caps))
            continue;
        if (FAILED(direct3D->GetAdapterIdentifier(ordinal, 0, &record.identifier)))
            continue;
        ++table->count;
    }
    if (table->count == 0)
        lErrFatal("[l3dInit] 利用可能なDirect3D対応デバイスがありません");
}

void l3dTerm()
{
    adapterTable().Reset();
    l3dRadixSortTerm();
    if (direct3D) {
        direct3D->Release();
        direct3D = nullptr;
    }
}

IDirect3D9* l3dGetDirect3D() { return direct3D; }

const dbtl::rcptr<L3D_ADAPTERTABLE>& l3dGetAdapterTable() { return adapterTable(); }

const L3D_ADAPTERINFO* l3dGetAdapter(std::uint32_t index)
{
    const dbtl::rcptr<L3D_ADAPTERTABLE>& table = adapterTable();
    // Before l3dInit the table is empty, so any index gives null.
    if (!table || index >= table->count)
        return nullptr;
    return &table->adapters[index];
}
