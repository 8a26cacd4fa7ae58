// C API: writing and reading compiled closures.
#include "squirrel/api/api_internal.h"
#include "squirrel/bytecode/stream_format.h"

// Writes the prototype of the script closure on top and leaves the stack unchanged. A stream
// failure becomes the last error.
SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC w, SQUserPointer up) {
  const Value& top = sq_api_slot(v, -1);
  if (top._type != OT_CLOSURE) return sq_api_type_error(v, top, u"function");
  Value closure = top;
  try {
    sq_write_closure_stream(closure._unVal.pClosure->Proto(), w, up);
  } catch (const SQStreamError& e) {
    return sq_api_error(v, e.message);
  }
  return SQ_OK;
}

// On success a new closure over the read prototype is pushed; on failure nothing is pushed.
SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC r, SQUserPointer up) {
  Value proto;
  try {
    proto = sq_read_closure_stream(v->SS(), r, up);
  } catch (const SQStreamError& e) {
    return sq_api_error(v, e.message);
  }
  v->Push(sq_value(SQClosure::Create(v->SS(), proto._unVal.pFunctionProto)));
  return SQ_OK;
}
