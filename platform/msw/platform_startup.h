#pragma once

#include "base/kov/kovmsw.h"

// The platform layer of the program, for kovMswSetPlatform: SDL2 with its
// windows, OpenGL, audio and input, or, without a display (or with
// SDL_VIDEODRIVER=dummy), SDL's dummy video and audio with OpenGL on EGL's
// surfaceless platform. Its start-up loads the graphics and input objects
// and registers the main window class; its shut-down undoes all of it.
const KOVRA_MSW_PLATFORM* kovMswSdlPlatform();

// Message boxes from the very start, before anything of it can fail: with a
// display named by the environment they are SDL's, which opens a
// connection of its own before SDL's video starts, so that an early error
// (an ini that cannot be read, a damaged archive) is shown in a box; without
// one they stay lines on standard error. The platform's start-up later goes
// back to lines when the display named does not answer. The calling process
// is noted as the program's own (msw::noteOwnProcess): SDL's box on X11 is
// shown by a child it forks, which dies with it.
void kovMswUseDisplayMessageBoxes();
