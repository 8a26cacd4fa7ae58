#pragma once

// The Direct3D-9-shaped graphics layer: everything an application includes.

#include "platform/d3d/buffer9.h"
#include "platform/d3d/d3d9_caps.h"
#include "platform/d3d/d3d9_device_types.h"
#include "platform/d3d/d3d9_formats.h"
#include "platform/d3d/d3d9_results.h"
#include "platform/d3d/d3d9_states.h"
#include "platform/d3d/device9.h"
#include "platform/d3d/direct3d9.h"
#include "platform/d3d/entry.h"
#include "platform/d3d/shader9.h"
#include "platform/d3d/surface9.h"
#include "platform/d3d/texture9.h"
