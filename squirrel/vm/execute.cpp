// The instruction dispatch loop.
#include <cstring>

#include "squirrel/core/numeric.h"
#include "squirrel/vm/vm.h"

namespace {

inline bool ToFloats(const Value& a, const Value& b, SQFloat& fa, SQFloat& fb) {
  if (!sq_isnumeric(a) || !sq_isnumeric(b)) return false;
  fa = a._type == OT_INTEGER ? static_cast<SQFloat>(a._unVal.nInteger) : a._unVal.fFloat;
  fb = b._type == OT_INTEGER ? static_cast<SQFloat>(b._unVal.nInteger) : b._unVal.fFloat;
  return true;
}

}  // namespace

// Frame set-up and tear-down live beside the dispatch loop so that the
// compiler can inline them into it.
void SQVM::PopFrameRaw() {
  CallInfo& ci = _callsstack.back();
  // A generator whose frame goes while it runs (return or error) is dead.
  if (ci._generator._type == OT_GENERATOR) {
    SQGenerator* gen = ci._generator._unVal.pGenerator;
    if (gen->_state == SQGenerator::eRunning) gen->Kill();
  }
  SQInteger oldtop = _top;
  SQInteger frameBase = _stackbase;
  // Compiled code closes its try blocks before it returns; a frame that did
  // not must not leave a trap that points into it.
  if (ci._etraps > 0) _etraps.resize(_etraps.size() - static_cast<size_t>(ci._etraps));
  if (ci._vargs_size) _vargsstack.resize(static_cast<size_t>(ci._vargs_base));
  _stackbase = ci._prevstkbase;
  _top = ci._prevtop;
  _callsstack.pop_back();
  // The frame's registers go with it, also those that overlap the caller's
  // (dead) argument temporaries, so that what the callee held is released
  // as soon as it returns.
  for (SQInteger i = frameBase < _top ? frameBase : _top; i < oldtop; ++i) _stack[static_cast<size_t>(i)].Null();
}

bool SQVM::Return(const Value& retval, Value& outres) {
  CallInfo& ci = _callsstack.back();
  bool root = ci._root;
  SQInteger target = ci._target;
  PopFrameRaw();
  if (root) {
    outres = retval;
    return true;
  }
  if (target >= 0) _stack[static_cast<size_t>(_stackbase + target)] = retval;
  return false;
}

void SQVM::StartCall(SQClosure* closure, SQInteger target, SQInteger nargs, SQInteger stackbase, bool root) {
  SQFunctionProto* f = closure->Proto();
  SQInteger paramssize = f->NParams();
  SQInteger newtop = stackbase + f->_stacksize;
  EnsureStack(newtop > stackbase + nargs ? newtop : stackbase + nargs);
  SQInteger vargsBase = static_cast<SQInteger>(_vargsstack.size());
  SQInteger vargsSize = 0;
  if (paramssize != nargs) {
    // The closure holds the default values (a loaded main closure has none).
    SQInteger ndef = static_cast<SQInteger>(closure->_defaultparams.size());
    if (!f->_varparams && ndef > 0 && nargs < paramssize && paramssize - nargs <= ndef) {
      for (SQInteger i = nargs; i < paramssize; ++i) {
        _stack[static_cast<size_t>(stackbase + i)] = closure->_defaultparams[static_cast<size_t>(ndef - (paramssize - i))];
      }
    } else if (f->_varparams && nargs > paramssize) {
      for (SQInteger i = paramssize; i < nargs; ++i) {
        Value& slot = _stack[static_cast<size_t>(stackbase + i)];
        _vargsstack.push_back(std::move(slot));
      }
      vargsSize = nargs - paramssize;
    } else {
      Raise(u"wrong number of parameters");
    }
  }
  if (closure->_env._type == OT_WEAKREF) _stack[static_cast<size_t>(stackbase)] = closure->_env._unVal.pWeakRef->Get();
  CallInfo& ci = _callsstack.emplace_back();
  ci._ip = f->_instructions.data();
  ci._literals = f->_literals.data();
  ci._closure = Value::Object(OT_CLOSURE, closure);
  ci._prevstkbase = _stackbase;
  ci._prevtop = _top;
  ci._target = target;
  ci._vargs_base = vargsBase;
  ci._vargs_size = vargsSize;
  ci._root = root;
  _stackbase = stackbase;
  _top = newtop;
  if (HasDebugHook() && !f->_bgenerator) CallDebugHook('c', 0);
}

// Saves the resume point so that errors and nested calls see it.
#define SAVE_IP() (ci->_ip = ip)
// Re-reads what a nested call may have moved (stack and frame arrays).
#define REFRESH()                       \
  do {                                  \
    ci = &_callsstack.back();           \
    R = _stack.data() + _stackbase;     \
  } while (0)

bool SQVM::Run(Value& outres) {
  for (;;) {
    CallInfo* ci = &_callsstack.back();
    const SQInstruction* ip = ci->_ip;
    const Value* K = ci->_literals;
    Value* R = _stack.data() + _stackbase;
    for (;;) {
      const SQInstruction& i = *ip++;
      switch (i.op) {
        case _OP_LINE:
          if (HasDebugHook()) {
            SAVE_IP();
            CallDebugHook('l', i._arg1);
            REFRESH();
          }
          continue;
        case _OP_LOAD:
          R[i._arg0] = K[i._arg1];
          continue;
        case _OP_LOADINT:
          R[i._arg0].SetInteger(i._arg1);
          continue;
        case _OP_LOADFLOAT: {
          SQFloat f;
          std::memcpy(&f, &i._arg1, sizeof f);
          R[i._arg0].SetFloat(f);
          continue;
        }
        case _OP_DLOAD:
          R[i._arg0] = K[i._arg1];
          R[i._arg2] = K[i._arg3];
          continue;
        case _OP_TAILCALL: {
          Value callee = R[i._arg1];
          if (callee._type == OT_CLOSURE && !callee._unVal.pClosure->Proto()->_bgenerator &&
              ci->_generator._type == OT_NULL && ci->_etraps == 0) {
            SAVE_IP();
            TailCall(callee._unVal.pClosure, _stackbase + i._arg2, i._arg3);
            goto new_frame;
          }
          [[fallthrough]];
        }
        case _OP_CALL: {
          SAVE_IP();
          if (R[i._arg1]._type == OT_CLOSURE) {
            // The callee register keeps the closure alive while the frame is set up.
            if (StartScriptCall(R[i._arg1], i._arg0, i._arg3, _stackbase + i._arg2)) goto new_frame;
            REFRESH();
            continue;
          }
          Value callee = R[i._arg1];
          Value suspendval;
          switch (CallFromLoop(callee, i._arg0, i._arg3, _stackbase + i._arg2, suspendval)) {
            case LoopCall::kNewFrame: goto new_frame;
            case LoopCall::kSuspended:
              outres = std::move(suspendval);
              _suspend.target = i._arg0;
              return false;
            case LoopCall::kDone: break;
          }
          REFRESH();
          continue;
        }
        case _OP_PREPCALL:
        case _OP_PREPCALLK: {
          const Value& key = i.op == _OP_PREPCALLK ? K[i._arg1] : R[i._arg1];
          const Value& obj = R[i._arg2];
          if (obj._type == OT_TABLE && key._type == OT_STRING) {
            if (SQTable::Node* n = obj._unVal.pTable->FindString(key._unVal.pString)) {
              Value callee = n->val;
              sq_deref_weak(callee);
              R[i._arg3] = obj;
              R[i._arg0] = std::move(callee);
              continue;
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
          R[i._arg3] = std::move(self);
          R[i._arg0] = std::move(callee);
          continue;
        }
        case _OP_GETK:
        case _OP_GET: {
          const Value& key = i.op == _OP_GETK ? K[i._arg1] : R[i._arg2];
          const Value& obj = i.op == _OP_GETK ? R[i._arg2] : R[i._arg1];
          if (obj._type == OT_TABLE) {
            if (SQTable::Node* n = obj._unVal.pTable->Find(key)) {
              R[i._arg0] = n->val;
              sq_deref_weak(R[i._arg0]);
              continue;
            }
          } else if (obj._type == OT_ARRAY && key._type == OT_INTEGER) {
            SQArray* a = obj._unVal.pArray;
            SQInteger idx = key._unVal.nInteger;
            if (idx >= 0 && idx < a->Size()) {
              R[i._arg0] = a->_values[static_cast<size_t>(idx)];
              sq_deref_weak(R[i._arg0]);
              continue;
            }
          }
          SAVE_IP();
          Value o = obj;
          Value k = key;
          Value res;
          if (!Get(o, k, res, false, true)) RaiseIdxError(k);
          REFRESH();
          R[i._arg0] = std::move(res);
          continue;
        }
        case _OP_MOVE:
          R[i._arg0] = R[i._arg1];
          continue;
        case _OP_NEWSLOT: {
          const Value& obj = R[i._arg1];
          if (obj._type == OT_TABLE && !obj._unVal.pTable->_delegate && R[i._arg2]._type != OT_NULL) {
            obj._unVal.pTable->NewSlot(R[i._arg2], R[i._arg3]);
            if (i._arg0 != i._arg3) R[i._arg0] = R[i._arg3];
            continue;
          }
          SAVE_IP();
          Value o = R[i._arg1], k = R[i._arg2], v = R[i._arg3];
          NewSlot(o, k, v, false);
          REFRESH();
          if (i._arg0 != i._arg3) R[i._arg0] = v;
          continue;
        }
        case _OP_DELETE: {
          SAVE_IP();
          Value o = R[i._arg1], k = R[i._arg2], res;
          DeleteSlot(o, k, res);
          REFRESH();
          R[i._arg0] = std::move(res);
          continue;
        }
        case _OP_SET: {
          const Value& obj = R[i._arg1];
          const Value& key = R[i._arg2];
          if (obj._type == OT_TABLE) {
            if (SQTable::Node* n = obj._unVal.pTable->Find(key)) {
              n->val = R[i._arg3];
              if (i._arg0 != i._arg3) R[i._arg0] = R[i._arg3];
              continue;
            }
          } else if (obj._type == OT_ARRAY && key._type == OT_INTEGER) {
            SQArray* a = obj._unVal.pArray;
            SQInteger idx = key._unVal.nInteger;
            if (idx >= 0 && idx < a->Size()) {
              a->_values[static_cast<size_t>(idx)] = R[i._arg3];
              if (i._arg0 != i._arg3) R[i._arg0] = R[i._arg3];
              continue;
            }
          }
          SAVE_IP();
          Value o = obj, k = key, v = R[i._arg3];
          if (!Set(o, k, v, true)) RaiseIdxError(k);
          REFRESH();
          if (i._arg0 != i._arg3) R[i._arg0] = std::move(v);
          continue;
        }
        case _OP_EQ:
        case _OP_NE: {
          const Value& right = i._arg3 != 0 ? K[i._arg1] : R[i._arg1];
          bool eq = sq_isequal(R[i._arg2], right);
          R[i._arg0].SetBool(i.op == _OP_EQ ? eq : !eq);
          continue;
        }
        case _OP_ARITH: {
          const Value& a = R[i._arg2];
          const Value& b = R[i._arg1];
          if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
            SQInteger x = a._unVal.nInteger, y = b._unVal.nInteger;
            switch (i._arg3) {
              case '+': R[i._arg0].SetInteger(sq_wrap_add(x, y)); continue;
              case '-': R[i._arg0].SetInteger(sq_wrap_sub(x, y)); continue;
              case '*': R[i._arg0].SetInteger(sq_wrap_mul(x, y)); continue;
              default: break;
            }
          } else if (a._type == OT_FLOAT && b._type == OT_FLOAT) {
            SQFloat x = a._unVal.fFloat, y = b._unVal.fFloat;
            switch (i._arg3) {
              case '+': R[i._arg0].SetFloat(x + y); continue;
              case '-': R[i._arg0].SetFloat(x - y); continue;
              case '*': R[i._arg0].SetFloat(x * y); continue;
              case '/': R[i._arg0].SetFloat(x / y); continue;
              default: break;
            }
          }
          SAVE_IP();
          Value x = a, y = b, res;
          Arith(i._arg3, x, y, res);
          REFRESH();
          R[i._arg0] = std::move(res);
          continue;
        }
        case _OP_BITW: {
          SAVE_IP();
          Value res;
          Bitwise(i._arg3, R[i._arg2], R[i._arg1], res);
          R[i._arg0] = std::move(res);
          continue;
        }
        case _OP_RETURN: {
          SAVE_IP();
          if (HasDebugHook()) {
            // One return event for each call merged into this frame by tail calls.
            for (SQInteger n = ci->_ncalls; n > 0; --n) {
              CallDebugHook('r', 0);
              REFRESH();
            }
          }
          Value ret;
          if (i._arg0 != SQ_NO_REG) ret = R[i._arg1];
          if (Return(ret, outres)) return true;
          goto new_frame;
        }
        case _OP_LOADNULLS:
          for (SQInteger n = 0; n < i._arg1; ++n) R[i._arg0 + n].Null();
          continue;
        case _OP_LOADROOTTABLE:
          R[i._arg0] = _roottable;
          continue;
        case _OP_LOADBOOL:
          R[i._arg0].SetBool(i._arg1 != 0);
          continue;
        case _OP_DMOVE:
          R[i._arg0] = R[i._arg1];
          R[i._arg2] = R[i._arg3];
          continue;
        case _OP_JMP:
          ip += i._arg1;
          continue;
        case _OP_JNZ:
          if (sq_istrue(R[i._arg0])) ip += i._arg1;
          continue;
        case _OP_JZ:
          if (sq_isfalse(R[i._arg0])) ip += i._arg1;
          continue;
        case _OP_LOADFREEVAR:
          R[i._arg0] = ci->_closure._unVal.pClosure->_outervalues[static_cast<size_t>(i._arg1)];
          continue;
        case _OP_VARGC:
          R[i._arg0].SetInteger(ci->_vargs_size);
          continue;
        case _OP_GETVARGV: {
          SAVE_IP();
          const Value& idxv = R[i._arg1];
          if (ci->_vargs_size == 0) Raise(u"the function doesn't have var args");
          if (!sq_isnumeric(idxv)) Raise(u"indexing 'vargv' with " + std::u16string(sq_typename(idxv._type)));
          SQInteger idx = idxv._type == OT_INTEGER ? idxv._unVal.nInteger : sq_float_to_int(idxv._unVal.fFloat);
          if (idx < 0 || idx >= ci->_vargs_size) Raise(u"vargv index out of range");
          R[i._arg0] = _vargsstack[static_cast<size_t>(ci->_vargs_base + idx)];
          continue;
        }
        case _OP_NEWTABLE:
          R[i._arg0] = sq_value(SQTable::Create(_sharedstate, i._arg1));
          continue;
        case _OP_NEWARRAY: {
          SQArray* a = SQArray::Create(_sharedstate, 0);
          R[i._arg0] = sq_value(a);
          if (i._arg1 > 0 && i._arg1 < 4096) a->_values.reserve(static_cast<size_t>(i._arg1));
          continue;
        }
        case _OP_APPENDARRAY:
          if (R[i._arg0]._type != OT_ARRAY) {
            SAVE_IP();
            Raise(u"internal vm error, appending to a " + std::u16string(sq_typename(R[i._arg0]._type)));
          }
          R[i._arg0]._unVal.pArray->_values.push_back(i._arg3 != 0 ? K[i._arg1] : R[i._arg1]);
          continue;
        case _OP_GETPARENT: {
          const Value& o = R[i._arg1];
          if (o._type == OT_TABLE || o._type == OT_CLASS) {
            Value res;
            if (o._type == OT_TABLE) {
              if (SQTable* d = o._unVal.pTable->_delegate) res = sq_value(d);
            } else if (SQClass* b = o._unVal.pClass->_base) {
              res = sq_value(b);
            }
            R[i._arg0] = std::move(res);
            continue;
          }
          SAVE_IP();
          Raise(u"the " + std::u16string(sq_typename(o._type)) + u" type doesn't have a parent slot");
        }
        case _OP_COMPARITH: {
          SAVE_IP();
          Value o = R[i._arg1 >> 16], v = R[i._arg1 & 0xFFFF], k = R[i._arg2], res;
          DerefInc(i._arg3, res, o, k, v, false);
          REFRESH();
          R[i._arg0] = std::move(res);
          continue;
        }
        case _OP_COMPARITHL: {
          Value& local = R[i._arg1];
          const Value& v = R[i._arg2];
          if (local._type == OT_INTEGER && v._type == OT_INTEGER && (i._arg3 == '+' || i._arg3 == '-')) {
            local._unVal.nInteger = i._arg3 == '+' ? sq_wrap_add(local._unVal.nInteger, v._unVal.nInteger)
                                                   : sq_wrap_sub(local._unVal.nInteger, v._unVal.nInteger);
          } else {
            SAVE_IP();
            Value x = local, y = v, res;
            Arith(i._arg3, x, y, res);
            REFRESH();
            R[i._arg1] = std::move(res);
          }
          if (i._arg0 != i._arg1) R[i._arg0] = R[i._arg1];
          continue;
        }
        case _OP_INC:
        case _OP_PINC: {
          SAVE_IP();
          Value o = R[i._arg1], k = R[i._arg2], res;
          DerefInc('+', res, o, k, Value::Integer(static_cast<int8_t>(i._arg3)), i.op == _OP_PINC);
          REFRESH();
          R[i._arg0] = std::move(res);
          continue;
        }
        case _OP_INCL:
        case _OP_PINCL: {
          Value& local = R[i._arg1];
          SQInteger delta = static_cast<int8_t>(i._arg3);
          if (local._type == OT_INTEGER) {
            SQInteger old = local._unVal.nInteger;
            local._unVal.nInteger = sq_wrap_add(old, delta);
            R[i._arg0].SetInteger(i.op == _OP_PINCL ? old : local._unVal.nInteger);
            continue;
          }
          SAVE_IP();
          Value old = local, res;
          Arith('+', old, Value::Integer(delta), res);
          REFRESH();
          R[i._arg1] = res;
          R[i._arg0] = i.op == _OP_PINCL ? std::move(old) : std::move(res);
          continue;
        }
        case _OP_CMP: {
          const Value& a = R[i._arg2];
          const Value& b = R[i._arg1];
          bool r;
          if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
            SQInteger x = a._unVal.nInteger, y = b._unVal.nInteger;
            switch (i._arg3) {
              case CMP_G: r = x > y; break;
              case CMP_GE: r = x >= y; break;
              case CMP_L: r = x < y; break;
              default: r = x <= y; break;
            }
          } else {
            SQFloat x, y;
            if (a._type == OT_FLOAT && b._type == OT_FLOAT && ToFloats(a, b, x, y) && x != y) {
              bool less = x < y;
              r = (i._arg3 == CMP_L || i._arg3 == CMP_LE) ? less : !less;
            } else {
              SAVE_IP();
              Value va = a, vb = b;
              r = Compare(i._arg3, va, vb);
              REFRESH();
            }
          }
          R[i._arg0].SetBool(r);
          continue;
        }
        case _OP_EXISTS: {
          SAVE_IP();
          bool r = Exists(R[i._arg1], R[i._arg2]);
          R[i._arg0].SetBool(r);
          continue;
        }
        case _OP_INSTANCEOF: {
          SAVE_IP();
          bool r = InstanceOf(R[i._arg1], R[i._arg2]);
          R[i._arg0].SetBool(r);
          continue;
        }
        case _OP_AND:
          if (sq_isfalse(R[i._arg2])) {
            R[i._arg0] = R[i._arg2];
            ip += i._arg1;
          }
          continue;
        case _OP_OR:
          if (sq_istrue(R[i._arg2])) {
            R[i._arg0] = R[i._arg2];
            ip += i._arg1;
          }
          continue;
        case _OP_NEG: {
          SAVE_IP();
          Value a = R[i._arg1], res;
          Negate(a, res);
          REFRESH();
          R[i._arg0] = std::move(res);
          continue;
        }
        case _OP_NOT:
          R[i._arg0].SetBool(sq_isfalse(R[i._arg1]));
          continue;
        case _OP_BWNOT: {
          const Value& a = R[i._arg1];
          if (a._type != OT_INTEGER) {
            SAVE_IP();
            Raise(u"attempt to perform a bitwise op on a " + std::u16string(sq_typename(a._type)));
          }
          R[i._arg0].SetInteger(~a._unVal.nInteger);
          continue;
        }
        case _OP_CLOSURE: {
          SAVE_IP();
          SQFunctionProto* f = ci->_closure._unVal.pClosure->Proto();
          Value res;
          CreateClosure(f->_functions[static_cast<size_t>(i._arg1)]._unVal.pFunctionProto, res);
          REFRESH();
          R[i._arg0] = std::move(res);
          continue;
        }
        case _OP_YIELD: {
          SAVE_IP();
          if (ci->_generator._type != OT_GENERATOR) {
            Raise(u"trying to yield a 'null',only genenerator can be yielded");
          }
          Value ret;
          if (i._arg0 != SQ_NO_REG) ret = R[i._arg1];
          Value gen = ci->_generator;
          SaveGeneratorFrame(gen._unVal.pGenerator);
          if (Return(ret, outres)) return true;
          goto new_frame;
        }
        case _OP_RESUME: {
          SAVE_IP();
          Value gen = R[i._arg1];
          if (gen._type != OT_GENERATOR) {
            Raise(u"trying to resume a '" + std::u16string(sq_typename(gen._type)) +
                  u"',only genenerator can be resumed");
          }
          ResumeGenerator(gen, i._arg0);
          goto new_frame;
        }
        case _OP_FOREACH: {
          const Value& cont = R[i._arg0];
          Value& itr = R[i._arg2 + 2];
          SQInteger pos = itr._type == OT_INTEGER ? itr._unVal.nInteger : 0;
          if (cont._type == OT_ARRAY) {
            SQArray* a = cont._unVal.pArray;
            if (pos >= a->Size()) {
              ip += i._arg1;
              continue;
            }
            R[i._arg2].SetInteger(pos);
            R[i._arg2 + 1] = a->_values[static_cast<size_t>(pos)];
            sq_deref_weak(R[i._arg2 + 1]);
            R[i._arg2 + 2].SetInteger(pos + 1);
            ip += 1;
            continue;
          }
          if (cont._type == OT_TABLE) {
            SQInteger next = cont._unVal.pTable->Next(pos, R[i._arg2], R[i._arg2 + 1]);
            if (next < 0) {
              ip += i._arg1;
              continue;
            }
            sq_deref_weak(R[i._arg2 + 1]);
            R[i._arg2 + 2].SetInteger(next);
            ip += 1;
            continue;
          }
          SAVE_IP();
          Value container = R[i._arg0];
          if (container._type == OT_GENERATOR) {
            SQGenerator* gen = container._unVal.pGenerator;
            if (gen->_state == SQGenerator::eDead) {
              ip += i._arg1;
              continue;
            }
            if (gen->_state == SQGenerator::eRunning) Raise(u"cannot iterate generator");
            const Value& prev = R[i._arg2 + 2];
            SQInteger idx = prev._type == OT_INTEGER ? prev._unVal.nInteger + 1 : 0;
            R[i._arg2].SetInteger(idx);
            R[i._arg2 + 2].SetInteger(idx);
            ResumeGenerator(container, i._arg2 + 1);
            goto new_frame;
          }
          Value key, val, iter = R[i._arg2 + 2];
          bool end;
          if (!FOREACH_Next(container, key, val, iter, end)) {
            Raise(u"cannot iterate " + std::u16string(sq_typename(container._type)));
          }
          if (end) {
            ip += i._arg1;
            continue;
          }
          R[i._arg2] = std::move(key);
          R[i._arg2 + 1] = std::move(val);
          R[i._arg2 + 2] = std::move(iter);
          ip += 1;
          continue;
        }
        case _OP_POSTFOREACH: {
          const Value& cont = R[i._arg0];
          if (cont._type == OT_GENERATOR && cont._unVal.pGenerator->_state == SQGenerator::eDead) ip += i._arg1 - 1;
          continue;
        }
        case _OP_DELEGATE: {
          SAVE_IP();
          const Value& t = R[i._arg1];
          const Value& d = R[i._arg2];
          if (t._type != OT_TABLE) Raise(u"delegating a '" + std::u16string(sq_typename(t._type)) + u"'");
          if (d._type == OT_TABLE) {
            if (!t._unVal.pTable->SetDelegate(d._unVal.pTable)) Raise(u"delegate cycle detected");
          } else if (d._type == OT_NULL) {
            t._unVal.pTable->SetDelegate(nullptr);
          } else {
            Raise(u"using '" + std::u16string(sq_typename(d._type)) + u"' as delegate");
          }
          R[i._arg0] = R[i._arg1];
          continue;
        }
        case _OP_CLONE: {
          SAVE_IP();
          Value src = R[i._arg1];
          Value res = Clone(src);
          REFRESH();
          R[i._arg0] = std::move(res);
          continue;
        }
        case _OP_TYPEOF: {
          SAVE_IP();
          Value src = R[i._arg1];
          Value res = TypeOf(src);
          REFRESH();
          R[i._arg0] = std::move(res);
          continue;
        }
        case _OP_PUSHTRAP:
          _etraps.push_back(ExceptionTrap{_stackbase, _top, ip + i._arg1, i._arg0, _callsstack.size() - 1});
          ++ci->_etraps;
          continue;
        case _OP_POPTRAP:
          for (SQInteger n = 0; n < i._arg0 && ci->_etraps > 0; ++n) {
            _etraps.pop_back();
            --ci->_etraps;
          }
          continue;
        case _OP_THROW:
          SAVE_IP();
          RaiseValue(R[i._arg0]);
        case _OP_NEWSLOTA: {
          SAVE_IP();
          bool hasAttrs = (i._arg0 & NEW_SLOT_ATTRIBUTES_FLAG) != 0;
          Value o = R[i._arg1], k = R[i._arg2], v = R[i._arg3];
          Value attrs = hasAttrs ? R[i._arg2 - 1] : Value();
          NewSlotA(o, k, v, attrs, hasAttrs, (i._arg0 & NEW_SLOT_STATIC_FLAG) != 0);
          REFRESH();
          continue;
        }
        case _OP_CLASS: {
          SAVE_IP();
          Value base = i._arg1 != -1 ? R[i._arg1] : Value();
          if (i._arg1 != -1 && base._type != OT_CLASS) {
            Raise(u"trying to inherit from a " + std::u16string(sq_typename(base._type)));
          }
          Value attrs = i._arg2 != SQ_NO_REG ? R[i._arg2] : Value();
          Value cls = CreateClass(base, attrs);
          REFRESH();
          R[i._arg0] = std::move(cls);
          continue;
        }
        default:
          SAVE_IP();
          Raise(u"internal vm error, unknown opcode");
      }
    }
  new_frame:;
  }
}

bool SQVM::StartScriptCall(const Value& closure, SQInteger target, SQInteger nargs, SQInteger stackbase) {
  SQClosure* c = closure._unVal.pClosure;
  if (!c->Proto()->_bgenerator) {
    StartCall(c, target, nargs, stackbase, false);
    return true;
  }
  Value gen = MakeGenerator(c, nargs, stackbase);
  if (target >= 0) _stack[static_cast<size_t>(_stackbase + target)] = std::move(gen);
  return false;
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
        return StartScriptCall(ctor, -1, nargs, stackbase) ? LoopCall::kNewFrame : LoopCall::kDone;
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
            _callsstack.back()._closure._unVal.pClosure->_outervalues[static_cast<size_t>(ov._src._unVal.nInteger)]);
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
