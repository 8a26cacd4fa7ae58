#pragma once

struct KOVRA_RAND;
class ScriptVM;

namespace ab {

class Engine;

// The environment of a camera script: the common set, drawing from the
// camera's own generator, then cameraSetPerspective, cameraSetView,
// cameraGetPlayerId and the player readers playerGetParameterValue,
// playerSetParameterValue, playerGetCollMove, playerGetPos and playerGetRot.
// The machine's actor is the camera (as Camera*).
void registerCameraFunctions(ScriptVM& machine, Engine& engine, KOVRA_RAND* random);

} // namespace ab
