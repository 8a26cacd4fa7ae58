// The virtual machine: value stack, call frames, exception traps, and the
// operations that instructions, the base library and the API share.
#pragma once

#include <string>
#include <vector>

#include "squirrel/core/array.h"
#include "squirrel/core/function.h"
#include "squirrel/core/sharedstate.h"
#include "squirrel/core/userdata.h"

// Thrown inside the VM for a script error; the error value is in _lasterror.
struct SQScriptError {};

struct CallInfo {
  const SQInstruction* _ip = nullptr;
  const Value* _literals = nullptr;
  Value _closure;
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

struct SQVM final : SQCollectable {
  static constexpr SQInteger kMaxNativeCalls = 100;
  static constexpr SQInteger kMaxStackSize = 1 << 20;

  SQVM(SQSharedState* ss, SQInteger initialStack);
  ~SQVM() override;
  void Release() override { delete this; }
  void Finalize() override;

  // ---- stack (API view) ----
  SQInteger ApiBase() const { return _stackbase; }
  SQInteger Top() const { return _top; }
  void Push(const Value& v) {
    if (_top >= static_cast<SQInteger>(_stack.size())) GrowStack(_top + 1);
    _stack[static_cast<size_t>(_top++)] = v;
  }
  void Push(Value&& v) {
    if (_top >= static_cast<SQInteger>(_stack.size())) GrowStack(_top + 1);
    _stack[static_cast<size_t>(_top++)] = std::move(v);
  }
  void Pop() { _stack[static_cast<size_t>(--_top)].Null(); }
  void Pop(SQInteger n) {
    for (SQInteger i = 0; i < n; ++i) Pop();
  }
  Value& StackAt(SQInteger abs) { return _stack[static_cast<size_t>(abs)]; }
  Value& GetUp(SQInteger n) { return _stack[static_cast<size_t>(_top + n)]; }  // n < 0
  void EnsureStack(SQInteger size) {
    if (size > static_cast<SQInteger>(_stack.size())) GrowStack(size);
  }
  // Sets the top, clearing everything above it.
  void SetTop(SQInteger newtop);

  // ---- calls ----
  // Calls closure with nargs values at stackbase (the first is `this`).
  // Returns false with _lasterror set when the call failed.
  bool Call(const Value& closure, SQInteger nargs, SQInteger stackbase, Value& outres, bool raiseerror);

  // ---- errors ----
  [[noreturn]] void Raise(const std::u16string& msg);
  [[noreturn]] void RaiseValue(const Value& err);
  [[noreturn]] void RaiseIdxError(const SQObject& key);
  [[noreturn]] void RaiseCompareError(const SQObject& a, const SQObject& b);
  [[noreturn]] void RaiseParamTypeError(SQInteger nparam, SQInteger typemask, SQInteger type);
  void CallErrorHandler(const Value& err);

  // ---- value operations (throw SQScriptError on error) ----
  // Full get with delegates, metamethods and default delegates. rootFallback
  // retries on the root table when self is the current `this`.
  bool Get(const Value& self, const Value& key, Value& dest, bool raw, bool rootFallback);
  bool Set(const Value& self, const Value& key, const Value& val, bool rootFallback);
  void NewSlot(const Value& self, const Value& key, const Value& val, bool bstatic);
  void DeleteSlot(const Value& self, const Value& key, Value& res);
  bool GetDefaultDelegate(const Value& self, const Value& key, Value& dest);
  void Arith(SQInteger op, const Value& a, const Value& b, Value& dest);
  void Bitwise(SQInteger op, const Value& a, const Value& b, Value& dest);
  SQInteger ObjCmp(const Value& a, const Value& b);  // <0, 0, >0
  bool Compare(SQInteger op, const Value& a, const Value& b);
  void Negate(const Value& a, Value& dest);
  void ToString(const Value& o, Value& res);
  Value TypeOf(const Value& o);
  bool Exists(const Value& container, const Value& key);
  Value Clone(const Value& o);
  void StringCat(const Value& a, const Value& b, Value& dest);
  void AppendText(std::u16string& out, const Value& o);
  // Calls a metamethod (this = self) with the given arguments; false when
  // absent or when it failed (errors are swallowed: protected mode).
  bool CallMetaMethod(const Value& self, SQMetaMethod mm, std::initializer_list<Value> args, Value& res);
  bool GetMetaMethod(const Value& self, SQMetaMethod mm, Value& closure);
  bool IsCurrentThis(const Value& o) const;
  bool FOREACH_Next(const Value& container, Value& key, Value& val, Value& iter, bool& end);

  // Printable form of a value inside a message ('%s' of the 2.2 texts).
  std::u16string PrintableValue(const SQObject& o, size_t limit = 50);

  // ---- frames ----
  std::vector<CallInfo> _callsstack;
  std::vector<Value> _stack;
  std::vector<Value> _vargsstack;
  std::vector<ExceptionTrap> _etraps;
  SQInteger _top = 0;
  SQInteger _stackbase = 0;
  SQInteger _nnativecalls = 0;

  Value _roottable;
  Value _lasterror;
  Value _errorhandler;
  SQUserPointer _foreignptr = nullptr;
  bool _errorHandlerRunning = false;
  Value _invalidslot;  // what an out-of-range API index refers to

  SQSharedState* SS() const { return _sharedstate; }

 private:
  void GrowStack(SQInteger needed);
  bool Execute(const Value& closure, SQInteger nargs, SQInteger stackbase, Value& outres, bool raiseerror);
  void Run(Value& outres);
  // Pushes a frame for a script closure; returns false when arity is wrong.
  void StartCall(SQClosure* closure, SQInteger target, SQInteger nargs, SQInteger stackbase, bool root);
  bool TailCall(SQClosure* closure, SQInteger firstArg, SQInteger nargs);
  // Calls a native; the result lands in `ret`. Returns false on suspend.
  void CallNative(SQNativeClosure* nc, SQInteger nargs, SQInteger stackbase, Value& ret);
  // Pops the innermost frame, storing its result; true when it was the root.
  bool Return(const Value& retval, Value& outres);
  void PopFrameRaw();
  void UnwindTo(size_t callDepth, size_t trapDepth, SQInteger base, SQInteger top);
  // A CALL-like invocation of any callee from the dispatch loop.
  bool CallFromLoop(const Value& callee, SQInteger target, SQInteger nargs, SQInteger stackbase, bool tail);
  void CreateClosure(SQFunctionProto* proto, Value& dest);
  void ArithSlow(SQInteger op, const Value& a, const Value& b, Value& dest);
  bool DerefInc(SQInteger op, Value& target, const Value& self, const Value& key, const Value& incr, bool postfix);

  friend struct ApiAccess;
};

inline Value sq_value(SQVM* v) { return Value::Object(OT_THREAD, v); }

// `==`: same type and raw value, or integer and float numerically equal.
bool sq_isequal(const SQObject& a, const SQObject& b);
// Parses a parameter type mask ("t|a s .") into one raw-type mask per entry;
// false when the mask is invalid.
bool sq_compile_typemask(const SQChar* mask, std::vector<SQInteger>& out);

// Type name as typeof prints it (without _typeof).
const char16_t* sq_typename(SQObjectType t);
// Type name of one raw type bit (used by parameter mask messages).
const char16_t* sq_rawtypename(SQUnsignedInteger rawbit);
