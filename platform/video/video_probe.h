#pragma once

#include <cstdint>

#include "platform/d3d/d3d9_formats.h"

// Format and capability probes of an adapter of kovMswD3D9, for the launcher
// and the framework video device. They keep no state and report nothing;
// without the Direct3D object every format probe gives 0 and every
// capability probe false.

// The display format of a colour kind (KOV_MSW_VIDEO_FULLSCREEN_32, ...), or 0.
D3DFORMAT kovMswVideoFindDisplayFormat(int32_t colorKind, uint32_t adapter);
// The texture format for opaque images on a display format, or 0.
D3DFORMAT kovMswVideoFindColorTextureFormat(D3DFORMAT displayFormat, uint32_t adapter);
// The texture format for images with alpha on a display format, or 0.
D3DFORMAT kovMswVideoFindAlphaTextureFormat(D3DFORMAT displayFormat, uint32_t adapter);
// DXT1 or DXT5 textures on a display format.
bool kovMswVideoHasDxt(uint32_t adapter, D3DFORMAT displayFormat);
// Vertex shaders 2.0 and 16 vertex streams.
bool kovMswVideoHasVertexShader(uint32_t adapter);
// Pixel shaders 2.0 and 8 texture blend stages.
bool kovMswVideoHasPixelShader(uint32_t adapter);
