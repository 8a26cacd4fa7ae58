#pragma once

#include "squirrel/squirrel.h"

class ScriptObject;

// The stack of one native call as its dispatcher sees it: index 1 is `this`
// (the environment table, or the instance for a method), 2 and up are the
// script's arguments, and the last index holds the bound function (the
// closure's free variable). `count` is the script's argument count plus 2.
struct NativeFrame {
    HSQUIRRELVM vm = nullptr;
    SQInteger count = 0;

    static NativeFrame of(HSQUIRRELVM vm) { return {vm, sq_gettop(vm)}; }

    // Whether `index` names a script argument or `this`; the bound function
    // in the last slot is not an argument.
    bool hasArgument(SQInteger index) const { return index >= 1 && index < count; }
};

// Argument fetchers. Each leaves the stack as it was; a missing argument or
// one of another type is a level-0 report, after which the fetcher yields the
// neutral value (0, 0.0, false, a null pointer, a detached null object).
// Numbers are not converted from other types: a string is never parsed and an
// integer is not a bool.

// The user data block of a slot; the last slot (the bound function) counts.
void* scriptGetUserData(const NativeFrame& frame, SQInteger index);
// An integer unchanged, a float truncated toward zero.
SQInteger scriptGetArgInteger(const NativeFrame& frame, SQInteger index);
// A float unchanged, an integer converted.
SQFloat scriptGetArgFloat(const NativeFrame& frame, SQInteger index);
bool scriptGetArgBool(const NativeFrame& frame, SQInteger index);
// Valid while the script holds the string, at least for the call.
const SQChar* scriptGetArgString(const NativeFrame& frame, SQInteger index);
void* scriptGetArgUserPointer(const NativeFrame& frame, SQInteger index);
// Any value, held.
ScriptObject scriptGetArgObject(const NativeFrame& frame, SQInteger index);
// The type word of a slot; null for a missing argument.
SQObjectType scriptGetArgType(const NativeFrame& frame, SQInteger index);
// The user pointer of a class instance.
void* scriptGetArgInstanceUp(const NativeFrame& frame, SQInteger index);
// The user pointer of an instance of the class carrying `typetag` (or of a
// class derived from it); instances of other classes are refused, since
// their data is not laid out as the caller expects.
void* scriptGetArgTaggedInstanceUp(const NativeFrame& frame, SQInteger index, const void* typetag);
