// Arithmetic metamethods written in script run as frames of the dispatch loop
// that met the operator, not in an execution of their own, so that `a + b` on
// instances costs about as much as a method call. They keep the rules of a
// nested execution: they count towards the nesting limit and cannot suspend,
// and an error that leaves one fails the operator with its own message.
#include "squirrel/vm/frames.h"

bool SQVM::StartArithMetaMethod(const SQInstruction* ip) {
  const SQInstruction& in = ip[-1];
  const SQInteger op = in._arg3;
  Value a = _stack[static_cast<size_t>(_stackbase + in._arg2)];
  Value b = _stack[static_cast<size_t>(_stackbase + in._arg1)];
  // A string on either side concatenates first.
  if (!(a._type & SQOBJECT_DELEGABLE) || (op == '+' && b._type == OT_STRING)) return false;
  Value closure;
  if (!GetMetaMethod(a, sq_arith_metamethod(op), closure)) return false;
  if (closure._type != OT_CLOSURE || closure._unVal.pClosure->Proto()->_bgenerator) return false;
  // At the limit the nested call reports the overflow as the full rules do.
  if (_nnativecalls + 1 > kMaxNativeCalls) return false;
  _callsstack.back()._ip = ip;
  const SQInteger base = _top;
  const SQObjectType ta = a._type, tb = b._type;
  try {
    EnsureStack(base + 2);
    _stack[static_cast<size_t>(base)] = std::move(a);
    _stack[static_cast<size_t>(base + 1)] = std::move(b);
    StartCall(closure._unVal.pClosure, in._arg0, 2, base, false, true);
  } catch (const SQScriptError&) {
    // A metamethod that cannot start (wrong arity, no stack left) fails the
    // operator like one that raises.
    if (StackSize() >= base + 2) ClearSlots(base, base + 2);
    Raise(sq_arith_error_text(op, ta, tb));
  }
  ++_nnativecalls;
  _callsstack.back()._metamethod = true;
  _callsstack.back()._held = true;
  return true;
}

void SQVM::FailMetaMethodFrames(size_t callDepth, size_t trapDepth) {
  for (;;) {
    size_t frame = _callsstack.size();
    while (frame > callDepth && !_callsstack[frame - 1]._metamethod) --frame;
    if (frame == callDepth) return;
    const size_t mm = frame - 1;
    // A trap opened inside the metamethod catches the error there.
    if (_etraps.size() > trapDepth && _etraps.back()._callidx >= mm) return;
    if (_sharedstate->_notifyallexceptions) CallErrorHandler(_lasterror);
    while (_callsstack.size() > mm) PopFrameRaw();
    const SQInstruction& in = _callsstack.back()._ip[-1];
    const Value* R = _stack.data() + _stackbase;
    _lasterror = _sharedstate->StringValue(sq_arith_error_text(in._arg3, R[in._arg2]._type, R[in._arg1]._type));
  }
}
