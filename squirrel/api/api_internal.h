// Shared helpers of the C API implementation.
#pragma once

#include "squirrel/vm/vm.h"

// The value at an API index (1-based from the frame base, negative from the
// top). An invalid index refers to a null scratch slot.
Value& sq_api_slot(HSQUIRRELVM v, SQInteger idx);
bool sq_api_valid(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_api_error(HSQUIRRELVM v, const std::u16string& msg);
// "wrong argument type, expected '<expected>' got '<value>'".
SQRESULT sq_api_type_error(HSQUIRRELVM v, const SQObject& got, const char16_t* expected);
// Whether at least n values are in the current frame.
inline bool sq_api_has(HSQUIRRELVM v, SQInteger n) { return v->Top() - v->ApiBase() >= n; }
// Runs an operation that may raise a script error; the error becomes the
// last error and SQ_ERROR.
template <typename F>
SQRESULT sq_api_protect(HSQUIRRELVM, F&& f) {
  try {
    return f();
  } catch (const SQScriptError&) {
    return SQ_ERROR;
  }
}
