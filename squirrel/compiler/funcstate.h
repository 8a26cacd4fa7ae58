// Code generation state of one function being compiled: registers, literals,
// instructions (with the peephole rules), scopes and debug information.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "squirrel/compiler/lexer.h"
#include "squirrel/core/function.h"

class SQFuncState {
 public:
  SQFuncState(SQFuncState* parent, SQLexer& lex);

  // ---- registers ----
  SQInteger PushTarget(SQInteger reg = -1);  // -1 allocates a temporary
  SQInteger PopTarget();
  SQInteger TopTarget() const { return _targetstack.back(); }
  bool IsLocal(SQInteger reg) const;
  SQInteger PushLocalVariable(const Value& name);
  SQInteger GetLocalVariable(const SQString* name) const;
  SQInteger GetOuterVariable(const SQString* name) const;
  SQInteger StackCount() const { return static_cast<SQInteger>(_vlocals.size()); }
  // Pops locals and temporaries down to n entries, recording debug infos.
  void SetStackSize(SQInteger n);

  // ---- function description ----
  void AddParameter(const Value& name);
  void AddOuterValue(const Value& name);  // resolves name in the parent
  void AddDefaultParam(SQInteger reg) { _defaultparams.push_back(reg); }
  SQInteger GetConstant(const Value& cons);
  SQInteger AddFunction(SQFunctionProto* proto);

  // ---- code ----
  void AddInstruction(SQOpcode op, SQInteger arg0 = 0, SQInteger arg1 = 0, SQInteger arg2 = 0,
                      SQInteger arg3 = 0);
  SQInteger GetCurrentPos() const { return static_cast<SQInteger>(_instructions.size()) - 1; }
  SQInteger NextPos() const { return static_cast<SQInteger>(_instructions.size()); }
  SQInstruction& At(SQInteger pos) { return _instructions[static_cast<size_t>(pos)]; }
  // The next instruction is a jump target: no peephole may merge it.
  SQInteger Label();
  // Points the jump at pos to target / to the next instruction.
  void PatchJump(SQInteger pos, SQInteger target);
  void PatchJumpHere(SQInteger pos) { PatchJump(pos, Label()); }
  // Code cut from the end of the function to be placed again later (a loop's
  // condition and step go after its body), with what refers to positions in
  // it.
  struct CodeBlock {
    std::vector<SQInstruction> code;
    std::vector<SQInteger> deadRegisterClears;  // relative positions
  };
  // Marks the start of a block to cut: nothing may merge into the code
  // before it.
  SQInteger BlockStart() { return Label(); }
  CodeBlock CutCode(SQInteger from);
  void AppendRawCode(const CodeBlock& block);
  void AddLineInfos(SQInteger line, bool lineop, bool force = false);
  // Whether the last instruction loads null into reg.
  bool LastLoadsNull(SQInteger reg) const;
  // Nulls every register above the live ones (through the end of the frame,
  // whose size is known once the function is built), so that what finished
  // expressions left there is released.
  void ClearDeadRegisters();

  SQFunctionProto* BuildProto();

  SQFuncState* _parent;
  Value _name;
  Value _sourcename;
  bool _bgenerator = false;
  bool _varparams = false;
  SQInteger _traps = 0;  // open try blocks

 private:
  struct LocalVar {
    Value name;  // null for a temporary
    SQInteger startOp;
  };
  SQInteger AllocStackPos();
  bool Peephole(SQInstruction& i);

  SQLexer& _lex;
  std::vector<LocalVar> _vlocals;
  std::vector<SQInteger> _targetstack;
  SQInteger _stacksize = 0;
  SQInteger _barrier = -1;
  SQInteger _lastline = -1;
  std::map<std::pair<SQUnsignedInteger, uint64_t>, SQInteger> _literalIndex;
  std::vector<Value> _literals;
  std::vector<Value> _parameters;
  std::vector<SQOuterVar> _outervalues;
  std::vector<SQLocalVarInfo> _localvarinfos;
  std::vector<SQLineInfo> _lineinfos;
  std::vector<SQInteger> _defaultparams;
  std::vector<SQInstruction> _instructions;
  std::vector<SQInteger> _deadRegisterClears;  // positions of their LOADNULLS
  std::vector<Value> _functions;
};
