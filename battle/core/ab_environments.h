#pragma once

class ScriptVM;
struct KOVRA_RAND;

namespace ab {

class Battle;

// The environments of the battle's script actors, each registered into a
// fresh machine before its script runs.
//
// Only declared here. The bodies are in battle/script (ab_environments.cpp,
// and the camera's in ab_camera_functions.cpp), above every actor, since the
// natives they bind reach into every folder; the callers are stage/, actor/,
// camera/, brain/ and engine/. Declared this low, each actor registers its
// own environment without including battle/script: core includes nothing of
// it, and the calls meet the bodies when the battle library links.
//
// Every one starts with the common set on the battle's shared generator,
// except a guide's, which draws from the guide's own (`random`); the system
// and guide environments first bind the sprite natives.
void registerSystemFunctions(ScriptVM& machine, Battle& battle);
void registerGuideFunctions(ScriptVM& machine, Battle& battle, KOVRA_RAND* random);
void registerPlayerFunctions(ScriptVM& machine, Battle& battle);
void registerStageFunctions(ScriptVM& machine, Battle& battle);
// A brain's common set draws from the brain's own generator.
void registerBrainFunctions(ScriptVM& machine, Battle& battle, KOVRA_RAND* random);
// The environment of a camera script: the common set, drawing from the
// camera's own generator, then cameraSetPerspective, cameraSetView,
// cameraGetPlayerId and the player readers playerGetParameterValue,
// playerSetParameterValue, playerGetCollMove, playerGetPos and playerGetRot.
// The machine's actor is the camera (as Camera*).
void registerCameraFunctions(ScriptVM& machine, Battle& battle, KOVRA_RAND* random);

} // namespace ab
