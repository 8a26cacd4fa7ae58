#pragma once

#include "squirrel/squirrel.h"

// The three hooks every script machine installs. All of them report at
// level 4 only, so their texts reach the debug log and nothing else; the call
// that failed then ends the run with its own level-0 report.

// Squirrel's print: "[<machine>] " and the script's text.
void scriptPrint(HSQUIRRELVM vm, const SQChar* format, ...);

// "[<machine>] Script Compile Error[<source>:<line>:<column>] <description>".
void scriptCompileErrorHandler(HSQUIRRELVM vm, const SQChar* description, const SQChar* source, SQInteger line,
    SQInteger column);

// The error handler (a native closure): the error text, the call stack and
// the local variables of the ten innermost levels.
SQInteger scriptRuntimeErrorHandler(HSQUIRRELVM vm);
