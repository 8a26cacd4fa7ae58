// Structural checks of a function prototype read from a compiled stream, so
// that the VM can run it without bounds checks of its own: every register,
// literal, function and free-variable operand, jump target and debug record
// is within the prototype.
#pragma once

#include "squirrel/core/function.h"

// Checks f's own fields and instructions, and the free variables and default
// parameters of its nested prototypes against f's frame.
bool sq_check_proto(const SQFunctionProto& f);
