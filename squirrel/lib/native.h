// Helpers for the natives of the base library and the default delegates.
#pragma once

#include "squirrel/core/numeric.h"
#include "squirrel/vm/vm.h"

// Argument idx of the running native (1 = this).
inline Value& sq_arg(SQVM* v, SQInteger idx) { return v->StackAt(v->ApiBase() + idx - 1); }
inline SQInteger sq_argcount(SQVM* v) { return v->Top() - v->ApiBase(); }
// Returns a result from a native.
inline SQInteger sq_return(SQVM* v, Value r) {
  v->Push(std::move(r));
  return 1;
}
inline SQInteger sq_arg_int(const Value& v) {
  return v._type == OT_FLOAT ? sq_float_to_int(v._unVal.fFloat) : v._unVal.nInteger;
}

// Registers natives (name, function, parameter count check, type mask) in t.
void sq_register_natives(SQVM* v, SQTable* t, const SQRegFunction* fns);
// A new table holding the natives fns: a type's default delegate.
Value sq_make_delegate(SQVM* v, const SQRegFunction* fns);

void sq_register_baselib(SQVM* v);
void sq_create_default_delegates(SQVM* v);
void sq_create_object_delegates(SQVM* v);
// The `tostring` method every type shares.
SQInteger sq_native_tostring(SQVM* v);
// The `weakref` method of every type: a weak reference to a reference-type
// value, the value itself otherwise.
SQInteger sq_native_weakref(SQVM* v);
