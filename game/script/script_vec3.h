#pragma once

#include "game/script/script_object.h"

class ScriptVM;

// The instance data of the script class Vec3: its user pointer points here.
// Scripts read and write x, y and z through the class's "_get" and "_set".
struct Vec3 {
    SQFloat x;
    SQFloat y;
    SQFloat z;
};
static_assert(sizeof(Vec3) == 12);

// Creates the class "Vec3" in the machine's root table with its methods.
void scriptRegisterVec3(ScriptVM& machine);

// A new Vec3 instance made through the class of the machine that runs `vm`
// (its constructor runs), for natives that answer vectors.
ScriptObject scriptNewVec3(HSQUIRRELVM vm, SQFloat x, SQFloat y, SQFloat z);

// The vector a script passed, or a level-0 report ("can't get instance up")
// and null when the value is not a Vec3.
const Vec3* scriptGetVec3(const ScriptObject& value);
