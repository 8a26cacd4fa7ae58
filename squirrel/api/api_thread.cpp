// C API: threads, suspension and wake-up, and the cycle collector.
#include "squirrel/api/api_internal.h"
#include "squirrel/lib/native.h"

// The thread shares the friend's shared state, root table, error handler and debug hook. The base
// library is registered on it only when the root is a table. The thread value is pushed on the
// friend's stack.
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize) {
  SQVM* t = new SQVM(friendvm->SS(), initialstacksize);
  Value thread = sq_value(t);
  t->_roottable = friendvm->_roottable;
  t->_errorhandler = friendvm->_errorhandler;
  t->_debughook = friendvm->_debughook;
  if (t->_roottable._type == OT_TABLE) sq_register_baselib(t);
  friendvm->Push(std::move(thread));
  return t;
}

// Returns the flag a native must return to suspend, or SQ_ERROR when the VM cannot suspend.
SQRESULT sq_suspendvm(HSQUIRRELVM v) { return v->CanSuspend() ? SQ_SUSPEND_FLAG : SQ_ERROR; }

SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool wakeupret, SQBool retval, SQBool raiseerror) {
  if (!v->IsSuspended()) return sq_api_error(v, u"cannot resume a vm that is not running any code");
  Value wake;
  // The wake value comes from the top only when wakeupret is set and the frame is not empty;
  // otherwise it stays null.
  if (wakeupret && sq_api_has(v, 1)) {
    wake = v->GetUp(-1);
    v->Pop();
  }
  Value res;
  SQCallResult r = v->Resume(wake, res, raiseerror != 0);
  if (r == SQCallResult::kError) return SQ_ERROR;
  if (retval) v->Push(std::move(res));
  return SQ_OK;
}

SQInteger sq_collectgarbage(HSQUIRRELVM v) { return v->SS()->CollectGarbage(); }

SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread) {
  const Value& o = sq_api_slot(v, idx);
  if (o._type != OT_THREAD) return sq_api_type_error(v, o, u"thread");
  *thread = o._unVal.pThread;
  return SQ_OK;
}

// The generator stays on the stack, and the result is pushed above it only on success when retval
// is set.
SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror) {
  const Value& gen = sq_api_slot(v, -1);
  if (gen._type != OT_GENERATOR) return sq_api_error(v, u"only generators can be resumed");
  Value g = gen;
  Value res;
  SQCallResult r = v->ResumeGeneratorFromHost(g, res, raiseerror != 0);
  if (r == SQCallResult::kError) return SQ_ERROR;
  if (retval) v->Push(std::move(res));
  return SQ_OK;
}
