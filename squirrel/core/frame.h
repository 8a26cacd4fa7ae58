// Call frame and exception trap records. A generator keeps one of each kind
// while it is suspended, so they live beside the object types.
#pragma once

#include "squirrel/core/opcodes.h"
#include "squirrel/core/value.h"

struct CallInfo {
  const SQInstruction* _ip = nullptr;
  const Value* _literals = nullptr;
  Value _closure;
  Value _generator;            // the generator whose body runs in this frame
  SQInteger _prevstkbase = 0;  // caller's base (absolute)
  SQInteger _prevtop = 0;      // caller's top (absolute)
  SQInteger _target = -1;      // result register in the caller, -1 to discard
  SQInteger _etraps = 0;       // traps opened by this frame
  SQInteger _ncalls = 1;       // merged tail calls
  SQInteger _vargs_base = 0;
  SQInteger _vargs_size = 0;
  bool _root = false;  // returning from it ends the current execution
};

struct ExceptionTrap {
  SQInteger _stackbase;
  SQInteger _stacksize;
  const SQInstruction* _ip;
  SQInteger _extarget;
  size_t _callidx;  // index of the frame that opened it
};
