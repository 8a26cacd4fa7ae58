#pragma once

#include "base/kov/kovmsw.h"

// The platform layer of the program, for kovMswSetPlatform: SDL2 with its
// windows, OpenGL, audio and input, or, without a display (or with
// SDL_VIDEODRIVER=dummy), SDL's dummy video and audio with OpenGL on EGL's
// surfaceless platform. Its start-up loads the graphics and input objects
// and registers the main window class; its shut-down undoes all of it.
const KOVRA_MSW_PLATFORM* kovMswSdlPlatform();
