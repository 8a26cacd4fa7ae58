// C API: VM lifecycle, compiling, calls, errors and debug information.
#include "squirrel/api/api_internal.h"
#include "squirrel/compiler/compiler.h"
#include "squirrel/lib/native.h"

// Positive indexes map to ApiBase() + idx - 1 and negative ones to Top() + idx, so with ApiBase 10
// and Top 13 both index 2 and index -2 reach stack slot 11. An out-of-range index returns the VM's
// _invalidslot, which is nulled on every call so that an earlier write through it never shows up
// later.
Value& sq_api_slot(HSQUIRRELVM v, SQInteger idx) {
  if (sq_api_valid(v, idx)) {
    return v->StackAt(idx > 0 ? v->ApiBase() + idx - 1 : v->Top() + idx);
  }
  v->_invalidslot.Null();
  return v->_invalidslot;
}

// Index 0 is never valid; with ApiBase 10 and Top 13, only 1..3 and -1..-3 pass.
bool sq_api_valid(HSQUIRRELVM v, SQInteger idx) {
  if (idx > 0) return v->ApiBase() + idx - 1 < v->Top();
  if (idx < 0) return v->Top() + idx >= v->ApiBase();
  return false;
}

// Stores the message as a VM string in _lasterror and always yields SQ_ERROR, so callers can
// return the result directly.
SQRESULT sq_api_error(HSQUIRRELVM v, const std::u16string& msg) {
  v->_lasterror = v->SS()->StringValue(msg);
  return SQ_ERROR;
}

SQRESULT sq_api_type_error(HSQUIRRELVM v, const SQObject& got, const char16_t* expected) {
  return sq_api_error(v, u"wrong argument type, expected '" + std::u16string(expected) + u"' got '" +
                             v->PrintableValue(got) + u"'");
}

// The root VM gets an extra raw reference that sq_close releases. The root table must exist before
// the default delegates and the base library are registered.
HSQUIRRELVM sq_open(SQInteger initialstacksize) {
  auto* ss = new SQSharedState();
  auto* v = new SQVM(ss, initialstacksize);
  sq_addref_raw(v);
  ss->_root_vm = v;
  v->_roottable = sq_value(SQTable::Create(ss, 0));
  sq_create_default_delegates(v);
  sq_register_baselib(v);
  return v;
}

// Any VM of the shared state may be passed, but the root VM is the one finalized. Host handles in
// _refs are dropped before FinalizeAll, and the root's reference is released only after that, just
// before the shared state is deleted.
void sq_close(HSQUIRRELVM v) {
  SQSharedState* ss = v->SS();
  SQVM* root = ss->_root_vm;
  root->Finalize();
  ss->_refs.clear();
  ss->FinalizeAll();
  ss->_root_vm = nullptr;
  sq_release_raw(root);
  delete ss;
}

void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->_foreignptr = p; }
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return v->_foreignptr; }

// A script closure, a native closure or null (which clears the handler) on top is moved into the
// handler and popped. Any other value, or an empty frame, leaves both the handler and the stack as
// they were.
void sq_seterrorhandler(HSQUIRRELVM v) {
  if (v->Top() <= v->ApiBase()) return;
  const Value& top = v->GetUp(-1);
  if (top._type == OT_CLOSURE || top._type == OT_NATIVECLOSURE || top._type == OT_NULL) {
    v->_errorhandler = top;
    v->Pop();
  }
}

// Uses the same rule as sq_seterrorhandler: a closure, native closure or null on top becomes the
// hook and is popped, and anything else stays on the stack.
void sq_setdebughook(HSQUIRRELVM v) {
  if (v->Top() <= v->ApiBase()) return;
  const Value& top = v->GetUp(-1);
  if (top._type == OT_CLOSURE || top._type == OT_NATIVECLOSURE || top._type == OT_NULL) {
    v->_debughook = top;
    v->Pop();
  }
}

void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) { v->SS()->_notifyallexceptions = enable != 0; }

void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f) { v->SS()->_compilererrorhandler = f; }
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc) { v->SS()->_printfunc = printfunc; }
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return v->SS()->_printfunc; }
void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable) { v->SS()->_debuginfo = enable != 0; }

// Suspension is tested first, so a suspended VM that still has frames reports SUSPENDED, not
// RUNNING.
SQInteger sq_getvmstate(HSQUIRRELVM v) {
  if (v->IsSuspended()) return SQ_VMSTATE_SUSPENDED;
  return v->_callsstack.empty() ? SQ_VMSTATE_IDLE : SQ_VMSTATE_RUNNING;
}

// On success one closure over the new prototype is pushed. On failure nothing is pushed and the
// message goes to _lasterror; the compiler error handler is called only when raiseerror is set and
// a handler exists, with "unknown" standing in for a null source name.
SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar* sourcename,
                    SQBool raiseerror) {
  Value proto;
  std::u16string error;
  SQInteger line = 0, column = 0;
  if (!sq_compile_source(v, read, p, sourcename, v->SS()->_debuginfo, proto, error, line, column)) {
    v->_lasterror = v->SS()->StringValue(error);
    if (raiseerror && v->SS()->_compilererrorhandler) {
      v->SS()->_compilererrorhandler(v, error.c_str(), sourcename ? sourcename : u"unknown", line, column);
    }
    return SQ_ERROR;
  }
  v->Push(sq_value(SQClosure::Create(v->SS(), proto._unVal.pFunctionProto)));
  return SQ_OK;
}

SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename,
                          SQBool raiseerror) {
  // A zero or negative size gives an empty range, so nothing is read from s.
  SQBufferReader reader{s, s + (size > 0 ? size : 0)};
  return sq_compile(v, SQBufferReader::Read, &reader, sourcename, raiseerror);
}

// The callee sits just below its params arguments; with Top 15 and params 2 it is at slot 12 and
// the arguments start at 13. The arguments are popped but the callee stays, and the result is
// pushed above it only on success when retval is set.
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror) {
  if (params < 0 || v->Top() - params - 1 < v->ApiBase()) return sq_api_error(v, u"not enough params in the stack");
  Value closure = v->GetUp(-(params + 1));
  Value res;
  SQCallResult r = v->HostCall(closure, params, v->Top() - params, res, raiseerror != 0);
  // A suspended call keeps its callee and parameters until it ends.
  if (r != SQCallResult::kSuspended) v->Pop(params);
  if (r == SQCallResult::kError) return SQ_ERROR;
  if (retval) v->Push(std::move(res));
  return SQ_OK;
}

// A null message is stored as an empty string.
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err) {
  v->_lasterror = v->SS()->StringValue(err ? std::u16string_view(err) : std::u16string_view());
  return SQ_ERROR;
}

void sq_getlasterror(HSQUIRRELVM v) { v->Push(v->_lasterror); }
void sq_reseterror(HSQUIRRELVM v) { v->_lasterror.Null(); }

// Level 0 is the innermost call and larger levels go outward. Native frames report line -1 and the
// source "NATIVE".
SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si) {
  SQInteger depth = static_cast<SQInteger>(v->_callsstack.size());
  if (level < 0 || level >= depth) return SQ_ERROR;
  const CallInfo& ci = v->_callsstack[static_cast<size_t>(depth - 1 - level)];
  si->funcname = nullptr;
  si->source = nullptr;
  si->line = -1;
  if (SQClosure* c = ci.Closure()) {
    SQFunctionProto* f = c->Proto();
    if (f->_name._type == OT_STRING) si->funcname = f->_name._unVal.pString->_val;
    if (f->_sourcename._type == OT_STRING) si->source = f->_sourcename._unVal.pString->_val;
    // The line is found from the offset of ip within the prototype's instruction array.
    si->line = f->GetLine(static_cast<SQInteger>(ci._ip - f->_instructions.data()));
  } else {
    const Value& name = ci.Native()->_name;
    si->funcname = name._type == OT_STRING ? name._unVal.pString->_val : u"unknown";
    si->source = u"NATIVE";
  }
  return SQ_OK;
}

// Outer values are numbered first and then the locals live at the current instruction, so with 2
// outers nseq 2 is the first live local. The value is pushed and its name returned; a bad level, a
// native frame or an nseq past the end returns nullptr and pushes nothing.
const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger nseq) {
  size_t depth = v->_callsstack.size();
  if (level >= depth) return nullptr;
  size_t idx = depth - 1 - level;
  const CallInfo& ci = v->_callsstack[idx];
  SQClosure* c = ci.Closure();
  if (!c) return nullptr;
  SQFunctionProto* f = c->Proto();
  if (nseq < f->_outervalues.size()) {
    // A closure holding fewer outers than its prototype declares pushes null for the missing ones.
    if (nseq < c->OuterCount()) v->Push(c->Outers()[nseq]);
    else v->Push(Value());
    return f->_outervalues[nseq]._name._unVal.pString->_val;
  }
  nseq -= static_cast<SQUnsignedInteger>(f->_outervalues.size());
  // The frame base is the _prevstkbase saved by the next inner call; for the innermost frame it is
  // the current API base.
  SQInteger frameBase = idx + 1 < depth ? v->_callsstack[idx + 1]._prevstkbase : v->ApiBase();
  // Local ranges are tested against the instruction just before ip.
  SQUnsignedInteger at = static_cast<SQUnsignedInteger>(ci._ip - f->_instructions.data()) - 1;
  for (const SQLocalVarInfo& lv : f->_localvarinfos) {
    if (lv._start_op <= at && at <= lv._end_op) {
      if (nseq == 0) {
        v->Push(v->StackAt(frameBase + static_cast<SQInteger>(lv._pos)));
        return lv._name._unVal.pString->_val;
      }
      --nseq;
    }
  }
  return nullptr;
}

// minsize is rounded up to whole SQChar units. A short pad grows to 1.5 times the request (minsize
// 10 with 2-byte SQChar gives 5 units, resized to 7), and one over 32 times the request is halved,
// which still leaves at least 16 times. The pad is never empty, and its address may change on any
// call.
SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize) {
  std::vector<SQChar>& pad = v->SS()->_scratchpad;
  if (minsize > 0) {
    size_t units = (static_cast<size_t>(minsize) + sizeof(SQChar) - 1) / sizeof(SQChar);
    if (pad.size() < units) pad.resize(units + units / 2);
    else if (pad.size() > units * 32) pad.resize(pad.size() / 2);
  }
  if (pad.empty()) pad.resize(1);
  return pad.data();
}
