#include "squirrel/core/quicken.h"

namespace {

uint8_t ArithOpcode(uint8_t op) {
  switch (op) {
    case '+': return _OP_ADD;
    case '-': return _OP_SUB;
    case '*': return _OP_MUL;
    case '/': return _OP_DIV;
    case '%': return _OP_MOD;
    default: return _OP_ARITH;
  }
}

// A constant loaded into a register, fused with the instruction after it
// when that one takes the register as its right operand. The fused handler
// still writes the register: it may be a local read again later.
uint8_t ConstantOpcode(const SQInstruction& load, const SQInstruction& next) {
  if (next._arg1 != load._arg0) return load.op;
  if (load.op == _OP_LOADINT) {
    switch (next.op) {
      case _OP_ADD: return _OP_LOADINT_ADD;
      case _OP_SUB: return _OP_LOADINT_SUB;
      case _OP_MUL: return _OP_LOADINT_MUL;
      case _OP_DIV: return _OP_LOADINT_DIV;
      case _OP_MOD: return _OP_LOADINT_MOD;
      case _OP_CMP: return _OP_LOADINT_CMP;
      case _OP_CMP_JZ: return _OP_LOADINT_CMP_JZ;
      case _OP_BITW: return _OP_LOADINT_BITW;
      default: return load.op;
    }
  }
  switch (next.op) {
    case _OP_ADD: return _OP_LOADFLOAT_ADD;
    case _OP_SUB: return _OP_LOADFLOAT_SUB;
    case _OP_MUL: return _OP_LOADFLOAT_MUL;
    case _OP_DIV: return _OP_LOADFLOAT_DIV;
    default: return load.op;
  }
}

}  // namespace

void sq_quicken(SQFunctionProto& f) {
  SQInstruction* code = f._instructions.data();
  const size_t n = f._instructions.size();
  // A fused instruction runs the one after it as well and skips it; a jump
  // to that one still runs it alone, so it keeps its own meaning. Pairs are
  // made back to front: the second of a pair is quickened before the first
  // looks at it.
  for (size_t i = n; i-- > 0;) {
    SQInstruction& in = code[i];
    const SQInstruction* next = i + 1 < n ? &code[i + 1] : nullptr;
    switch (in.op) {
      case _OP_ARITH: in.op = ArithOpcode(in._arg3); break;
      case _OP_CMP:
        if (next && next->op == _OP_JZ && next->_arg0 == in._arg0) in.op = _OP_CMP_JZ;
        break;
      case _OP_LOADINT:
      case _OP_LOADFLOAT:
        if (next) in.op = ConstantOpcode(in, *next);
        break;
      case _OP_INCL:
        if (next && next->op == _OP_JMP) in.op = _OP_INCL_JMP;
        break;
      case _OP_LOADFREEVAR:
        if (next && next->_arg2 == in._arg0 && next->_arg0 == in._arg0) {
          if (next->op == _OP_GETK) in.op = _OP_LOADFREEVAR_GETK;
          // The callee's `this` must go to another register than the callee.
          if (next->op == _OP_PREPCALLK && next->_arg3 != in._arg0) in.op = _OP_LOADFREEVAR_PREPCALLK;
        }
        break;
      case _OP_PINCL:
        if (next && next->op == _OP_JMP) in.op = _OP_PINCL_JMP;
        break;
      default: break;
    }
  }
}
