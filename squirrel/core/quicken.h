// Gives a prototype's instructions their in-memory opcodes: an arithmetic
// instruction its operator's own handler, and a pair that scripts write
// together (a constant and the operation that takes it, a comparison and the
// test of its result, a loop counter and the jump back, a free variable and
// the member read from it) one dispatch for both. The operands are unchanged
// and sq_file_opcode maps every opcode back.
#pragma once

#include "squirrel/core/function.h"

// Quickens every instruction of f, not of its nested prototypes. Running
// code may be quickened at any point: each instruction keeps its meaning
// when it runs alone.
void sq_quicken(SQFunctionProto& f);
