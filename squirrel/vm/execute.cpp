// The instruction dispatch loop.
#include <cstring>

#include "squirrel/core/numeric.h"
#include "squirrel/vm/frames.h"

namespace {

inline bool ToFloats(const Value& a, const Value& b, SQFloat& fa, SQFloat& fb) {
  if (!sq_isnumeric(a) || !sq_isnumeric(b)) return false;
  fa = a._type == OT_INTEGER ? static_cast<SQFloat>(a._unVal.nInteger) : a._unVal.fFloat;
  fb = b._type == OT_INTEGER ? static_cast<SQFloat>(b._unVal.nInteger) : b._unVal.fFloat;
  return true;
}

// + - * of two integers and + - * / of two floats: the common case of every
// arithmetic instruction. False for anything else (mixed types, integer
// division and modulo, metamethods, errors), which takes the full path.
// dest may be one of the operands.
[[gnu::always_inline]] inline bool FastArith(SQInteger op, const Value& a, const Value& b, Value& dest) {
  // Every type word has one raw-type bit, so the union of the two words is
  // OT_INTEGER (OT_FLOAT) only when both are.
  const SQUnsignedInteger both = a._type | b._type;
  if (both == OT_INTEGER) {
    SQInteger x = a._unVal.nInteger, y = b._unVal.nInteger;
    switch (op) {
      case '+': dest.SetInteger(sq_wrap_add(x, y)); return true;
      case '-': dest.SetInteger(sq_wrap_sub(x, y)); return true;
      case '*': dest.SetInteger(sq_wrap_mul(x, y)); return true;
      default: return false;
    }
  }
  if (both == OT_FLOAT) {
    SQFloat x = a._unVal.fFloat, y = b._unVal.fFloat;
    switch (op) {
      case '+': dest.SetFloat(x + y); return true;
      case '-': dest.SetFloat(x - y); return true;
      case '*': dest.SetFloat(x * y); return true;
      case '/': dest.SetFloat(x / y); return true;
      default: return false;
    }
  }
  return false;
}

// The own slot of a table or the field of an instance that holds a number:
// compound assignments and increments of such a slot need no lookup beyond
// it.
[[gnu::always_inline]] inline Value* NumericSlot(const Value& obj, const Value& key) {
  Value* slot;
  if (obj._type == OT_TABLE) {
    SQTable::Node* n = obj._unVal.pTable->Find(key);
    slot = n ? &n->val : nullptr;
  } else if (obj._type == OT_INSTANCE) {
    slot = obj._unVal.pInstance->Field(key);
  } else {
    return nullptr;
  }
  return slot && sq_isnumeric(*slot) ? slot : nullptr;
}

}  // namespace

[[gnu::always_inline]] inline bool SQVM::StartScriptCall(const Value& closure, SQInteger target, SQInteger nargs,
                                                         SQInteger stackbase, bool owns) {
  SQClosure* c = closure._unVal.pClosure;
  if (!c->Proto()->_bgenerator) {
    StartCall(c, target, nargs, stackbase, false, owns);
    return true;
  }
  Value gen = MakeGenerator(c, nargs, stackbase);
  if (target >= 0) _stack[static_cast<size_t>(_stackbase + target)] = std::move(gen);
  return false;
}

// The instruction being executed: the one before the resume point. Deriving
// it from ip leaves one more register to the loop's other state.
#define IN (ip - 1)
// Saves the resume point so that errors and nested calls see it.
#define SAVE_IP() (ci->_ip = ip)
// Re-reads what a nested call may have moved (stack and frame arrays).
#define REFRESH()                       \
  do {                                  \
    ci = &_callsstack.back();           \
    R = _stack.data() + _stackbase;     \
  } while (0)
// Ends an instruction by jumping straight to the next one's handler. A
// computed goto skips the destructors of the locals it leaves, so NEXT() is
// only for places where no local holds a value; DISPATCH() goes through the
// loop head, which ends the handler's scope first.
#define NEXT()                  \
  do {                          \
    goto* kDispatch[ip++->op];  \
  } while (0)
#define DISPATCH() continue

bool SQVM::Run(Value& outres) {
  // Handlers by opcode; opcodes the VM does not know lead to an error.
#define UNKNOWN4 &&L_OP_UNKNOWN, &&L_OP_UNKNOWN, &&L_OP_UNKNOWN, &&L_OP_UNKNOWN
#define UNKNOWN64 UNKNOWN4, UNKNOWN4, UNKNOWN4, UNKNOWN4, UNKNOWN4, UNKNOWN4, UNKNOWN4, UNKNOWN4, \
                  UNKNOWN4, UNKNOWN4, UNKNOWN4, UNKNOWN4, UNKNOWN4, UNKNOWN4, UNKNOWN4, UNKNOWN4
  static const void* const kDispatch[] = {
      &&L_OP_LINE, &&L_OP_LOAD, &&L_OP_LOADINT, &&L_OP_LOADFLOAT,
      &&L_OP_DLOAD, &&L_OP_TAILCALL, &&L_OP_CALL, &&L_OP_PREPCALL,
      &&L_OP_PREPCALLK, &&L_OP_GETK, &&L_OP_MOVE, &&L_OP_NEWSLOT,
      &&L_OP_DELETE, &&L_OP_SET, &&L_OP_GET, &&L_OP_EQ,
      &&L_OP_NE, &&L_OP_ARITH, &&L_OP_BITW, &&L_OP_RETURN,
      &&L_OP_LOADNULLS, &&L_OP_LOADROOTTABLE, &&L_OP_LOADBOOL, &&L_OP_DMOVE,
      &&L_OP_JMP, &&L_OP_JNZ, &&L_OP_JZ, &&L_OP_LOADFREEVAR,
      &&L_OP_VARGC, &&L_OP_GETVARGV, &&L_OP_NEWTABLE, &&L_OP_NEWARRAY,
      &&L_OP_APPENDARRAY, &&L_OP_GETPARENT, &&L_OP_COMPARITH, &&L_OP_COMPARITHL,
      &&L_OP_INC, &&L_OP_INCL, &&L_OP_PINC, &&L_OP_PINCL,
      &&L_OP_CMP, &&L_OP_EXISTS, &&L_OP_INSTANCEOF, &&L_OP_AND,
      &&L_OP_OR, &&L_OP_NEG, &&L_OP_NOT, &&L_OP_BWNOT,
      &&L_OP_CLOSURE, &&L_OP_YIELD, &&L_OP_RESUME, &&L_OP_FOREACH,
      &&L_OP_POSTFOREACH, &&L_OP_DELEGATE, &&L_OP_CLONE, &&L_OP_TYPEOF,
      &&L_OP_PUSHTRAP, &&L_OP_POPTRAP, &&L_OP_THROW, &&L_OP_CLASS,
      &&L_OP_NEWSLOTA,
      &&L_OP_UNKNOWN, &&L_OP_UNKNOWN, &&L_OP_UNKNOWN, UNKNOWN64, UNKNOWN64, UNKNOWN64,
  };
#undef UNKNOWN64
#undef UNKNOWN4
  static_assert(sizeof(kDispatch) / sizeof(kDispatch[0]) == 256, "one handler for every opcode byte");
  for (;;) {
    CallInfo* ci = &_callsstack.back();
    const SQInstruction* ip = ci->_ip;
    const Value* K = ci->_literals;
    Value* R = _stack.data() + _stackbase;
    for (;;) {
      goto* kDispatch[ip++->op];
      {
        L_OP_LINE:
          if (HasDebugHook()) {
            SAVE_IP();
            CallDebugHook('l', IN->_arg1);
            REFRESH();
          }
          NEXT();
        L_OP_LOAD:
          R[IN->_arg0] = K[IN->_arg1];
          NEXT();
        L_OP_LOADINT:
          R[IN->_arg0].SetInteger(IN->_arg1);
          NEXT();
        L_OP_LOADFLOAT: {
          SQFloat f;
          std::memcpy(&f, &IN->_arg1, sizeof f);
          R[IN->_arg0].SetFloat(f);
          NEXT();
        }
        L_OP_DLOAD:
          R[IN->_arg0] = K[IN->_arg1];
          R[IN->_arg2] = K[IN->_arg3];
          NEXT();
        L_OP_TAILCALL: {
          Value callee = R[IN->_arg1];
          if (callee._type == OT_CLOSURE && !callee._unVal.pClosure->Proto()->_bgenerator &&
              !ci->_generator && ci->_etraps == 0) {
            SAVE_IP();
            TailCall(callee._unVal.pClosure, _stackbase + IN->_arg2, IN->_arg3);
            goto new_frame;
          }
          // Anything else is called as CALL would.
        }
        L_OP_CALL: {
          SAVE_IP();
          if (R[IN->_arg1]._type == OT_CLOSURE) {
            // The callee register holds the closure for the whole call, unless
            // it lies inside the callee's frame (only hand-made code does that).
            if (StartScriptCall(R[IN->_arg1], IN->_arg0, IN->_arg3, _stackbase + IN->_arg2, IN->_arg1 >= IN->_arg2)) {
              goto new_frame;
            }
            REFRESH();
            NEXT();
          }
          Value callee = R[IN->_arg1];
          Value suspendval;
          switch (CallFromLoop(callee, IN->_arg0, IN->_arg3, _stackbase + IN->_arg2, suspendval)) {
            case LoopCall::kNewFrame: goto new_frame;
            case LoopCall::kSuspended:
              outres = std::move(suspendval);
              _suspend.target = IN->_arg0;
              return false;
            case LoopCall::kDone: break;
          }
          REFRESH();
          DISPATCH();
        }
        L_OP_PREPCALL:
        L_OP_PREPCALLK: {
          const Value& key = IN->op == _OP_PREPCALLK ? K[IN->_arg1] : R[IN->_arg1];
          const Value& obj = R[IN->_arg2];
          if (obj._type == OT_TABLE && key._type == OT_STRING) {
            if (SQTable::Node* n = obj._unVal.pTable->FindString(key._unVal.pString)) {
              Value callee = n->val;
              sq_deref_weak(callee);
              R[IN->_arg3] = obj;
              R[IN->_arg0] = std::move(callee);
              DISPATCH();
            }
          } else if (obj._type == OT_INSTANCE) {
            if (const Value* member = obj._unVal.pInstance->Member(key)) {
              Value callee = *member;
              sq_deref_weak(callee);
              R[IN->_arg3] = obj;
              R[IN->_arg0] = std::move(callee);
              DISPATCH();
            }
          }
          SAVE_IP();
          Value o = obj;
          Value k = key;
          Value callee;
          Value self = o;
          if (o._type == OT_CLASS) {
            // Class members are called with the caller's `this`; the class
            // default delegate's methods with the class itself.
            if (Get(o, k, callee, false, true)) {
              self = R[0];
            } else if (!GetDefaultDelegate(o, k, callee)) {
              RaiseIdxError(k);
            }
          } else if (!Get(o, k, callee, false, true)) {
            RaiseIdxError(k);
          }
          REFRESH();
          R[IN->_arg3] = std::move(self);
          R[IN->_arg0] = std::move(callee);
          DISPATCH();
        }
        L_OP_GETK:
        L_OP_GET: {
          const Value& key = IN->op == _OP_GETK ? K[IN->_arg1] : R[IN->_arg2];
          const Value& obj = IN->op == _OP_GETK ? R[IN->_arg2] : R[IN->_arg1];
          if (obj._type == OT_TABLE) {
            if (SQTable::Node* n = obj._unVal.pTable->Find(key)) {
              R[IN->_arg0] = n->val;
              sq_deref_weak(R[IN->_arg0]);
              NEXT();
            }
          } else if (obj._type == OT_ARRAY && key._type == OT_INTEGER) {
            SQArray* a = obj._unVal.pArray;
            SQInteger idx = key._unVal.nInteger;
            if (idx >= 0 && idx < a->Size()) {
              R[IN->_arg0] = a->_values[static_cast<size_t>(idx)];
              sq_deref_weak(R[IN->_arg0]);
              NEXT();
            }
          } else if (obj._type == OT_INSTANCE) {
            if (const Value* member = obj._unVal.pInstance->Member(key)) {
              R[IN->_arg0] = *member;
              sq_deref_weak(R[IN->_arg0]);
              NEXT();
            }
          }
          SAVE_IP();
          Value o = obj;
          Value k = key;
          Value res;
          if (!Get(o, k, res, false, true)) RaiseIdxError(k);
          REFRESH();
          R[IN->_arg0] = std::move(res);
          DISPATCH();
        }
        L_OP_MOVE:
          R[IN->_arg0] = R[IN->_arg1];
          NEXT();
        L_OP_NEWSLOT: {
          const Value& obj = R[IN->_arg1];
          if (obj._type == OT_TABLE && !obj._unVal.pTable->_delegate && R[IN->_arg2]._type != OT_NULL) {
            obj._unVal.pTable->NewSlot(R[IN->_arg2], R[IN->_arg3]);
            if (IN->_arg0 != IN->_arg3) R[IN->_arg0] = R[IN->_arg3];
            NEXT();
          }
          SAVE_IP();
          Value o = R[IN->_arg1], k = R[IN->_arg2], v = R[IN->_arg3];
          NewSlot(o, k, v, false);
          REFRESH();
          if (IN->_arg0 != IN->_arg3) R[IN->_arg0] = v;
          DISPATCH();
        }
        L_OP_DELETE: {
          SAVE_IP();
          Value o = R[IN->_arg1], k = R[IN->_arg2], res;
          DeleteSlot(o, k, res);
          REFRESH();
          R[IN->_arg0] = std::move(res);
          DISPATCH();
        }
        L_OP_SET: {
          const Value& obj = R[IN->_arg1];
          const Value& key = R[IN->_arg2];
          if (obj._type == OT_TABLE) {
            if (SQTable::Node* n = obj._unVal.pTable->Find(key)) {
              n->val = R[IN->_arg3];
              if (IN->_arg0 != IN->_arg3) R[IN->_arg0] = R[IN->_arg3];
              NEXT();
            }
          } else if (obj._type == OT_ARRAY && key._type == OT_INTEGER) {
            SQArray* a = obj._unVal.pArray;
            SQInteger idx = key._unVal.nInteger;
            if (idx >= 0 && idx < a->Size()) {
              a->_values[static_cast<size_t>(idx)] = R[IN->_arg3];
              if (IN->_arg0 != IN->_arg3) R[IN->_arg0] = R[IN->_arg3];
              NEXT();
            }
          } else if (obj._type == OT_INSTANCE) {
            if (Value* field = obj._unVal.pInstance->Field(key)) {
              *field = R[IN->_arg3];
              if (IN->_arg0 != IN->_arg3) R[IN->_arg0] = R[IN->_arg3];
              NEXT();
            }
          }
          SAVE_IP();
          Value o = obj, k = key, v = R[IN->_arg3];
          if (!Set(o, k, v, true)) RaiseIdxError(k);
          REFRESH();
          if (IN->_arg0 != IN->_arg3) R[IN->_arg0] = std::move(v);
          DISPATCH();
        }
        L_OP_EQ:
        L_OP_NE: {
          const Value& right = IN->_arg3 != 0 ? K[IN->_arg1] : R[IN->_arg1];
          bool eq = sq_isequal(R[IN->_arg2], right);
          R[IN->_arg0].SetBool(IN->op == _OP_EQ ? eq : !eq);
          NEXT();
        }
        L_OP_ARITH: {
          const Value& a = R[IN->_arg2];
          const Value& b = R[IN->_arg1];
          if (FastArith(IN->_arg3, a, b, R[IN->_arg0])) NEXT();
          SAVE_IP();
          Value x = a, y = b, res;
          Arith(IN->_arg3, x, y, res);
          REFRESH();
          R[IN->_arg0] = std::move(res);
          DISPATCH();
        }
        L_OP_BITW: {
          const Value& a = R[IN->_arg2];
          const Value& b = R[IN->_arg1];
          if ((a._type | b._type) == OT_INTEGER) {
            uint32_t x = static_cast<uint32_t>(a._unVal.nInteger), y = static_cast<uint32_t>(b._unVal.nInteger);
            switch (IN->_arg3) {
              case BW_AND: R[IN->_arg0].SetInteger(static_cast<SQInteger>(x & y)); NEXT();
              case BW_OR: R[IN->_arg0].SetInteger(static_cast<SQInteger>(x | y)); NEXT();
              case BW_XOR: R[IN->_arg0].SetInteger(static_cast<SQInteger>(x ^ y)); NEXT();
              default: break;
            }
          }
          SAVE_IP();
          Value res;
          Bitwise(IN->_arg3, R[IN->_arg2], R[IN->_arg1], res);
          R[IN->_arg0] = std::move(res);
          DISPATCH();
        }
        L_OP_RETURN: {
          SAVE_IP();
          if (HasDebugHook()) {
            // One return event for each call merged into this frame by tail calls.
            for (SQInteger n = ci->_ncalls; n > 0; --n) {
              CallDebugHook('r', 0);
              REFRESH();
            }
          }
          // The frame's registers are cleared as it goes: the result is moved out.
          Value ret;
          if (IN->_arg0 != SQ_NO_REG) ret = std::move(R[IN->_arg1]);
          if (Return(std::move(ret), outres)) return true;
          goto new_frame;
        }
        L_OP_LOADNULLS:
          for (SQInteger n = 0; n < IN->_arg1; ++n) R[IN->_arg0 + n].Null();
          NEXT();
        L_OP_LOADROOTTABLE:
          R[IN->_arg0] = _roottable;
          NEXT();
        L_OP_LOADBOOL:
          R[IN->_arg0].SetBool(IN->_arg1 != 0);
          NEXT();
        L_OP_DMOVE:
          R[IN->_arg0] = R[IN->_arg1];
          R[IN->_arg2] = R[IN->_arg3];
          NEXT();
        L_OP_JMP:
          ip += IN->_arg1;
          NEXT();
        L_OP_JNZ:
          if (sq_istrue(R[IN->_arg0])) ip += IN->_arg1;
          NEXT();
        L_OP_JZ:
          if (sq_isfalse(R[IN->_arg0])) ip += IN->_arg1;
          NEXT();
        L_OP_LOADFREEVAR:
          R[IN->_arg0] = static_cast<SQClosure*>(ci->_closure)->_outervalues[static_cast<size_t>(IN->_arg1)];
          NEXT();
        L_OP_VARGC:
          R[IN->_arg0].SetInteger(ci->_vargs_size);
          NEXT();
        L_OP_GETVARGV: {
          SAVE_IP();
          const Value& idxv = R[IN->_arg1];
          if (ci->_vargs_size == 0) Raise(u"the function doesn't have var args");
          if (!sq_isnumeric(idxv)) Raise(u"indexing 'vargv' with " + std::u16string(sq_typename(idxv._type)));
          SQInteger idx = idxv._type == OT_INTEGER ? idxv._unVal.nInteger : sq_float_to_int(idxv._unVal.fFloat);
          if (idx < 0 || idx >= ci->_vargs_size) Raise(u"vargv index out of range");
          R[IN->_arg0] = _vargsstack[static_cast<size_t>(ci->_vargs_base + idx)];
          DISPATCH();
        }
        L_OP_NEWTABLE:
          R[IN->_arg0] = sq_value(SQTable::Create(_sharedstate, IN->_arg1));
          NEXT();
        L_OP_NEWARRAY: {
          SQArray* a = SQArray::Create(_sharedstate, 0);
          R[IN->_arg0] = sq_value(a);
          if (IN->_arg1 > 0 && IN->_arg1 < 4096) a->_values.reserve(static_cast<size_t>(IN->_arg1));
          NEXT();
        }
        L_OP_APPENDARRAY:
          if (R[IN->_arg0]._type != OT_ARRAY) {
            SAVE_IP();
            Raise(u"internal vm error, appending to a " + std::u16string(sq_typename(R[IN->_arg0]._type)));
          }
          R[IN->_arg0]._unVal.pArray->_values.push_back(IN->_arg3 != 0 ? K[IN->_arg1] : R[IN->_arg1]);
          NEXT();
        L_OP_GETPARENT: {
          const Value& o = R[IN->_arg1];
          if (o._type == OT_TABLE || o._type == OT_CLASS) {
            Value res;
            if (o._type == OT_TABLE) {
              if (SQTable* d = o._unVal.pTable->_delegate) res = sq_value(d);
            } else if (SQClass* b = o._unVal.pClass->_base) {
              res = sq_value(b);
            }
            R[IN->_arg0] = std::move(res);
            DISPATCH();
          }
          SAVE_IP();
          Raise(u"the " + std::u16string(sq_typename(o._type)) + u" type doesn't have a parent slot");
        }
        L_OP_COMPARITH: {
          if (Value* slot = NumericSlot(R[IN->_arg1 >> 16], R[IN->_arg2])) {
            if (FastArith(IN->_arg3, *slot, R[IN->_arg1 & 0xFFFF], *slot)) {
              R[IN->_arg0] = *slot;
              NEXT();
            }
          }
          SAVE_IP();
          Value o = R[IN->_arg1 >> 16], v = R[IN->_arg1 & 0xFFFF], k = R[IN->_arg2], res;
          DerefInc(IN->_arg3, res, o, k, v, false);
          REFRESH();
          R[IN->_arg0] = std::move(res);
          DISPATCH();
        }
        L_OP_COMPARITHL: {
          Value& local = R[IN->_arg1];
          const Value& v = R[IN->_arg2];
          if (!FastArith(IN->_arg3, local, v, local)) {
            SAVE_IP();
            Value x = local, y = v, res;
            Arith(IN->_arg3, x, y, res);
            REFRESH();
            R[IN->_arg1] = std::move(res);
          }
          if (IN->_arg0 != IN->_arg1) R[IN->_arg0] = R[IN->_arg1];
          NEXT();
        }
        L_OP_INC:
        L_OP_PINC: {
          if (Value* slot = NumericSlot(R[IN->_arg1], R[IN->_arg2])) {
            if (slot->_type == OT_INTEGER) {
              SQInteger old = slot->_unVal.nInteger;
              slot->SetInteger(sq_wrap_add(old, static_cast<int8_t>(IN->_arg3)));
              R[IN->_arg0].SetInteger(IN->op == _OP_PINC ? old : slot->_unVal.nInteger);
              NEXT();
            }
          }
          SAVE_IP();
          Value o = R[IN->_arg1], k = R[IN->_arg2], res;
          DerefInc('+', res, o, k, Value::Integer(static_cast<int8_t>(IN->_arg3)), IN->op == _OP_PINC);
          REFRESH();
          R[IN->_arg0] = std::move(res);
          DISPATCH();
        }
        L_OP_INCL:
        L_OP_PINCL: {
          Value& local = R[IN->_arg1];
          SQInteger delta = static_cast<int8_t>(IN->_arg3);
          if (local._type == OT_INTEGER) {
            SQInteger old = local._unVal.nInteger;
            local._unVal.nInteger = sq_wrap_add(old, delta);
            R[IN->_arg0].SetInteger(IN->op == _OP_PINCL ? old : local._unVal.nInteger);
            NEXT();
          }
          SAVE_IP();
          Value old = local, res;
          Arith('+', old, Value::Integer(delta), res);
          REFRESH();
          R[IN->_arg1] = res;
          R[IN->_arg0] = IN->op == _OP_PINCL ? std::move(old) : std::move(res);
          DISPATCH();
        }
        L_OP_CMP: {
          const Value& a = R[IN->_arg2];
          const Value& b = R[IN->_arg1];
          bool r;
          if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
            SQInteger x = a._unVal.nInteger, y = b._unVal.nInteger;
            switch (IN->_arg3) {
              case CMP_G: r = x > y; break;
              case CMP_GE: r = x >= y; break;
              case CMP_L: r = x < y; break;
              default: r = x <= y; break;
            }
          } else {
            SQFloat x, y;
            if (a._type == OT_FLOAT && b._type == OT_FLOAT && ToFloats(a, b, x, y) && x != y) {
              bool less = x < y;
              r = (IN->_arg3 == CMP_L || IN->_arg3 == CMP_LE) ? less : !less;
            } else {
              SAVE_IP();
              Value va = a, vb = b;
              r = Compare(IN->_arg3, va, vb);
              REFRESH();
            }
          }
          R[IN->_arg0].SetBool(r);
          NEXT();
        }
        L_OP_EXISTS: {
          SAVE_IP();
          bool r = Exists(R[IN->_arg1], R[IN->_arg2]);
          R[IN->_arg0].SetBool(r);
          DISPATCH();
        }
        L_OP_INSTANCEOF: {
          SAVE_IP();
          bool r = InstanceOf(R[IN->_arg1], R[IN->_arg2]);
          R[IN->_arg0].SetBool(r);
          DISPATCH();
        }
        L_OP_AND:
          if (sq_isfalse(R[IN->_arg2])) {
            R[IN->_arg0] = R[IN->_arg2];
            ip += IN->_arg1;
          }
          NEXT();
        L_OP_OR:
          if (sq_istrue(R[IN->_arg2])) {
            R[IN->_arg0] = R[IN->_arg2];
            ip += IN->_arg1;
          }
          NEXT();
        L_OP_NEG: {
          SAVE_IP();
          Value a = R[IN->_arg1], res;
          Negate(a, res);
          REFRESH();
          R[IN->_arg0] = std::move(res);
          DISPATCH();
        }
        L_OP_NOT:
          R[IN->_arg0].SetBool(sq_isfalse(R[IN->_arg1]));
          NEXT();
        L_OP_BWNOT: {
          const Value& a = R[IN->_arg1];
          if (a._type != OT_INTEGER) {
            SAVE_IP();
            Raise(u"attempt to perform a bitwise op on a " + std::u16string(sq_typename(a._type)));
          }
          R[IN->_arg0].SetInteger(~a._unVal.nInteger);
          NEXT();
        }
        L_OP_CLOSURE: {
          SAVE_IP();
          SQFunctionProto* f = static_cast<SQClosure*>(ci->_closure)->Proto();
          Value res;
          CreateClosure(f->_functions[static_cast<size_t>(IN->_arg1)]._unVal.pFunctionProto, res);
          REFRESH();
          R[IN->_arg0] = std::move(res);
          DISPATCH();
        }
        L_OP_YIELD: {
          SAVE_IP();
          if (!ci->_generator) Raise(u"trying to yield a 'null',only genenerator can be yielded");
          Value ret;
          if (IN->_arg0 != SQ_NO_REG) ret = R[IN->_arg1];
          Value gen = sq_value(ci->_generator);
          SaveGeneratorFrame(gen._unVal.pGenerator);
          if (Return(std::move(ret), outres)) return true;
          goto new_frame;
        }
        L_OP_RESUME: {
          SAVE_IP();
          Value gen = R[IN->_arg1];
          if (gen._type != OT_GENERATOR) {
            Raise(u"trying to resume a '" + std::u16string(sq_typename(gen._type)) +
                  u"',only genenerator can be resumed");
          }
          ResumeGenerator(gen, IN->_arg0);
          goto new_frame;
        }
        L_OP_FOREACH: {
          const Value& cont = R[IN->_arg0];
          Value& itr = R[IN->_arg2 + 2];
          SQInteger pos = itr._type == OT_INTEGER ? itr._unVal.nInteger : 0;
          if (cont._type == OT_ARRAY) {
            SQArray* a = cont._unVal.pArray;
            if (pos >= a->Size()) {
              ip += IN->_arg1;
              NEXT();
            }
            R[IN->_arg2].SetInteger(pos);
            R[IN->_arg2 + 1] = a->_values[static_cast<size_t>(pos)];
            sq_deref_weak(R[IN->_arg2 + 1]);
            R[IN->_arg2 + 2].SetInteger(pos + 1);
            ip += 1;
            NEXT();
          }
          if (cont._type == OT_TABLE) {
            SQInteger next = cont._unVal.pTable->Next(pos, R[IN->_arg2], R[IN->_arg2 + 1]);
            if (next < 0) {
              ip += IN->_arg1;
              NEXT();
            }
            sq_deref_weak(R[IN->_arg2 + 1]);
            R[IN->_arg2 + 2].SetInteger(next);
            ip += 1;
            NEXT();
          }
          SAVE_IP();
          Value container = R[IN->_arg0];
          if (container._type == OT_GENERATOR) {
            SQGenerator* gen = container._unVal.pGenerator;
            if (gen->_state == SQGenerator::eDead) {
              ip += IN->_arg1;
              DISPATCH();
            }
            if (gen->_state == SQGenerator::eRunning) Raise(u"cannot iterate generator");
            const Value& prev = R[IN->_arg2 + 2];
            SQInteger idx = prev._type == OT_INTEGER ? prev._unVal.nInteger + 1 : 0;
            R[IN->_arg2].SetInteger(idx);
            R[IN->_arg2 + 2].SetInteger(idx);
            ResumeGenerator(container, IN->_arg2 + 1);
            goto new_frame;
          }
          Value key, val, iter = R[IN->_arg2 + 2];
          bool end;
          if (!FOREACH_Next(container, key, val, iter, end)) {
            Raise(u"cannot iterate " + std::u16string(sq_typename(container._type)));
          }
          if (end) {
            ip += IN->_arg1;
            DISPATCH();
          }
          R[IN->_arg2] = std::move(key);
          R[IN->_arg2 + 1] = std::move(val);
          R[IN->_arg2 + 2] = std::move(iter);
          ip += 1;
          DISPATCH();
        }
        L_OP_POSTFOREACH: {
          const Value& cont = R[IN->_arg0];
          if (cont._type == OT_GENERATOR && cont._unVal.pGenerator->_state == SQGenerator::eDead) ip += IN->_arg1 - 1;
          NEXT();
        }
        L_OP_DELEGATE: {
          SAVE_IP();
          const Value& t = R[IN->_arg1];
          const Value& d = R[IN->_arg2];
          if (t._type != OT_TABLE) Raise(u"delegating a '" + std::u16string(sq_typename(t._type)) + u"'");
          if (d._type == OT_TABLE) {
            if (!t._unVal.pTable->SetDelegate(d._unVal.pTable)) Raise(u"delegate cycle detected");
          } else if (d._type == OT_NULL) {
            t._unVal.pTable->SetDelegate(nullptr);
          } else {
            Raise(u"using '" + std::u16string(sq_typename(d._type)) + u"' as delegate");
          }
          R[IN->_arg0] = R[IN->_arg1];
          DISPATCH();
        }
        L_OP_CLONE: {
          SAVE_IP();
          Value src = R[IN->_arg1];
          Value res = Clone(src);
          REFRESH();
          R[IN->_arg0] = std::move(res);
          DISPATCH();
        }
        L_OP_TYPEOF: {
          SAVE_IP();
          Value src = R[IN->_arg1];
          Value res = TypeOf(src);
          REFRESH();
          R[IN->_arg0] = std::move(res);
          DISPATCH();
        }
        L_OP_PUSHTRAP:
          _etraps.push_back(ExceptionTrap{_stackbase, _top, ip + IN->_arg1, IN->_arg0, _callsstack.size() - 1});
          ++ci->_etraps;
          NEXT();
        L_OP_POPTRAP:
          for (SQInteger n = 0; n < IN->_arg0 && ci->_etraps > 0; ++n) {
            _etraps.pop_back();
            --ci->_etraps;
          }
          NEXT();
        L_OP_THROW:
          SAVE_IP();
          RaiseValue(R[IN->_arg0]);
        L_OP_NEWSLOTA: {
          SAVE_IP();
          bool hasAttrs = (IN->_arg0 & NEW_SLOT_ATTRIBUTES_FLAG) != 0;
          Value o = R[IN->_arg1], k = R[IN->_arg2], v = R[IN->_arg3];
          Value attrs = hasAttrs ? R[IN->_arg2 - 1] : Value();
          NewSlotA(o, k, v, attrs, hasAttrs, (IN->_arg0 & NEW_SLOT_STATIC_FLAG) != 0);
          REFRESH();
          DISPATCH();
        }
        L_OP_CLASS: {
          SAVE_IP();
          Value base = IN->_arg1 != -1 ? R[IN->_arg1] : Value();
          if (IN->_arg1 != -1 && base._type != OT_CLASS) {
            Raise(u"trying to inherit from a " + std::u16string(sq_typename(base._type)));
          }
          Value attrs = IN->_arg2 != SQ_NO_REG ? R[IN->_arg2] : Value();
          Value cls = CreateClass(base, attrs);
          REFRESH();
          R[IN->_arg0] = std::move(cls);
          DISPATCH();
        }
        L_OP_UNKNOWN:
          SAVE_IP();
          Raise(u"internal vm error, unknown opcode");
      }
    }
  new_frame:;
  }
}

SQVM::LoopCall SQVM::CallFromLoop(const Value& callee, SQInteger target, SQInteger nargs, SQInteger stackbase,
                                  Value& suspendval) {
  switch (callee._type) {
    case OT_NATIVECLOSURE: {
      Value ret;
      if (CallNative(callee._unVal.pNativeClosure, nargs, stackbase, ret, true)) {
        suspendval = std::move(ret);
        return LoopCall::kSuspended;
      }
      if (target >= 0) _stack[static_cast<size_t>(_stackbase + target)] = std::move(ret);
      return LoopCall::kDone;
    }
    case OT_CLASS: {
      // The instance is the call's value; the constructor runs on it and its
      // own result is dropped.
      Value inst = CreateInstance(callee._unVal.pClass);
      if (target >= 0) _stack[static_cast<size_t>(_stackbase + target)] = inst;
      _stack[static_cast<size_t>(stackbase)] = inst;
      Value ctor;
      if (!callee._unVal.pClass->Get(_sharedstate->_constructoridx, ctor)) return LoopCall::kDone;
      if (ctor._type == OT_CLOSURE) {
        return StartScriptCall(ctor, -1, nargs, stackbase, true) ? LoopCall::kNewFrame : LoopCall::kDone;
      }
      if (ctor._type == OT_NATIVECLOSURE) {
        Value ignored;
        CallNative(ctor._unVal.pNativeClosure, nargs, stackbase, ignored, false);
        return LoopCall::kDone;
      }
      Raise(u"attempt to call '" + std::u16string(sq_typename(ctor._type)) + u"'");
    }
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE: {
      Value mm;
      if (GetMetaMethod(callee, MT_CALL, mm)) {
        SQInteger base = _top;
        Push(callee);
        for (SQInteger n = 0; n < nargs; ++n) Push(Value(_stack[static_cast<size_t>(stackbase + n)]));
        Value ret;
        bool ok = Call(mm, nargs + 1, base, ret, false);
        SetTop(base);
        if (ok) {
          if (target >= 0) _stack[static_cast<size_t>(_stackbase + target)] = std::move(ret);
          return LoopCall::kDone;
        }
      }
      break;
    }
    default:
      break;
  }
  Raise(u"attempt to call '" + std::u16string(sq_typename(callee._type)) + u"'");
}

bool SQVM::DerefInc(SQInteger op, Value& target, const Value& self, const Value& key, const Value& incr,
                    bool postfix) {
  Value tmp;
  if (!Get(self, key, tmp, false, true)) RaiseIdxError(key);
  Value res;
  Arith(op, tmp, incr, res);
  Set(self, key, res, true);
  target = postfix ? tmp : res;
  return true;
}

void SQVM::CreateClosure(SQFunctionProto* proto, Value& dest) {
  SQClosure* c = SQClosure::Create(_sharedstate, proto);
  Value closure = sq_value(c);
  for (const SQOuterVar& ov : proto->_outervalues) {
    switch (ov._type) {
      case otLOCAL:
        c->_outervalues.push_back(_stack[static_cast<size_t>(_stackbase + ov._src._unVal.nInteger)]);
        break;
      case otOUTER:
        c->_outervalues.push_back(
            _callsstack.back().Closure()->_outervalues[static_cast<size_t>(ov._src._unVal.nInteger)]);
        break;
      case otSYMBOL: {
        Value self = _stack[static_cast<size_t>(_stackbase)];
        Value v;
        if (!Get(self, ov._src, v, false, true)) RaiseIdxError(ov._src);
        c->_outervalues.push_back(v);
        break;
      }
    }
  }
  for (SQInteger reg : proto->_defaultparams) {
    c->_defaultparams.push_back(_stack[static_cast<size_t>(_stackbase + reg)]);
  }
  dest = std::move(closure);
}
