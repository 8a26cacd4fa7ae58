// Default delegates of generators, threads, classes, instances and weak
// references, and the methods every reference type shares.
#include "squirrel/lib/native.h"

namespace {

// ---- generators ----
SQInteger generator_getstatus(SQVM* v) {
  // A generator's status comes only from its _state: running and suspended map to their shared
  // texts, and any other state reports the dead text.
  switch (sq_arg(v, 1)._unVal.pGenerator->_state) {
    case SQGenerator::eRunning: return sq_return(v, v->SS()->_runningtext);
    case SQGenerator::eSuspended: return sq_return(v, v->SS()->_suspendedtext);
    default: return sq_return(v, v->SS()->_deadtext);
  }
}

// Each entry gives name, native, parameter count including this, and type mask; the all-null entry
// ends the list, since sq_make_delegate receives only a pointer. The weakref entries carry a null
// mask, so no argument type is checked for them.
const SQRegFunction kGeneratorDelegate[] = {
    {u"getstatus", generator_getstatus, 1, u"g"},
    {u"weakref", sq_native_weakref, 1, nullptr},
    {u"tostring", sq_native_tostring, 1, u"."},
    {nullptr, nullptr, 0, nullptr},
};

// ---- threads ----
// A thread's body sits in the first slot of its stack; after a woken body
// finished (or failed) the stack is cut back to it.
void ResetThreadStack(SQVM* t) {
  // Only an idle thread (not suspended, no calls left) is cut back: with its body still in slot 0
  // the top becomes 1, and an empty stack stays at 0.
  if (!t->IsSuspended() && t->_callsstack.empty()) t->SetTop(t->Top() > 0 ? 1 : 0);
}

SQInteger thread_call(SQVM* v) {
  Value thread = sq_arg(v, 1);
  SQVM* t = thread._unVal.pThread;
  // An empty thread stack has no body in slot 0 to call.
  if (t->Top() < 1) v->Raise(u"wrong parameter");
  Value body = t->StackAt(0);
  // A copy of the body lands at base and the root table at base + 1 becomes the frame's this,
  // followed by the caller's arguments 2..nargs. So t.call(a, b) gives nargs 3 and the body
  // receives root, a, b: again 3 parameters.
  SQInteger base = t->Top();
  t->Push(body);
  t->Push(t->_roottable);
  SQInteger nargs = sq_argcount(v);
  for (SQInteger i = 2; i <= nargs; ++i) t->Push(sq_arg(v, i));
  Value res;
  SQCallResult r = t->HostCall(body, nargs, base + 1, res, false);
  // A suspended call leaves its frame on the thread's stack for wakeup to resume; otherwise the
  // pushed body and arguments are dropped. A failure is then re-raised in the calling VM with the
  // thread's last error.
  if (r != SQCallResult::kSuspended) t->SetTop(base);
  if (r == SQCallResult::kError) v->RaiseValue(t->_lasterror);
  return sq_return(v, std::move(res));
}

SQInteger thread_wakeup(SQVM* v) {
  Value thread = sq_arg(v, 1);
  SQVM* t = thread._unVal.pThread;
  if (!t->IsSuspended()) {
    // The message tells apart a thread with no calls from one that is busy.
    v->Raise(t->_callsstack.empty() ? u"cannot wakeup a idle thread" : u"cannot wakeup a running thread");
  }
  // Without a second argument the thread resumes with null.
  Value wake = sq_argcount(v) > 1 ? sq_arg(v, 2) : Value();
  Value res;
  SQCallResult r = t->Resume(wake, res, false);
  // Unless the thread suspended again, its stack is cut back to the body; an error passes to the
  // caller as in thread_call.
  if (r != SQCallResult::kSuspended) ResetThreadStack(t);
  if (r == SQCallResult::kError) v->RaiseValue(t->_lasterror);
  return sq_return(v, std::move(res));
}

SQInteger thread_getstatus(SQVM* v) {
  SQVM* t = sq_arg(v, 1)._unVal.pThread;
  SQSharedState* ss = v->SS();
  // Suspension is tested first; a thread neither suspended nor holding calls is idle, and any
  // other is running.
  const Value& status =
      t->IsSuspended() ? ss->_suspendedtext : t->_callsstack.empty() ? ss->_idletext : ss->_runningtext;
  return sq_return(v, status);
}

// call and wakeup have count -1, so they accept arguments beyond the thread itself, which they
// read through sq_argcount.
const SQRegFunction kThreadDelegate[] = {
    {u"call", thread_call, -1, u"v"},
    {u"wakeup", thread_wakeup, -1, u"v"},
    {u"getstatus", thread_getstatus, 1, u"v"},
    {u"weakref", sq_native_weakref, 1, nullptr},
    {u"tostring", sq_native_tostring, 1, u"."},
    {nullptr, nullptr, 0, nullptr},
};

// ---- classes ----
SQClass* ThisClass(SQVM* v) { return sq_arg(v, 1)._unVal.pClass; }

SQInteger class_getattributes(SQVM* v) {
  Value attrs;
  if (!ThisClass(v)->GetAttributes(sq_arg(v, 2), attrs)) v->Raise(u"wrong index");
  return sq_return(v, std::move(attrs));
}

SQInteger class_setattributes(SQVM* v) {
  Value old;
  // The script gets back the attributes that were replaced, not the new ones.
  if (!ThisClass(v)->SetAttributes(sq_arg(v, 2), sq_arg(v, 3), old)) v->Raise(u"wrong index");
  return sq_return(v, std::move(old));
}

SQInteger class_rawin(SQVM* v) {
  SQClass* c = ThisClass(v);
  // A class with no member table answers false without calling Has.
  return sq_return(v, Value::Bool(c->_members && c->Has(sq_arg(v, 2))));
}

SQInteger class_instance(SQVM* v) { return sq_return(v, v->CreateInstance(ThisClass(v))); }

const SQRegFunction kClassDelegate[] = {
    {u"getattributes", class_getattributes, 2, u"y."},
    {u"setattributes", class_setattributes, 3, u"y.."},
    {u"rawin", class_rawin, 2, u"y"},
    {u"instance", class_instance, 1, u"y"},
    {u"weakref", sq_native_weakref, 1, nullptr},
    {u"tostring", sq_native_tostring, 1, u"."},
    {nullptr, nullptr, 0, nullptr},
};

// ---- instances ----
SQInteger instance_getclass(SQVM* v) {
  SQClass* c = sq_arg(v, 1)._unVal.pInstance->_class;
  // An instance whose _class is null yields null instead of a class value.
  return sq_return(v, c ? sq_value(c) : Value());
}

SQInteger instance_rawin(SQVM* v) {
  SQClass* c = sq_arg(v, 1)._unVal.pInstance->_class;
  return sq_return(v, Value::Bool(c && c->Has(sq_arg(v, 2))));
}

const SQRegFunction kInstanceDelegate[] = {
    {u"getclass", instance_getclass, 1, u"x"},
    {u"rawin", instance_rawin, 2, u"x"},
    {u"weakref", sq_native_weakref, 1, nullptr},
    {u"tostring", sq_native_tostring, 1, u"."},
    {nullptr, nullptr, 0, nullptr},
};

// ---- weak references ----
SQInteger weakref_ref(SQVM* v) { return sq_return(v, sq_arg(v, 1)._unVal.pWeakRef->Get()); }

const SQRegFunction kWeakRefDelegate[] = {
    {u"ref", weakref_ref, 1, u"r"},
    {u"weakref", sq_native_weakref, 1, nullptr},
    {u"tostring", sq_native_tostring, 1, u"."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

SQInteger sq_native_tostring(SQVM* v) {
  Value res;
  v->ToString(sq_arg(v, 1), res);
  return sq_return(v, std::move(res));
}

SQInteger sq_native_weakref(SQVM* v) {
  const Value& o = sq_arg(v, 1);
  // Only values whose type counts as reference-counted get a weak reference; any other value is
  // returned as a copy of itself.
  if (sq_isrefcounted(o._type)) return sq_return(v, sq_value(SQWeakRef::Of(o)));
  return sq_return(v, Value(o));
}

void sq_create_object_delegates(SQVM* v) {
  SQSharedState* ss = v->SS();
  // The delegates are stored in the shared state, not in v, and each type gets its own table.
  ss->_generator_default_delegate = sq_make_delegate(v, kGeneratorDelegate);
  ss->_thread_default_delegate = sq_make_delegate(v, kThreadDelegate);
  ss->_class_default_delegate = sq_make_delegate(v, kClassDelegate);
  ss->_instance_default_delegate = sq_make_delegate(v, kInstanceDelegate);
  ss->_weakref_default_delegate = sq_make_delegate(v, kWeakRefDelegate);
}
