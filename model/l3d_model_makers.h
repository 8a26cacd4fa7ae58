#pragma once

// Registers with the renderer the makers of what the model library builds
// for it: the effect manager, the sound-effect manager and object
// instances. Called once at start-up, before the first renderer is made.
void l3dRegisterModelMakers();
// Takes them back (the renderer then makes no such manager).
void l3dUnregisterModelMakers();
