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

bool TestsResult(const SQInstruction& cmp, const SQInstruction& next) {
  return next.op == _OP_JZ && next._arg0 == cmp._arg0;
}

// An arithmetic instruction, fused with the SET after it when that one
// stores its result.
uint8_t ArithmeticOpcode(const SQInstruction* code, size_t count, size_t pos) {
  const SQInstruction& in = code[pos];
  const uint8_t arith = ArithOpcode(in._arg3);
  if (arith == _OP_ARITH || pos + 1 >= count) return arith;
  const SQInstruction& next = code[pos + 1];
  if (next.op != _OP_SET || next._arg3 != in._arg0) return arith;
  return static_cast<uint8_t>(_OP_ADD_SET + (arith - _OP_ADD));
}

// A constant loaded into a register, fused with the instruction after it
// when that one takes the register as its right operand. The fused handler
// still writes the register: it may be a local read again later.
uint8_t ConstantOpcode(const SQInstruction* code, size_t count, size_t pos) {
  const SQInstruction& load = code[pos];
  const SQInstruction& next = code[pos + 1];
  if (next._arg1 != load._arg0) return load.op;
  if (next.op == _OP_ARITH) {
    const uint8_t arith = ArithOpcode(next._arg3);
    if (arith == _OP_ARITH) return load.op;
    if (load.op == _OP_LOADINT) {
      // The arithmetic stores its result through the SET after it.
      const bool stores = ArithmeticOpcode(code, count, pos + 1) != arith;
      return static_cast<uint8_t>((stores ? _OP_LOADINT_ADD_SET : _OP_LOADINT_ADD) + (arith - _OP_ADD));
    }
    return arith == _OP_MOD ? load.op : static_cast<uint8_t>(_OP_LOADFLOAT_ADD + (arith - _OP_ADD));
  }
  if (load.op != _OP_LOADINT) return load.op;
  if (next.op == _OP_CMP) {
    if (pos + 2 >= count || !TestsResult(next, code[pos + 2])) return _OP_LOADINT_CMP;
    return next._arg3 == CMP_L ? _OP_LOADINT_LT_JZ : _OP_LOADINT_CMP_JZ;
  }
  if (next.op != _OP_BITW) return load.op;
  return next._arg3 == BW_AND ? _OP_LOADINT_BAND : _OP_LOADINT_BITW;
}

static_assert(_OP_LOADINT_MOD - _OP_LOADINT_ADD == _OP_MOD - _OP_ADD &&
                  _OP_LOADFLOAT_DIV - _OP_LOADFLOAT_ADD == _OP_DIV - _OP_ADD &&
                  _OP_MOD_SET - _OP_ADD_SET == _OP_MOD - _OP_ADD &&
                  _OP_LOADINT_MOD_SET - _OP_LOADINT_ADD_SET == _OP_MOD - _OP_ADD,
              "fused operator opcodes follow the operator opcodes' order");

// Whether next, run right after an instruction, writes register reg before
// anything else can read it or run code that could see what it held: a
// constant or free variable loaded into it.
bool OverwritesAtOnce(const SQInstruction& next, uint8_t reg) {
  switch (next.op) {
    case _OP_LOAD:
    case _OP_LOADINT:
    case _OP_LOADFLOAT:
    case _OP_LOADBOOL:
    case _OP_LOADFREEVAR:
    case _OP_DLOAD: return next._arg0 == reg;
    default: return false;
  }
}

// Whether next is a COMPARITH that takes the constant load loads as its key
// and stores its result in the same register, reading that register for
// nothing else: the fused fast path need not store the key first.
bool KeyOfCompoundAssignment(const SQInstruction& load, const SQInstruction& next) {
  if (next.op != _OP_COMPARITH || next._arg2 != load._arg0 || next._arg0 != load._arg0) return false;
  const SQInteger obj = next._arg1 >> 16, val = next._arg1 & 0xFFFF;
  return obj != load._arg0 && val != load._arg0;
}

// Whether the JMP after the increment code[pos] goes back to a LOADINT_LT_JZ
// that compares the counter (a loop's condition), with the counter kept
// apart from the increment's result and the condition's constant, so that
// the counter's new value is the one compared. Instructions before pos have
// their in-memory opcodes already.
bool JumpsBackToLessThan(const SQInstruction* code, size_t pos) {
  const SQInstruction& inc = code[pos];
  const int64_t target = static_cast<int64_t>(pos) + 2 + code[pos + 1]._arg1;
  if (target < 0 || target >= static_cast<int64_t>(pos) || code[target].op != _OP_LOADINT_LT_JZ) return false;
  const SQInstruction& constant = code[target];
  const SQInstruction& cmp = code[target + 1];
  return cmp._arg2 == inc._arg1 && inc._arg0 != inc._arg1 && constant._arg0 != inc._arg1;
}

// The in-memory opcode of code[pos], decided from the file opcodes of the
// instructions from pos on, so that a pass front to back can store each one
// as it goes. A fused instruction runs the one after it as well and skips
// it; a jump to that one still runs it alone, so it keeps its own meaning.
uint8_t QuickenedOpcode(const SQInstruction* code, size_t count, size_t pos) {
  const SQInstruction& in = code[pos];
  if (in.op == _OP_ARITH) return ArithmeticOpcode(code, count, pos);
  if (pos + 1 >= count) return in.op;
  const SQInstruction& next = code[pos + 1];
  switch (in.op) {
    case _OP_CMP: return TestsResult(in, next) ? static_cast<uint8_t>(_OP_CMP_JZ) : in.op;
    case _OP_LOADINT:
    case _OP_LOADFLOAT: return ConstantOpcode(code, count, pos);
    case _OP_INCL:
      if (next.op != _OP_JMP) return in.op;
      return JumpsBackToLessThan(code, pos) ? static_cast<uint8_t>(_OP_INCL_JMP_LT) : static_cast<uint8_t>(_OP_INCL_JMP);
    case _OP_PINCL:
      if (next.op != _OP_JMP) return in.op;
      return JumpsBackToLessThan(code, pos) ? static_cast<uint8_t>(_OP_PINCL_JMP_LT) : static_cast<uint8_t>(_OP_PINCL_JMP);
    case _OP_LOADFREEVAR:
      if (next.op == _OP_LOAD) return _OP_LOADFREEVAR_LOAD;
      if (next._arg2 != in._arg0 || next._arg0 != in._arg0) return in.op;
      if (next.op == _OP_GETK) return _OP_LOADFREEVAR_GETK;
      // The callee's `this` must go to another register than the callee.
      return next.op == _OP_PREPCALLK && next._arg3 != in._arg0 ? static_cast<uint8_t>(_OP_LOADFREEVAR_PREPCALLK) : in.op;
    case _OP_LOAD: return KeyOfCompoundAssignment(in, next) ? static_cast<uint8_t>(_OP_LOAD_COMPARITH) : in.op;
    case _OP_SET: return OverwritesAtOnce(next, in._arg0) ? static_cast<uint8_t>(_OP_SET_DISCARD) : in.op;
    default: return in.op;
  }
}

}  // namespace

void sq_quicken(SQFunctionProto& f) {
  SQInstruction* code = f._instructions.data();
  const size_t count = f._instructions.size();
  for (size_t pos = 0; pos < count; ++pos) code[pos].op = QuickenedOpcode(code, count, pos);
  f._quickened = true;
  f._directArgs = f._bgenerator ? -1 : f.NParams();
}
