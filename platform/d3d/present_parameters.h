#pragma once

#include "platform/d3d/d3d9_device_types.h"
#include "platform/d3d/d3d9_results.h"
#include "platform/d3d/limits.h"

namespace d3d9 {

// Checks present parameters before a back end completes them: a known swap
// effect, at most three back buffers, no multisampling, a full-screen size and
// format, and a depth format when a depth buffer is asked for.
HRESULT checkPresentParameters(const D3DPRESENT_PARAMETERS& params);

// After the back end: at least one back buffer, and a size and colour format
// the layer can hold.
HRESULT completePresentParameters(D3DPRESENT_PARAMETERS& params);

}  // namespace d3d9
