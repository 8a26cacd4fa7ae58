/*
 * Checks a function prototype's structure before it runs. Names, parameter count, stack size,
 * outer-variable shapes, local slots, default-parameter counts and a final RETURN are checked
 * first. Then every instruction's operands are checked against the register count, the literal,
 * outer and function tables, and the instruction range for jumps. Nested prototypes are checked
 * only for the registers and outers they take from this frame, not recursively. The checker keeps
 * no state between checks and stops at the first violation.
 */
#include "squirrel/bytecode/proto_check.h"

#include "squirrel/bytecode/stream_format.h"

namespace {

class ProtoChecker {
 public:
  // _regs is the frame's register count and _count the instruction count. Both are held as int64_t
  // so signed operand sums compare without wrapping.
  explicit ProtoChecker(const SQFunctionProto& f)
      : _f(f),
        _regs(f._stacksize),
        _count(static_cast<int64_t>(f._instructions.size())) {}

  bool Check() const {
    if (!NameOrNull(_f._sourcename) || !NameOrNull(_f._name)) return false;
    // There must be at least one parameter, and the stack size must cover every parameter and stay
    // within kMaxFrameRegisters.
    if (_f._parameters.empty() || _f._stacksize < _f.NParams() || _f._stacksize > kMaxFrameRegisters) return false;
    for (const Value& p : _f._parameters) {
      if (p._type != OT_STRING) return false;
    }
    for (const SQOuterVar& ov : _f._outervalues) {
      if (!OuterShape(ov)) return false;
    }
    for (const SQLocalVarInfo& lv : _f._localvarinfos) {
      if (lv._name._type != OT_STRING || lv._pos >= static_cast<SQUnsignedInteger>(_regs)) return false;
    }
    // At least one parameter must lack a default, and a variadic function may have no defaults at
    // all.
    if (_f._defaultparams.size() >= _f._parameters.size()) return false;
    if (_f._varparams && !_f._defaultparams.empty()) return false;
    if (_f._instructions.empty() || _f._instructions.back().op != _OP_RETURN) return false;
    for (int64_t pos = 0; pos < _count; ++pos) {
      if (!Instruction(pos, _f._instructions[static_cast<size_t>(pos)])) return false;
    }
    for (const Value& nested : _f._functions) {
      if (nested._type != OT_FUNCPROTO || !Captures(*nested._unVal.pFunctionProto)) return false;
    }
    return true;
  }

 private:
  static bool NameOrNull(const Value& v) { return v._type == OT_STRING || v._type == OT_NULL; }

  // Local and outer captures refer to their source by integer index, symbol captures by name
  // string.
  static bool OuterShape(const SQOuterVar& ov) {
    if (ov._name._type != OT_STRING) return false;
    switch (ov._type) {
      case otLOCAL:
      case otOUTER: return ov._src._type == OT_INTEGER;
      case otSYMBOL: return ov._src._type == OT_STRING;
      default: return false;
    }
  }

  // What a nested prototype takes from this frame when its closure is made.
  bool Captures(const SQFunctionProto& child) const {
    for (const SQOuterVar& ov : child._outervalues) {
      if (ov._type == otLOCAL && !Reg(ov._src._unVal.nInteger)) return false;
      if (ov._type == otOUTER && !InRange(ov._src._unVal.nInteger, _f._outervalues.size())) return false;
    }
    for (SQInteger reg : child._defaultparams) {
      if (!Reg(reg)) return false;
    }
    return true;
  }

  static bool InRange(int64_t n, size_t size) { return n >= 0 && n < static_cast<int64_t>(size); }
  bool Reg(int64_t r) const { return r >= 0 && r < _regs; }
  bool Lit(int64_t k) const { return InRange(k, _f._literals.size()); }
  bool RegOrLit(int64_t operand, bool literal) const { return literal ? Lit(operand) : Reg(operand); }
  // A jump by offset from the instruction after pos.
  bool Jump(int64_t pos, int64_t offset) const {
    // From pos 5, offset -6 targets 0 and passes, while offset -7 targets -1 and fails.
    int64_t target = pos + 1 + offset;
    return target >= 0 && target < _count;
  }

  // Each opcode states which operands must be registers, literals, table indexes or jumps. Any
  // opcode not listed is rejected.
  bool Instruction(int64_t pos, const SQInstruction& i) const {
    const int64_t a0 = i._arg0, a1 = i._arg1, a2 = i._arg2, a3 = i._arg3;
    switch (i.op) {
      case _OP_LINE:
      case _OP_POPTRAP:
        return true;
      case _OP_LOAD: return Reg(a0) && Lit(a1);
      case _OP_LOADINT:
      case _OP_LOADFLOAT:
      case _OP_LOADROOTTABLE:
      case _OP_LOADBOOL:
      case _OP_VARGC:
      case _OP_NEWARRAY:
      case _OP_THROW:
        return Reg(a0);
      case _OP_DLOAD: return Reg(a0) && Lit(a1) && Reg(a2) && Lit(a3);
      case _OP_TAILCALL:
      // a3 counts argument registers starting at a2 and must be at least 1; a2 3 with a3 2 needs
      // at least 5 registers.
      case _OP_CALL: return Reg(a0) && Reg(a1) && Reg(a2) && a3 >= 1 && a2 + a3 <= _regs;
      case _OP_PREPCALL: return Reg(a0) && Reg(a1) && Reg(a2) && Reg(a3);
      case _OP_PREPCALLK: return Reg(a0) && Lit(a1) && Reg(a2) && Reg(a3);
      case _OP_GETK: return Reg(a0) && Lit(a1) && Reg(a2);
      case _OP_MOVE:
      case _OP_GETPARENT:
      case _OP_NEG:
      case _OP_NOT:
      case _OP_BWNOT:
      case _OP_CLONE:
      case _OP_TYPEOF:
      case _OP_GETVARGV:
      case _OP_INCL:
      case _OP_PINCL:
      case _OP_RESUME:
        return Reg(a0) && Reg(a1);
      case _OP_NEWSLOT:
      case _OP_SET:
      case _OP_DMOVE:
        return Reg(a0) && Reg(a1) && Reg(a2) && Reg(a3);
      case _OP_DELETE:
      case _OP_GET:
      case _OP_ARITH:
      case _OP_BITW:
      case _OP_COMPARITHL:
      case _OP_INC:
      case _OP_PINC:
      case _OP_CMP:
      case _OP_EXISTS:
      case _OP_INSTANCEOF:
      case _OP_DELEGATE:
        return Reg(a0) && Reg(a1) && Reg(a2);
      case _OP_EQ:
      // A non-zero a3 makes a1 a literal index instead of a register.
      case _OP_NE: return Reg(a0) && RegOrLit(a1, a3 != 0) && Reg(a2);
      case _OP_RETURN:
      // When a0 is SQ_NO_REG nothing is returned, so a1 is not checked.
      case _OP_YIELD: return a0 == SQ_NO_REG || Reg(a1);
      // Clears a1 registers from a0; a0 4 with a1 3 needs at least 7 registers.
      case _OP_LOADNULLS: return Reg(a0) && a1 >= 0 && a0 + a1 <= _regs;
      case _OP_JMP: return Jump(pos, a1);
      case _OP_JNZ:
      case _OP_JZ: return Reg(a0) && Jump(pos, a1);
      case _OP_LOADFREEVAR: return Reg(a0) && InRange(a1, _f._outervalues.size());
      // A table constructor's size hint counts its entries, each of which
      // takes at least one instruction.
      case _OP_NEWTABLE: return Reg(a0) && a1 >= 0 && a1 <= _count;
      case _OP_APPENDARRAY: return Reg(a0) && RegOrLit(a1, a3 != 0);
      // a1 packs two registers in its high and low 16 bits; 0x00020005 names registers 2 and 5.
      case _OP_COMPARITH: return Reg(a0) && a1 >= 0 && Reg(a1 >> 16) && Reg(a1 & 0xFFFF) && Reg(a2);
      case _OP_AND:
      case _OP_OR: return Reg(a0) && Reg(a2) && Jump(pos, a1);
      case _OP_CLOSURE: return Reg(a0) && InRange(a1, _f._functions.size());
      // The step continues after POSTFOREACH, two instructions on.
      case _OP_FOREACH: return Reg(a0) && Reg(a2 + 2) && Jump(pos, a1) && pos + 2 < _count;
      // Checking a1 - 1 puts the target at pos + a1, one short of the usual pos + 1 + a1.
      case _OP_POSTFOREACH: return Reg(a0) && Jump(pos, a1 - 1);
      case _OP_PUSHTRAP: return Reg(a0) && Jump(pos, a1);
      // An a1 of -1 and an a2 of SQ_NO_REG skip their register checks.
      case _OP_CLASS: return Reg(a0) && (a1 == -1 || Reg(a1)) && (a2 == SQ_NO_REG || Reg(a2));
      case _OP_NEWSLOTA:
        // a0 holds flags, not a register. When its attributes flag is set, register a2 - 1 must
        // also be valid.
        return Reg(a1) && Reg(a2) && Reg(a3) && (!(a0 & NEW_SLOT_ATTRIBUTES_FLAG) || Reg(a2 - 1));
      default:
        return false;
    }
  }

  const SQFunctionProto& _f;
  int64_t _regs;
  int64_t _count;
};

}  // namespace

// Returns false at the first structural violation found.
bool sq_check_proto(const SQFunctionProto& f) { return ProtoChecker(f).Check(); }
