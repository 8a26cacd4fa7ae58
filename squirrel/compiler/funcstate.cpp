/*
 * Collects what one function needs while its source is compiled: one register space shared by
 * named locals and temporaries, deduplicated literals, nested prototypes, outer-variable bindings
 * resolved through the parent state, line info and the instruction list. Temporaries come and go
 * through the target stack, and a slot is freed on pop only when it is the top one and has no
 * name. AddInstruction passes each instruction through Peephole, which may fold it into the
 * previous one unless Label marked the current position as a jump target. BuildProto comes last:
 * it fills in the register-clear counts from the final stack size and hands the lists to the
 * prototype.
 */
#include "squirrel/compiler/funcstate.h"

#include <algorithm>

namespace {
// Register numbers go into byte-wide operands, so allocation stops at 255 slots.
constexpr SQInteger kMaxRegisters = 255;
constexpr SQInteger kMaxLiterals = 0x7FFFFFFF;
}  // namespace

SQFuncState::SQFuncState(SQFuncState* parent, SQLexer& lex) : _parent(parent), _lex(lex) {}

// The new slot is unnamed; _stacksize keeps the high-water mark, so a function that once held 3
// registers at the same time keeps stack size 3 after they are freed.
SQInteger SQFuncState::AllocStackPos() {
  SQInteger pos = static_cast<SQInteger>(_vlocals.size());
  if (pos >= kMaxRegisters) _lex.Error(u"internal compiler error: too many locals");
  _vlocals.push_back(LocalVar{Value(), NextPos()});
  if (static_cast<SQInteger>(_vlocals.size()) > _stacksize) _stacksize = static_cast<SQInteger>(_vlocals.size());
  return pos;
}

SQInteger SQFuncState::PushTarget(SQInteger reg) {
  // -1 asks for a fresh temporary; any other value makes an existing register, such as a local,
  // the target without allocating.
  if (reg == -1) reg = AllocStackPos();
  _targetstack.push_back(reg);
  return reg;
}

SQInteger SQFuncState::PopTarget() {
  SQInteger reg = _targetstack.back();
  _targetstack.pop_back();
  // A named local, or a register below the top, stays allocated when popped as a target.
  if (reg == static_cast<SQInteger>(_vlocals.size()) - 1 && _vlocals.back().name.isNull()) _vlocals.pop_back();
  return reg;
}

bool SQFuncState::IsLocal(SQInteger reg) const {
  // Temporaries have null names, so only a named slot in range counts as a local.
  return reg < static_cast<SQInteger>(_vlocals.size()) && !_vlocals[static_cast<size_t>(reg)].name.isNull();
}

SQInteger SQFuncState::PushLocalVariable(const Value& name) {
  SQInteger pos = AllocStackPos();
  _vlocals.back().name = name;
  _vlocals.back().startOp = NextPos();
  return pos;
}

SQInteger SQFuncState::GetLocalVariable(const SQString* name) const {
  // Searching from the top lets the innermost declaration of a name shadow outer ones; the match
  // is by string pointer, not by content.
  for (SQInteger i = static_cast<SQInteger>(_vlocals.size()) - 1; i >= 0; --i) {
    const Value& n = _vlocals[static_cast<size_t>(i)].name;
    if (n._type == OT_STRING && n._unVal.pString == name) return i;
  }
  return -1;
}

SQInteger SQFuncState::GetOuterVariable(const SQString* name) const {
  for (size_t i = 0; i < _outervalues.size(); ++i) {
    if (_outervalues[i]._name._unVal.pString == name) return static_cast<SQInteger>(i);
  }
  return -1;
}

// Called on leaving a scope: each named slot above n leaves a debug record of its register and op
// range. If no instruction was emitted since it was declared (startOp 5, current 4), the end is
// clamped to 5 so the range is not inverted.
void SQFuncState::SetStackSize(SQInteger n) {
  while (static_cast<SQInteger>(_vlocals.size()) > n) {
    LocalVar& lv = _vlocals.back();
    if (!lv.name.isNull()) {
      SQInteger endOp = GetCurrentPos();
      if (endOp < lv.startOp) endOp = lv.startOp;
      _localvarinfos.push_back(SQLocalVarInfo{lv.name, static_cast<SQUnsignedInteger>(_vlocals.size() - 1),
                                              static_cast<SQUnsignedInteger>(lv.startOp),
                                              static_cast<SQUnsignedInteger>(endOp)});
    }
    _vlocals.pop_back();
  }
}

void SQFuncState::AddParameter(const Value& name) {
  PushLocalVariable(name);
  _parameters.push_back(name);
}

void SQFuncState::AddOuterValue(const Value& name) {
  SQOuterVar ov;
  ov._name = name;
  // Resolution order: a parent local is captured by register, else a parent outer value by its
  // index, else the name is kept as a symbol; only the direct parent is consulted.
  SQInteger pos = _parent ? _parent->GetLocalVariable(name._unVal.pString) : -1;
  if (pos >= 0) {
    ov._type = otLOCAL;
    ov._src = Value::Integer(pos);
  } else if (_parent && (pos = _parent->GetOuterVariable(name._unVal.pString)) >= 0) {
    ov._type = otOUTER;
    ov._src = Value::Integer(pos);
  } else {
    ov._type = otSYMBOL;
    ov._src = name;
  }
  _outervalues.push_back(std::move(ov));
}

SQInteger SQFuncState::GetConstant(const Value& cons) {
  // The key is type plus raw payload, so integer 1 and float 1.0 get separate slots while a second
  // use of the same value returns the first index.
  auto key = std::make_pair(static_cast<SQUnsignedInteger>(cons._type), cons._unVal.raw);
  auto it = _literalIndex.find(key);
  if (it != _literalIndex.end()) return it->second;
  if (static_cast<SQInteger>(_literals.size()) >= kMaxLiterals) _lex.Error(u"internal compiler error: too many literals");
  SQInteger idx = static_cast<SQInteger>(_literals.size());
  _literals.push_back(cons);
  _literalIndex.emplace(key, idx);
  return idx;
}

SQInteger SQFuncState::AddFunction(SQFunctionProto* proto) {
  _functions.push_back(sq_value(proto));
  return static_cast<SQInteger>(_functions.size()) - 1;
}

SQInteger SQFuncState::Label() {
  // Peephole refuses to merge into the instruction before this position; a merge there would let a
  // jump landing here skip part of the merged work.
  _barrier = NextPos();
  return _barrier;
}

// Offsets count from the instruction after the jump: a jump at 10 targeting 14 stores 3.
void SQFuncState::PatchJump(SQInteger pos, SQInteger target) { At(pos)._arg1 = target - (pos + 1); }

// Register-clear positions inside the cut are rebased to the block, so a clear at 12 cut from 10
// becomes 2; AppendRawCode adds the new start back.
SQFuncState::CodeBlock SQFuncState::CutCode(SQInteger from) {
  CodeBlock block;
  block.code.assign(_instructions.begin() + from, _instructions.end());
  _instructions.resize(static_cast<size_t>(from));
  auto moved = std::remove_if(_deadRegisterClears.begin(), _deadRegisterClears.end(), [&](SQInteger pos) {
    if (pos < from) return false;
    block.deadRegisterClears.push_back(pos - from);
    return true;
  });
  _deadRegisterClears.erase(moved, _deadRegisterClears.end());
  return block;
}

void SQFuncState::AppendRawCode(const CodeBlock& block) {
  const SQInteger at = NextPos();
  _instructions.insert(_instructions.end(), block.code.begin(), block.code.end());
  for (SQInteger pos : block.deadRegisterClears) _deadRegisterClears.push_back(at + pos);
}

void SQFuncState::AddLineInfos(SQInteger line, bool lineop, bool force) {
  // A repeated line is skipped unless forced; if no instruction came since the last entry, that
  // entry's line is overwritten instead of adding a second one for the same op.
  if (_lastline == line && !force) return;
  SQLineInfo li{line, NextPos()};
  if (!_lineinfos.empty() && _lineinfos.back()._op == li._op && !force) {
    _lineinfos.back()._line = line;
  } else {
    _lineinfos.push_back(li);
  }
  if (lineop) AddInstruction(_OP_LINE, 0, line);
  _lastline = line;
}

bool SQFuncState::LastLoadsNull(SQInteger reg) const {
  if (_instructions.empty()) return false;
  const SQInstruction& i = _instructions.back();
  // True when reg lies in the null range, e.g. _arg0 3 and _arg1 2 cover registers 3 and 4.
  return i.op == _OP_LOADNULLS && i._arg0 <= reg && reg < i._arg0 + i._arg1;
}

void SQFuncState::ClearDeadRegisters() {
  SQInteger first = StackCount();
  // This Label keeps the clear from folding into a preceding LOADNULLS; its count is unknown until
  // BuildProto.
  Label();
  AddInstruction(_OP_LOADNULLS, first, 0);
  _deadRegisterClears.push_back(GetCurrentPos());
  Label();  // its count is set later: nothing may merge into it
}

// Merges the new instruction into the previous one when that is safe: the new
// one is not a jump target and the register it would consume is dead.
bool SQFuncState::Peephole(SQInstruction& i) {
  if (_instructions.empty() || _barrier == NextPos()) return false;
  SQInstruction& pi = _instructions.back();
  // A register at or above the local count is a freed temporary, so nothing reads it after this
  // instruction.
  auto dead = [&](SQInteger reg) { return reg >= static_cast<SQInteger>(_vlocals.size()); };
  switch (i.op) {
    case _OP_GET:
      // LOAD of a literal used only as the key of a GET becomes one GETK holding the literal
      // index.
      if (pi.op == _OP_LOAD && pi._arg0 == i._arg2 && (dead(pi._arg0) || pi._arg0 == i._arg0)) {
        pi = SQInstruction{pi._arg1, _OP_GETK, i._arg0, static_cast<uint8_t>(i._arg1), 0};
        return true;
      }
      break;
    case _OP_PREPCALL:
      if (pi.op == _OP_LOAD && pi._arg0 == i._arg1 && !IsLocal(pi._arg0)) {
        pi = SQInstruction{pi._arg1, _OP_PREPCALLK, i._arg0, i._arg2, i._arg3};
        return true;
      }
      break;
    case _OP_APPENDARRAY:
      if (pi.op == _OP_LOAD && pi._arg0 == i._arg1 && dead(pi._arg0)) {
        pi = SQInstruction{pi._arg1, _OP_APPENDARRAY, i._arg0, SQ_NO_REG, SQ_NO_REG};
        return true;
      }
      break;
    case _OP_EQ:
    case _OP_NE:
      if (pi.op == _OP_LOAD && pi._arg0 == i._arg1 && pi._arg0 != i._arg2 &&
          (dead(pi._arg0) || pi._arg0 == i._arg0)) {
        pi = SQInstruction{pi._arg1, i.op, i._arg0, i._arg2, SQ_NO_REG};
        return true;
      }
      break;
    case _OP_MOVE:
      switch (pi.op) {
        case _OP_GET: case _OP_GETK: case _OP_ARITH: case _OP_BITW: case _OP_LOAD: case _OP_LOADINT:
        case _OP_LOADFLOAT: case _OP_LOADBOOL:
          if (pi._arg0 == i._arg1 && dead(i._arg1)) {
            pi._arg0 = i._arg0;
            return true;
          }
          break;
        case _OP_MOVE:
          pi = SQInstruction{pi._arg1, _OP_DMOVE, pi._arg0, i._arg0, static_cast<uint8_t>(i._arg1)};
          return true;
        default:
          break;
      }
      break;
    case _OP_LOAD:
      // The second literal index goes into a byte operand, so only indices below 256 can pair into
      // DLOAD.
      if (pi.op == _OP_LOAD && i._arg1 < 256) {
        pi = SQInstruction{pi._arg1, _OP_DLOAD, pi._arg0, i._arg0, static_cast<uint8_t>(i._arg1)};
        return true;
      }
      break;
    case _OP_LOADNULLS:
      // Adjacent ranges join: 2 nulls from 2 followed by 3 nulls from 4 become 5 nulls from 2.
      if (pi.op == _OP_LOADNULLS && pi._arg0 + pi._arg1 == i._arg0) {
        pi._arg1 += i._arg1;
        return true;
      }
      break;
    case _OP_LINE:
      if (pi.op == _OP_LINE) {
        pi._arg1 = i._arg1;
        return true;
      }
      break;
    default:
      break;
  }
  return false;
}

void SQFuncState::AddInstruction(SQOpcode op, SQInteger arg0, SQInteger arg1, SQInteger arg2, SQInteger arg3) {
  // _arg1 carries the wide operand such as a literal index or jump offset; the other operands are
  // cut to a byte.
  SQInstruction i{arg1, op, static_cast<uint8_t>(arg0), static_cast<uint8_t>(arg2), static_cast<uint8_t>(arg3)};
  if (Peephole(i)) return;
  _instructions.push_back(i);
}

SQFunctionProto* SQFuncState::BuildProto() {
  for (SQInteger pos : _deadRegisterClears) {
    SQInstruction& i = At(pos);
    // With the stack size now final, a clear starting at register 3 in a function of size 8 gets
    // count 5.
    i._arg1 = _stacksize - i._arg0;
  }
  SQFunctionProto* f = SQFunctionProto::Create(SQProtoLists{
      std::move(_literals), std::move(_parameters), std::move(_outervalues), std::move(_localvarinfos),
      std::move(_lineinfos), std::move(_defaultparams), std::move(_instructions), std::move(_functions)});
  f->_sourcename = _sourcename;
  f->_name = _name;
  f->_stacksize = _stacksize;
  f->_bgenerator = _bgenerator;
  f->_varparams = _varparams;
  return f;
}
