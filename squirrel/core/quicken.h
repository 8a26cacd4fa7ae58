// Gives a prototype's instructions their in-memory opcodes: an arithmetic
// instruction its operator's own handler, and a pair that scripts write
// together (a constant and the operation that takes it, a comparison and the
// test of its result, a loop counter and the jump back) one dispatch for
// both. The operands are unchanged and sq_file_opcode maps every opcode back.
#pragma once

#include "squirrel/core/function.h"

// Nested prototypes are not visited: each is quickened when it is made.
void sq_quicken(SQFunctionProto& f);
