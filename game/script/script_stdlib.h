#pragma once

#include "squirrel/squirrel.h"

class ScriptVM;

// Angles of the script library are degrees; these are its conversions.
inline constexpr SQFloat SCRIPT_DEG_TO_RAD = 0.017453292f;
inline constexpr SQFloat SCRIPT_RAD_TO_DEG = 57.29578f;
inline constexpr SQFloat SCRIPT_TWO_PI = 6.2831855f;

// Registers what every script machine has, whatever environment its creator
// adds: sysError, sysRun, sysGetDebugTime, mathGetAbsolute, the angle and
// trigonometry functions, then the class Vec3.
void scriptRegisterStandardLibrary(ScriptVM& machine);

// The pure math natives, shared with the 3D engine's vector math.
// Into 0..360 (360 stays 360), as repeated steps of 360 would bring it.
SQFloat mathRoundAngle360(SQFloat degrees);
// Into -180..180 the same way.
SQFloat mathRoundAngle180(SQFloat degrees);
SQFloat mathSqrt(SQFloat value);
SQFloat mathRcp(SQFloat value);
SQFloat mathSin(SQFloat degrees);
SQFloat mathCos(SQFloat degrees);
SQFloat mathTan(SQFloat degrees);
SQFloat mathAsin(SQFloat value);
SQFloat mathAcos(SQFloat value);
SQFloat mathAtan(SQFloat value);
SQFloat mathAtan2(SQFloat y, SQFloat x);
