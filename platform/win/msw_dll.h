#pragma once

class IDirect3D9;
class IDirectInput8W;

// The process-wide Direct3D 9 and DirectInput 8 objects, made at platform
// start-up from libraries loaded at run time. Each stays empty when its
// library or entry point is missing or its creation fails; nothing is
// reported then: every user checks for emptiness. Main thread.
extern IDirect3D9* kovMswD3D9;
extern IDirectInput8W* kovMswDInput8;

// Platform start-up: loads both libraries and makes both objects.
void _kovMswDllLoad();
// Platform shut-down, last of all: releases the input object and frees its
// library, then the same for graphics.
void _kovMswDllFree();
