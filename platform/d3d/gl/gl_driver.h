#pragma once

#include <memory>

#include "platform/d3d/driver.h"
#include "platform/d3d/gl/gl_screen.h"

class IDirect3D9;

namespace d3d9 {

// The OpenGL back end over a screen: one adapter, the screen's display modes,
// the formats and capabilities its OpenGL offers. Null when the screen
// cannot make an OpenGL 3.3 core context.
std::unique_ptr<Driver> makeGlDriver(std::shared_ptr<GlScreen> screen);

// An IDirect3D9 over the OpenGL back end, or null.
IDirect3D9* createGlDirect3D(std::shared_ptr<GlScreen> screen);

}  // namespace d3d9
