/*
 * Compiles Squirrel source into a function prototype in one recursive-descent pass, emitting
 * instructions into the current SQFuncState as tokens are read. Expressions leave their results on
 * its target stack. _es says whether the top targets hold a value, a local's register or a pending
 * object/key pair, so assignment, increment, call and delete can pick their instruction. Forward
 * jumps are emitted empty and patched once their target is known; break and continue jumps wait in
 * _breakables until their scope closes. Nested functions switch _fs to a child state, and const
 * and enum declarations fill the shared constant table.
 */
#include "squirrel/compiler/compiler.h"

#include <cstring>
#include <memory>

#include "squirrel/compiler/funcstate.h"
#include "squirrel/compiler/lexer.h"
#include "squirrel/core/numeric.h"
#include "squirrel/vm/vm.h"

namespace {

// Bound on _depth. Each active Statement, Expression, PrefixedExpr and CreateFunction raises
// _depth by one, so one level of source nesting may count several.
constexpr int kMaxNesting = 300;

// What the expression just parsed left on the target stack.
enum ExpKind {
  EK_EXPR,    // a value in the top target
  EK_LOCAL,   // the top target is a local variable's register
  EK_FIELD,   // the top two targets are object and key of a slot
  EK_OUTER,   // a free variable or constant, already loaded
  EK_PARENT,  // obj.parent, already loaded
  EK_FIXED,   // `this`, vargv[...]: values that cannot be assigned
};

// One open loop or switch. traps is _fs->_traps when it opened, so a break or continue pops only
// the try traps opened inside it. breaks and continues hold the positions of their JMPs until
// EndBreakable patches them. A switch has isLoop false: break ends it, while continue passes it
// by.
struct BreakScope {
  bool isLoop;
  SQInteger traps;
  std::vector<SQInteger> breaks;
  std::vector<SQInteger> continues;
};

// _breakables only holds the scopes of the function being compiled. CreateFunction saves and
// empties it around a nested body, so a break cannot leave a function.
class Compiler {
 public:
  Compiler(SQVM* vm, SQLEXREADFUNC read, SQUserPointer up, const SQChar* sourcename, bool lineinfo)
      : _ss(vm->SS()), _lex(read, up), _lineinfo(lineinfo) {
    // A null source name is recorded as "unknown".
    _sourcename = _ss->StringValue(sourcename ? std::u16string_view(sourcename) : std::u16string_view(u"unknown"));
  }

  SQFunctionProto* Compile() {
    SQFuncState fs(nullptr, _lex);
    fs._name = _ss->StringValue(u"main");
    fs._sourcename = _sourcename;
    _fs = &fs;
    // Register 0 is the `this` parameter; names that are not locals, free variables or constants
    // compile as slots of it (see IdentifierFactor).
    fs.AddParameter(_ss->StringValue(u"this"));
    Lex();
    while (_lex._token != TK_EOB) {
      Statement();
      // A statement ending with '}' or ';' needs no separator; any other must be followed by ';',
      // a newline, '}' or the end of the source.
      if (_lex._prevtoken != '}' && _lex._prevtoken != ';') OptionalSemicolon();
    }
    fs.AddLineInfos(_lex._currentline, _lineinfo, true);
    // The code always ends in a return without a value, whatever the last statement was.
    fs.AddInstruction(_OP_RETURN, SQ_NO_REG);
    fs.SetStackSize(0);
    return fs.BuildProto();
  }

 private:
  // ---- token helpers ----
  void Lex() { _lex.Lex(); }
  SQInteger Tok() const { return _lex._token; }
  [[noreturn]] void Error(const std::u16string& msg) { _lex.Error(msg); }
  Value Str(std::u16string_view s) { return _ss->StringValue(s); }

  // Consumes the expected token and returns its value for identifiers, strings, integers and
  // floats, or null for any other token. TK_CONSTRUCTOR passes where an identifier is expected and
  // yields the name "constructor". Any other mismatch fails, naming the token by its text, or by
  // its character when the token is 255 or below.
  Value Expect(SQInteger tok) {
    if (Tok() != tok) {
      if (tok == TK_IDENTIFIER && Tok() == TK_CONSTRUCTOR) {
        // `constructor` is a valid member name
      } else if (tok > 255) {
        Error(u"expected '" + SQLexer::TokenText(tok) + u"'");
      } else {
        Error(u"expected '" + std::u16string(1, static_cast<SQChar>(tok)) + u"'");
      }
    }
    Value ret;
    switch (tok) {
      case TK_IDENTIFIER:
        ret = Tok() == TK_CONSTRUCTOR ? Str(u"constructor") : Str(_lex._svalue);
        break;
      case TK_STRING_LITERAL:
        ret = Str(_lex._svalue);
        break;
      case TK_INTEGER:
        ret = Value::Integer(_lex._nvalue);
        break;
      case TK_FLOAT:
        ret = Value::Float(_lex._fvalue);
        break;
      default:
        break;
    }
    Lex();
    return ret;
  }

  // A newline before the current token ends a statement, so a line break can stand in for ';'.
  bool IsEndOfStatement() const {
    return _lex._prevtoken == '\n' || Tok() == TK_EOB || Tok() == '}' || Tok() == ';';
  }
  void OptionalSemicolon() {
    if (Tok() == ';') {
      Lex();
      return;
    }
    if (!IsEndOfStatement()) Error(u"end of statement expected (; or lf)");
  }

  // Counts nesting against kMaxNesting. The count is raised before the check, so reaching depth
  // 301 fails, and the destructor lowers it again when the guarded method returns.
  struct DepthGuard {
    explicit DepthGuard(Compiler& c) : c(c) {
      if (++c._depth > kMaxNesting) c.Error(u"expression or statement nested too deeply");
    }
    ~DepthGuard() { --c._depth; }
    Compiler& c;
  };

  // ---- statements ----
  // A block still open at the end of the source ends in Statement's
  // "expression expected".
  void Statements() {
    // Stops at case and default as well as '}', so switch bodies reuse it; the caller consumes the
    // terminator.
    while (Tok() != '}' && Tok() != TK_DEFAULT && Tok() != TK_CASE) {
      Statement();
      if (_lex._prevtoken != '}' && _lex._prevtoken != ';') OptionalSemicolon();
    }
  }

  // Locals declared by a lone statement, as in `if (c) local x = 1`, go out of scope right after
  // it.
  void ScopedStatement() {
    SQInteger scope = _fs->StackCount();
    Statement();
    _fs->SetStackSize(scope);
  }

  void Statement() {
    DepthGuard guard(*this);
    // Each statement records its starting line before any of its code is emitted.
    _fs->AddLineInfos(_lex._currentline, _lineinfo);
    switch (Tok()) {
      // An empty statement: the `;` after a statement that ended at a brace
      // ("t = {}; b"), or a second one ("a;; b"). The next statement may
      // follow on the same line.
      case ';': Lex(); break;
      case TK_IF: IfStatement(); break;
      case TK_WHILE: WhileStatement(); break;
      case TK_DO: DoWhileStatement(); break;
      case TK_FOR: ForStatement(); break;
      case TK_FOREACH: ForEachStatement(); break;
      case TK_SWITCH: SwitchStatement(); break;
      case TK_LOCAL: LocalDeclStatement(); break;
      case TK_RETURN:
      case TK_YIELD: ReturnStatement(Tok() == TK_YIELD); break;
      case TK_BREAK: BreakStatement(); break;
      case TK_CONTINUE: ContinueStatement(); break;
      case TK_FUNCTION: FunctionStatement(); break;
      case TK_CLASS: ClassStatement(); break;
      case TK_ENUM: EnumStatement(); break;
      case TK_CONST: ConstStatement(); break;
      case TK_TRY: TryCatchStatement(); break;
      case TK_THROW:
        Lex();
        CommaExpr();
        // The value is popped from the target stack and its register handed to THROW.
        _fs->AddInstruction(_OP_THROW, _fs->PopTarget());
        break;
      case '{': {
        SQInteger scope = _fs->StackCount();
        Lex();
        Statements();
        Expect('}');
        // Returning the stack to its size before '{' drops the block's locals.
        _fs->SetStackSize(scope);
        break;
      }
      default:
        CommaExpr();
        // An expression statement: its value is discarded.
        _fs->PopTarget();
        break;
    }
  }

  void IfStatement() {
    Lex();
    Expect('(');
    CommaExpr();
    Expect(')');
    // JZ is emitted with no offset and patched once the end of the branch is known.
    _fs->AddInstruction(_OP_JZ, _fs->PopTarget());
    SQInteger jzpos = _fs->GetCurrentPos();
    ScopedStatement();
    // A ';' after the then-branch may stand before else, as in `if (a) b; else c`.
    if (Tok() == ';') Lex();
    if (Tok() == TK_ELSE) {
      _fs->AddInstruction(_OP_JMP);
      SQInteger jmppos = _fs->GetCurrentPos();
      // The JZ lands on the else branch, just past the JMP that skips it.
      _fs->PatchJumpHere(jzpos);
      Lex();
      ScopedStatement();
      _fs->PatchJumpHere(jmppos);
    } else {
      _fs->PatchJumpHere(jzpos);
    }
  }

  void BeginBreakable(bool isLoop) { _breakables.push_back(BreakScope{isLoop, _fs->_traps, {}, {}}); }
  // Breaks land after the loop and continues land on the given target. SwitchStatement passes 0
  // because a switch never collects continues.
  void EndBreakable(SQInteger continueTarget) {
    BreakScope scope = std::move(_breakables.back());
    _breakables.pop_back();
    if (!scope.breaks.empty()) {
      SQInteger here = _fs->Label();
      for (SQInteger pos : scope.breaks) _fs->PatchJump(pos, here);
    }
    for (SQInteger pos : scope.continues) _fs->PatchJump(pos, continueTarget);
  }

  void WhileStatement() {
    Lex();
    Expect('(');
    SQInteger top = _fs->Label();
    CommaExpr();
    Expect(')');
    _fs->AddInstruction(_OP_JZ, _fs->PopTarget());
    SQInteger jzpos = _fs->GetCurrentPos();
    BeginBreakable(true);
    ScopedStatement();
    // Back-jump offsets count from the instruction after the jump: with top at 10 and the JMP at
    // 20, the offset is 10 - 21 = -11.
    _fs->AddInstruction(_OP_JMP, 0, top - (_fs->NextPos() + 1));
    _fs->PatchJumpHere(jzpos);
    // continue re-tests the condition at top.
    EndBreakable(top);
  }

  void DoWhileStatement() {
    Lex();
    SQInteger top = _fs->Label();
    BeginBreakable(true);
    ScopedStatement();
    if (Tok() == ';') Lex();
    Expect(TK_WHILE);
    SQInteger cond = _fs->Label();
    Expect('(');
    CommaExpr();
    Expect(')');
    _fs->AddInstruction(_OP_JNZ, _fs->PopTarget(), top - (_fs->NextPos() + 1));
    // continue goes to the condition, not to the start of the body.
    EndBreakable(cond);
  }

  void ForStatement() {
    Lex();
    SQInteger scope = _fs->StackCount();
    Expect('(');
    if (Tok() == TK_LOCAL) {
      LocalDeclStatement();
    } else if (Tok() != ';') {
      CommaExpr();
      _fs->PopTarget();
    }
    Expect(';');
    SQInteger condpos = _fs->Label();
    SQInteger jzpos = -1;
    if (Tok() != ';') {
      CommaExpr();
      _fs->AddInstruction(_OP_JZ, _fs->PopTarget());
      jzpos = _fs->GetCurrentPos();
    }
    Expect(';');
    // The step is compiled here and placed after the body.
    SQInteger stepstart = _fs->BlockStart();
    if (Tok() != ')') {
      CommaExpr();
      _fs->PopTarget();
    }
    Expect(')');
    // CutCode removes the step's instructions, so the body follows the condition test directly.
    SQFuncState::CodeBlock step = _fs->CutCode(stepstart);
    BeginBreakable(true);
    ScopedStatement();
    // continue runs the step, then takes the back jump to the condition.
    SQInteger continueTarget = _fs->Label();
    _fs->AppendRawCode(step);
    _fs->AddInstruction(_OP_JMP, 0, condpos - (_fs->NextPos() + 1));
    // Without a condition jzpos stays -1, and only break leaves the loop.
    if (jzpos >= 0) _fs->PatchJumpHere(jzpos);
    EndBreakable(continueTarget);
    // Drops a local declared in the initialiser.
    _fs->SetStackSize(scope);
  }

  void ForEachStatement() {
    Lex();
    Expect('(');
    Value valname = Expect(TK_IDENTIFIER);
    Value idxname;
    // With one name the loop binds only the value, and the index takes the hidden name @INDEX@.
    if (Tok() == ',') {
      idxname = valname;
      Lex();
      valname = Expect(TK_IDENTIFIER);
    } else {
      idxname = Str(u"@INDEX@");
    }
    Expect(TK_IN);
    CommaExpr();
    Expect(')');
    SQInteger container = _fs->TopTarget();
    SQInteger scope = _fs->StackCount();
    // Index, value and iterator take consecutive registers from indexpos, all set to null by one
    // LOADNULLS of 3.
    SQInteger indexpos = _fs->PushLocalVariable(idxname);
    _fs->PushLocalVariable(valname);
    _fs->PushLocalVariable(Str(u"@ITERATOR@"));
    _fs->AddInstruction(_OP_LOADNULLS, indexpos, 3);
    SQInteger foreachpos = _fs->Label();
    _fs->AddInstruction(_OP_FOREACH, container, 0, indexpos);
    _fs->AddInstruction(_OP_POSTFOREACH, container, 0, indexpos);
    BeginBreakable(true);
    ScopedStatement();
    SQInteger backjump = _fs->NextPos();
    _fs->AddInstruction(_OP_JMP, 0, foreachpos - (backjump + 1));
    // FOREACH and POSTFOREACH both get the distance from the FOREACH to the back jump, known only
    // after the body. The back jump returns to FOREACH, which is also the target of continue.
    _fs->At(foreachpos)._arg1 = backjump - foreachpos;
    _fs->At(foreachpos + 1)._arg1 = backjump - foreachpos;
    _fs->Label();
    EndBreakable(foreachpos);
    _fs->SetStackSize(scope);
    // Frees the container's target, which stayed below the loop's locals.
    _fs->PopTarget();
  }

  void SwitchStatement() {
    Lex();
    Expect('(');
    CommaExpr();
    Expect(')');
    Expect('{');
    SQInteger expr = _fs->TopTarget();
    SQInteger tonextcond = -1;
    BeginBreakable(false);
    while (Tok() == TK_CASE) {
      SQInteger skipcond = -1;
      if (tonextcond != -1) {
        // A body that falls through meets this JMP, which skips the next test so control enters
        // the next body.
        _fs->AddInstruction(_OP_JMP);
        skipcond = _fs->GetCurrentPos();
        // The previous case's failing JZ lands on this case's test.
        _fs->PatchJumpHere(tonextcond);
      }
      Lex();
      Expression();
      Expect(':');
      SQInteger caseval = _fs->PopTarget();
      SQInteger t = _fs->PushTarget();
      // The case value is compared with the switch value held in expr, and a failed test jumps to
      // the next case's test.
      _fs->AddInstruction(_OP_EQ, t, caseval, expr, 0);
      _fs->AddInstruction(_OP_JZ, _fs->PopTarget());
      tonextcond = _fs->GetCurrentPos();
      if (skipcond != -1) _fs->PatchJumpHere(skipcond);
      SQInteger scope = _fs->StackCount();
      Statements();
      _fs->SetStackSize(scope);
    }
    if (Tok() == TK_DEFAULT) {
      // Failing the last case leads into the default body.
      if (tonextcond != -1) _fs->PatchJumpHere(tonextcond);
      tonextcond = -1;
      Lex();
      Expect(':');
      SQInteger scope = _fs->StackCount();
      Statements();
      _fs->SetStackSize(scope);
    }
    Expect('}');
    // With no default, failing the last case leaves the switch.
    if (tonextcond != -1) _fs->PatchJumpHere(tonextcond);
    // expr stays on the target stack through all cases and is freed here.
    _fs->PopTarget();
    EndBreakable(0);
  }

  void LocalDeclStatement() {
    Lex();
    do {
      Value name = Expect(TK_IDENTIFIER);
      if (Tok() == '=') {
        Lex();
        Expression();
        SQInteger src = _fs->PopTarget();
        SQInteger dst = _fs->PushLocalVariable(name);
        // When the value already sits in the register the new local takes, no MOVE is needed.
        if (src != dst) _fs->AddInstruction(_OP_MOVE, dst, src);
      } else {
        // Without an initialiser, the local's register (the next on the stack) is set to null
        // before the local claims it.
        _fs->AddInstruction(_OP_LOADNULLS, _fs->StackCount(), 1);
        _fs->PushLocalVariable(name);
      }
      if (Tok() != ',') break;
      Lex();
    } while (true);
  }

  void EmitPopTraps(SQInteger n) {
    if (n > 0) _fs->AddInstruction(_OP_POPTRAP, n, 0);
  }

  void ReturnStatement(bool isYield) {
    Lex();
    if (isYield) _fs->_bgenerator = true;
    SQOpcode op = isYield ? _OP_YIELD : _OP_RETURN;
    if (!IsEndOfStatement()) {
      SQInteger exprStart = _fs->NextPos();
      CommaExpr();
      SQInteger reg = _fs->PopTarget();
      if (!isYield) {
        SQInteger last = _fs->GetCurrentPos();
        // A CALL becomes a TAILCALL only in a nested function with no active try. It must also be
        // the last instruction emitted for this expression, with its result in the returned
        // register. last >= exprStart keeps out a CALL from an earlier statement.
        if (_fs->_parent && _fs->_traps == 0 && last >= exprStart && _fs->At(last).op == _OP_CALL &&
            _fs->At(last)._arg0 == reg) {
          _fs->At(last).op = _OP_TAILCALL;
        }
        // return pops every trap still open; yield leaves them in place.
        EmitPopTraps(_fs->_traps);
      }
      _fs->AddInstruction(op, 1, reg);
    } else {
      if (!isYield) EmitPopTraps(_fs->_traps);
      _fs->AddInstruction(op, SQ_NO_REG);
    }
  }

  void BreakStatement() {
    if (_breakables.empty()) Error(u"'break' has to be in a loop block");
    BreakScope& scope = _breakables.back();
    // Pops only the traps opened since the innermost loop or switch began.
    EmitPopTraps(_fs->_traps - scope.traps);
    _fs->AddInstruction(_OP_JMP);
    scope.breaks.push_back(_fs->GetCurrentPos());
    Lex();
  }

  void ContinueStatement() {
    BreakScope* loop = nullptr;
    // Searches past enclosing switches to the innermost loop.
    for (auto it = _breakables.rbegin(); it != _breakables.rend(); ++it) {
      if (it->isLoop) {
        loop = &*it;
        break;
      }
    }
    if (!loop) Error(u"'continue' has to be in a loop block");
    EmitPopTraps(_fs->_traps - loop->traps);
    _fs->AddInstruction(_OP_JMP);
    loop->continues.push_back(_fs->GetCurrentPos());
    Lex();
  }

  void FunctionStatement() {
    Lex();
    Value id = Expect(TK_IDENTIFIER);
    // `function a::b::c()` starts from `this` (register 0) and key a. Each '::' turns the pending
    // object and key into a GET and loads the next key. NEWSLOT then stores the closure into the
    // last object under the last key.
    _fs->PushTarget(0);
    LoadLiteral(id);
    while (Tok() == TK_DOUBLE_COLON) {
      Lex();
      SQInteger key = _fs->PopTarget();
      SQInteger obj = _fs->PopTarget();
      _fs->AddInstruction(_OP_GET, _fs->PushTarget(), obj, key);
      id = Expect(TK_IDENTIFIER);
      LoadLiteral(id);
    }
    CreateFunction(id);
    SQInteger val = _fs->PopTarget();
    SQInteger key = _fs->PopTarget();
    SQInteger obj = _fs->PopTarget();
    // NEWSLOT's result register is the closure's own.
    _fs->AddInstruction(_OP_NEWSLOT, val, obj, key, val);
  }

  Value ExpectScalar() {
    Value v;
    switch (Tok()) {
      case TK_INTEGER: v = Value::Integer(_lex._nvalue); break;
      case TK_FLOAT: v = Value::Float(_lex._fvalue); break;
      case TK_STRING_LITERAL: v = Str(_lex._svalue); break;
      default: Error(u"scalar expected : integer,float or string");
    }
    Lex();
    return v;
  }

  SQTable* ConstTable() { return _ss->_consts._unVal.pTable; }

  void ConstStatement() {
    Lex();
    Value id = Expect(TK_IDENTIFIER);
    Expect('=');
    Value val = ExpectScalar();
    // The constant goes into the shared state's constant table at compile time and emits no code;
    // IdentifierFactor folds later uses into loads.
    ConstTable()->NewSlot(id, val);
  }

  void EnumStatement() {
    Lex();
    Value id = Expect(TK_IDENTIFIER);
    Expect('{');
    Value table = sq_value(SQTable::Create(_ss, 0));
    SQInteger counter = 0;
    while (Tok() != '}') {
      Value key = Expect(TK_IDENTIFIER);
      Value val;
      if (Tok() == '=') {
        Lex();
        val = ExpectScalar();
      } else {
        // The counter advances only for entries without '=': `enum E { A, B = 10, C }` gives A =
        // 0, B = 10, C = 1.
        val = Value::Integer(counter++);
      }
      table._unVal.pTable->NewSlot(key, val);
      // Commas between entries are optional.
      if (Tok() == ',') Lex();
    }
    // Consumes the closing '}'.
    Lex();
    ConstTable()->NewSlot(id, table);
  }

  void TryCatchStatement() {
    Lex();
    // PUSHTRAP's offset is patched to the catch code, and its _arg0 to the catch variable's
    // register once that register is allocated.
    _fs->AddInstruction(_OP_PUSHTRAP, 0, 0);
    SQInteger trappos = _fs->GetCurrentPos();
    // Counting the trap makes return, break and continue inside the try body pop it.
    ++_fs->_traps;
    ScopedStatement();
    --_fs->_traps;
    if (Tok() == ';') Lex();
    // Leaving the try body normally pops the trap and jumps over the catch.
    _fs->AddInstruction(_OP_POPTRAP, 1, 0);
    _fs->AddInstruction(_OP_JMP);
    SQInteger jmppos = _fs->GetCurrentPos();
    _fs->PatchJumpHere(trappos);
    Expect(TK_CATCH);
    Expect('(');
    Value exname = Expect(TK_IDENTIFIER);
    Expect(')');
    SQInteger scope = _fs->StackCount();
    SQInteger exreg = _fs->PushLocalVariable(exname);
    // Registers are one-byte operands, hence the cast.
    _fs->At(trappos)._arg0 = static_cast<uint8_t>(exreg);
    // The catch body is a plain Statement; the scope reset below drops the exception variable
    // together with the body's locals.
    Statement();
    _fs->SetStackSize(scope);
    _fs->PatchJumpHere(jmppos);
  }

  // ---- expressions ----
  void LoadLiteral(const Value& v) { _fs->AddInstruction(_OP_LOAD, _fs->PushTarget(), _fs->GetConstant(v)); }

  void LoadInteger(SQInteger n) {
    // Non-negative integers travel in the instruction as an immediate; a negative one goes through
    // the literal list.
    if (n >= 0) {
      _fs->AddInstruction(_OP_LOADINT, _fs->PushTarget(), n);
    } else {
      LoadLiteral(Value::Integer(n));
    }
  }

  void LoadScalar(const Value& v) {
    if (v._type == OT_INTEGER) {
      LoadInteger(v._unVal.nInteger);
    } else if (v._type == OT_FLOAT) {
      SQInteger bits;
      // A float is loaded from its bit pattern carried in the operand, with no literal entry.
      std::memcpy(&bits, &v._unVal.fFloat, sizeof bits);
      _fs->AddInstruction(_OP_LOADFLOAT, _fs->PushTarget(), bits);
    } else {
      LoadLiteral(v);
    }
  }

  // Turns a pending slot reference into a loaded value.
  void Resolve() {
    // Only a pending object/key pair needs code: a GET replaces the two targets with one holding
    // the slot's value. Every other kind already has its value in the top target.
    if (_es == EK_FIELD) {
      SQInteger key = _fs->PopTarget();
      SQInteger obj = _fs->PopTarget();
      _fs->AddInstruction(_OP_GET, _fs->PushTarget(), obj, key);
    }
    _es = EK_EXPR;
  }

  // Makes sure the top target is a fresh temporary (arguments, initialisers).
  void MoveIfCurrentTargetIsLocal() {
    SQInteger reg = _fs->TopTarget();
    // A local's own register is copied to a fresh target, so call arguments sit in the targets
    // that follow the callee and `this`.
    if (_fs->IsLocal(reg)) {
      _fs->PopTarget();
      _fs->AddInstruction(_OP_MOVE, _fs->PushTarget(), reg);
    }
  }

  void CommaExpr() {
    // Each value but the last is discarded; the result is the last one.
    for (Expression(); Tok() == ','; Expression()) {
      _fs->PopTarget();
      Lex();
    }
  }

  void CheckAssignable(ExpKind kind) {
    // Only locals and slots accept assignment; every other kind stops with its error.
    switch (kind) {
      case EK_LOCAL:
      case EK_FIELD: return;
      case EK_OUTER: Error(u"free variables cannot be modified");
      case EK_PARENT: Error(u"parent cannot be set");
      default: Error(u"can't assign expression");
    }
  }

  void Expression() {
    DepthGuard guard(*this);
    // Saving _es keeps the caller's pending kind intact across a nested expression, such as an
    // index or an argument.
    ExpKind saved = _es;
    _es = EK_EXPR;
    LogicalOrExp();
    switch (Tok()) {
      case '=':
      case TK_NEWSLOT:
      case TK_MINUSEQ:
      case TK_PLUSEQ:
      case TK_MULEQ:
      case TK_DIVEQ:
      case TK_MODEQ: {
        SQInteger op = Tok();
        ExpKind kind = _es;
        // A free variable or constant takes compound assignment as it takes
        // ++ and --: on the copy loaded into a temporary.
        if (kind != EK_OUTER || op == '=' || op == TK_NEWSLOT) CheckAssignable(kind);
        // '<-' creates a slot, so it has no meaning on a local.
        if (op == TK_NEWSLOT && kind == EK_LOCAL) Error(u"can't 'create' a local slot");
        Lex();
        // Recursing here makes assignment right-associative: in `a = b = c`, c is assigned to b
        // first.
        Expression();
        // Setting a variable or slot to null is how scripts let an object
        // go: registers of finished expressions must not keep it alive.
        const bool releases = op == '=' && _fs->LastLoadsNull(_fs->TopTarget());
        EmitAssignment(op, kind);
        if (releases) _fs->ClearDeadRegisters();
        break;
      }
      case '?': {
        Resolve();
        Lex();
        SQInteger cond = _fs->PopTarget();
        // The result register takes the condition's place on the target stack; both branches move
        // their value into it.
        SQInteger dst = _fs->PushTarget();
        _fs->AddInstruction(_OP_JZ, cond);
        SQInteger jzpos = _fs->GetCurrentPos();
        Expression();
        SQInteger first = _fs->PopTarget();
        if (first != dst) _fs->AddInstruction(_OP_MOVE, dst, first);
        _fs->AddInstruction(_OP_JMP);
        SQInteger jmppos = _fs->GetCurrentPos();
        Expect(':');
        // A false condition lands on the second branch, past the first branch's JMP.
        _fs->PatchJumpHere(jzpos);
        Expression();
        SQInteger second = _fs->PopTarget();
        if (second != dst) _fs->AddInstruction(_OP_MOVE, dst, second);
        _fs->PatchJumpHere(jmppos);
        break;
      }
      default:
        Resolve();
        break;
    }
    _es = saved;
  }

  static SQInteger ArithOpFor(SQInteger tok) {
    switch (tok) {
      case TK_MINUSEQ: return '-';
      case TK_PLUSEQ: return '+';
      case TK_MULEQ: return '*';
      case TK_DIVEQ: return '/';
      // Callers pass only compound-assignment tokens, so the default stands for TK_MODEQ.
      default: return '%';
    }
  }

  void EmitAssignment(SQInteger op, ExpKind kind) {
    // Reached only with a compound operator, because '=' and '<-' on a free variable fail in
    // CheckAssignable.
    if (kind == EK_OUTER) {
      // The result is the expression's value; the variable keeps its own.
      SQInteger src = _fs->PopTarget();
      SQInteger copy = _fs->PopTarget();
      _fs->AddInstruction(_OP_ARITH, _fs->PushTarget(), src, copy, ArithOpFor(op));
      return;
    }
    if (kind == EK_LOCAL) {
      SQInteger src = _fs->PopTarget();
      // The local's register stays on the target stack as the assignment's result.
      SQInteger local = _fs->TopTarget();
      if (op == '=') {
        _fs->AddInstruction(_OP_MOVE, local, src);
      } else {
        _fs->AddInstruction(_OP_COMPARITHL, local, local, src, ArithOpFor(op));
      }
      return;
    }
    SQInteger val = _fs->PopTarget();
    SQInteger key = _fs->PopTarget();
    SQInteger obj = _fs->PopTarget();
    SQInteger dst = _fs->PushTarget();
    switch (op) {
      case TK_NEWSLOT: _fs->AddInstruction(_OP_NEWSLOT, dst, obj, key, val); break;
      case '=': _fs->AddInstruction(_OP_SET, dst, obj, key, val); break;
      // COMPARITH packs obj into the high 16 bits of one operand and val into the low ones: obj 3
      // and val 7 give 0x30007.
      default: _fs->AddInstruction(_OP_COMPARITH, dst, (obj << 16) | val, key, ArithOpFor(op)); break;
    }
  }

  // The left operand is resolved before the operator token is consumed, and the right operand is
  // parsed at the next tighter level. The callers' loops make chains left-associative, so `a - b -
  // c` is (a - b) - c. The instruction gets the right operand first, then the left, with a3
  // choosing the operation.
  template <typename Next>
  void BinaryOp(SQOpcode op, SQInteger a3, Next next) {
    Resolve();
    Lex();
    (this->*next)();
    Resolve();
    SQInteger right = _fs->PopTarget();
    SQInteger left = _fs->PopTarget();
    _fs->AddInstruction(op, _fs->PushTarget(), right, left, a3);
  }

  // The AND/OR instruction reads the first value, and its jump is patched past the second
  // operand's code. The second operand's value is moved into the same target dst.
  void ShortCircuit(SQOpcode op, void (Compiler::*next)()) {
    Resolve();
    SQInteger first = _fs->PopTarget();
    SQInteger dst = _fs->PushTarget();
    _fs->AddInstruction(op, dst, 0, first, 0);
    SQInteger jpos = _fs->GetCurrentPos();
    Lex();
    (this->*next)();
    Resolve();
    SQInteger second = _fs->PopTarget();
    if (second != dst) _fs->AddInstruction(_OP_MOVE, dst, second);
    _fs->PatchJumpHere(jpos);
    _es = EK_EXPR;
  }

  // Precedence tightens from || through && with in and instanceof (one level), |, ^, &,
  // comparisons, shifts, + and -, and * / %, down to PrefixedExpr.
  void LogicalOrExp() {
    LogicalAndExp();
    while (Tok() == TK_OR) ShortCircuit(_OP_OR, &Compiler::LogicalAndExp);
  }

  void LogicalAndExp() {
    BitwiseOrExp();
    for (;;) {
      switch (Tok()) {
        case TK_AND: ShortCircuit(_OP_AND, &Compiler::BitwiseOrExp); break;
        case TK_IN: BinaryOp(_OP_EXISTS, 0, &Compiler::BitwiseOrExp); break;
        case TK_INSTANCEOF: BinaryOp(_OP_INSTANCEOF, 0, &Compiler::BitwiseOrExp); break;
        default: return;
      }
    }
  }

  void BitwiseOrExp() {
    BitwiseXorExp();
    while (Tok() == '|') BinaryOp(_OP_BITW, BW_OR, &Compiler::BitwiseXorExp);
  }
  void BitwiseXorExp() {
    BitwiseAndExp();
    while (Tok() == '^') BinaryOp(_OP_BITW, BW_XOR, &Compiler::BitwiseAndExp);
  }
  void BitwiseAndExp() {
    CompExp();
    while (Tok() == '&') BinaryOp(_OP_BITW, BW_AND, &Compiler::CompExp);
  }
  void CompExp() {
    ShiftExp();
    for (;;) {
      switch (Tok()) {
        case TK_EQ: BinaryOp(_OP_EQ, 0, &Compiler::ShiftExp); break;
        case TK_NE: BinaryOp(_OP_NE, 0, &Compiler::ShiftExp); break;
        case '>': BinaryOp(_OP_CMP, CMP_G, &Compiler::ShiftExp); break;
        case '<': BinaryOp(_OP_CMP, CMP_L, &Compiler::ShiftExp); break;
        case TK_GE: BinaryOp(_OP_CMP, CMP_GE, &Compiler::ShiftExp); break;
        case TK_LE: BinaryOp(_OP_CMP, CMP_LE, &Compiler::ShiftExp); break;
        default: return;
      }
    }
  }
  void ShiftExp() {
    PlusExp();
    for (;;) {
      switch (Tok()) {
        case TK_USHIFTR: BinaryOp(_OP_BITW, BW_USHIFTR, &Compiler::PlusExp); break;
        case TK_SHIFTL: BinaryOp(_OP_BITW, BW_SHIFTL, &Compiler::PlusExp); break;
        case TK_SHIFTR: BinaryOp(_OP_BITW, BW_SHIFTR, &Compiler::PlusExp); break;
        default: return;
      }
    }
  }
  void PlusExp() {
    MultExp();
    while (Tok() == '+' || Tok() == '-') BinaryOp(_OP_ARITH, Tok(), &Compiler::MultExp);
  }
  void MultExp() {
    PrefixedExpr();
    while (Tok() == '*' || Tok() == '/' || Tok() == '%') BinaryOp(_OP_ARITH, Tok(), &Compiler::PrefixedExpr);
  }

  void PrefixedExpr() {
    DepthGuard guard(*this);
    Factor();
    for (;;) {
      switch (Tok()) {
        case '.': {
          Lex();
          // The object is resolved first, so `a.b.c` loads a.b before keying it with c.
          Resolve();
          if (Tok() == TK_PARENT) {
            Lex();
            SQInteger obj = _fs->PopTarget();
            _fs->AddInstruction(_OP_GETPARENT, _fs->PushTarget(), obj);
            // `.parent` yields EK_PARENT, which CheckAssignable rejects.
            _es = EK_PARENT;
            break;
          }
          LoadLiteral(Expect(TK_IDENTIFIER));
          _es = EK_FIELD;
          break;
        }
        case '[':
          // A '[' at the start of a new line is rejected instead of indexing the previous line's
          // value.
          if (_lex._prevtoken == '\n') Error(u"cannot brake deref/or comma needed after [exp]=exp slot declaration");
          Lex();
          Resolve();
          Expression();
          Expect(']');
          _es = EK_FIELD;
          break;
        case TK_PLUSPLUS:
        case TK_MINUSMINUS: {
          // A ++ or -- after a line break is left for the next statement as a prefix operator.
          if (IsEndOfStatement()) return;
          SQInteger delta = Tok() == TK_PLUSPLUS ? 1 : -1;
          Lex();
          EmitIncrement(delta, true);
          // A postfix increment ends the chain.
          return;
        }
        case '(':
          CallExpr();
          break;
        default:
          return;
      }
    }
  }

  // ++/-- on the pending lvalue; postfix yields the old value.
  void EmitIncrement(SQInteger delta, bool postfix) {
    // The delta travels as a byte: -1 becomes 255.
    uint8_t d = static_cast<uint8_t>(static_cast<int8_t>(delta));
    switch (_es) {
      case EK_LOCAL: {
        SQInteger local = _fs->PopTarget();
        _fs->AddInstruction(postfix ? _OP_PINCL : _OP_INCL, _fs->PushTarget(), local, 0, d);
        break;
      }
      case EK_FIELD: {
        SQInteger key = _fs->PopTarget();
        SQInteger obj = _fs->PopTarget();
        _fs->AddInstruction(postfix ? _OP_PINC : _OP_INC, _fs->PushTarget(), obj, key, d);
        break;
      }
      case EK_OUTER: {
        // A free variable (or constant) is a copy in a temporary: the
        // increment works on the copy and leaves the variable unchanged.
        SQInteger copy = _fs->PopTarget();
        _fs->AddInstruction(postfix ? _OP_PINCL : _OP_INCL, _fs->PushTarget(), copy, 0, d);
        break;
      }
      default:
        // The kinds left here (plain values, parent, fixed) all fail in CheckAssignable.
        CheckAssignable(_es);
    }
    _es = EK_EXPR;
  }

  void CallExpr() {
    // For `obj.key(...)`, PREPCALL fills two new targets in the pair's registers. The callee comes
    // from obj under key, and obj becomes `this`. Any other callee gets the caller's own `this`
    // from register 0.
    if (_es == EK_FIELD) {
      SQInteger key = _fs->PopTarget();
      SQInteger obj = _fs->PopTarget();
      SQInteger callee = _fs->PushTarget();
      SQInteger thisreg = _fs->PushTarget();
      _fs->AddInstruction(_OP_PREPCALL, callee, key, obj, thisreg);
    } else {
      Resolve();
      _fs->AddInstruction(_OP_MOVE, _fs->PushTarget(), 0);
    }
    Lex();
    // nargs counts `this` as the first argument.
    SQInteger nargs = 1;
    // Commas between arguments are optional: f(1 2 3).
    while (Tok() != ')') {
      Expression();
      MoveIfCurrentTargetIsLocal();
      ++nargs;
      if (Tok() == ',') {
        Lex();
        // A trailing comma before ')' is an error.
        if (Tok() == ')') Error(u"expression expected, found ')'");
      }
    }
    Lex();
    for (SQInteger i = 1; i < nargs; ++i) _fs->PopTarget();
    SQInteger thisreg = _fs->PopTarget();
    SQInteger callee = _fs->PopTarget();
    // The result takes the callee's register once the arguments and `this` are freed.
    _fs->AddInstruction(_OP_CALL, _fs->PushTarget(), callee, thisreg, nargs);
    _es = EK_EXPR;
  }

  void UnaryOp(SQOpcode op) {
    Lex();
    // The operand is a whole postfix chain, so `-a.b()` negates the call's result while `-a + b`
    // negates only a.
    PrefixedExpr();
    Resolve();
    SQInteger src = _fs->PopTarget();
    _fs->AddInstruction(op, _fs->PushTarget(), src);
    _es = EK_EXPR;
  }

  void Factor() {
    _es = EK_EXPR;
    switch (Tok()) {
      case TK_STRING_LITERAL:
        LoadLiteral(Str(_lex._svalue));
        Lex();
        break;
      case TK_INTEGER:
        LoadInteger(_lex._nvalue);
        Lex();
        break;
      case TK_FLOAT:
        LoadScalar(Value::Float(_lex._fvalue));
        Lex();
        break;
      case TK_TRUE:
      case TK_FALSE:
        _fs->AddInstruction(_OP_LOADBOOL, _fs->PushTarget(), Tok() == TK_TRUE ? 1 : 0);
        Lex();
        break;
      case TK_NULL:
        _fs->AddInstruction(_OP_LOADNULLS, _fs->PushTarget(), 1);
        Lex();
        break;
      case TK_VARGC:
        _fs->AddInstruction(_OP_VARGC, _fs->PushTarget());
        Lex();
        break;
      case TK_VARGV: {
        Lex();
        Expect('[');
        Expression();
        Expect(']');
        SQInteger src = _fs->PopTarget();
        _fs->AddInstruction(_OP_GETVARGV, _fs->PushTarget(), src);
        // vargv[...] and `this` are EK_FIXED, so they cannot be assigned or incremented.
        _es = EK_FIXED;
        break;
      }
      case TK_THIS:
        Lex();
        // `this` is register 0 itself, so no instruction is emitted.
        _fs->PushTarget(0);
        _es = EK_FIXED;
        break;
      case TK_IDENTIFIER:
      case TK_CONSTRUCTOR:
        IdentifierFactor();
        break;
      case TK_DOUBLE_COLON:
        Lex();
        _fs->AddInstruction(_OP_LOADROOTTABLE, _fs->PushTarget());
        LoadLiteral(Expect(TK_IDENTIFIER));
        // `::name` is a slot of the root table.
        _es = EK_FIELD;
        break;
      case '(':
        Lex();
        CommaExpr();
        Expect(')');
        // A parenthesised expression is always a plain value, so `(a) = 1` is rejected.
        _es = EK_EXPR;
        break;
      case '[':
        ArrayConstructor();
        break;
      case '{':
        TableConstructor();
        break;
      case TK_FUNCTION:
        Lex();
        CreateFunction(Value());
        _es = EK_EXPR;
        break;
      case TK_CLASS:
        Lex();
        ClassExp();
        _es = EK_EXPR;
        break;
      case '-':
        UnaryOp(_OP_NEG);
        break;
      case '!':
        UnaryOp(_OP_NOT);
        break;
      case '~':
        UnaryOp(_OP_BWNOT);
        break;
      case TK_TYPEOF:
        UnaryOp(_OP_TYPEOF);
        break;
      case TK_RESUME:
        UnaryOp(_OP_RESUME);
        break;
      case TK_CLONE:
        UnaryOp(_OP_CLONE);
        break;
      case TK_PLUSPLUS:
      case TK_MINUSMINUS: {
        SQInteger delta = Tok() == TK_PLUSPLUS ? 1 : -1;
        Lex();
        _es = EK_EXPR;
        PrefixedExpr();
        EmitIncrement(delta, false);
        break;
      }
      case TK_DELETE:
        DeleteExpr();
        break;
      case TK_DELEGATE: {
        Lex();
        CommaExpr();
        Expect(':');
        CommaExpr();
        SQInteger table = _fs->PopTarget();
        SQInteger delegate = _fs->PopTarget();
        // `delegate d : t` passes the table first, then the delegate.
        _fs->AddInstruction(_OP_DELEGATE, _fs->PushTarget(), table, delegate);
        _es = EK_EXPR;
        break;
      }
      case ')':
        Error(u"expression expected, found ')'");
      default:
        Error(u"expression expected");
    }
  }

  void DeleteExpr() {
    Lex();
    _es = EK_EXPR;
    PrefixedExpr();
    // Only a slot can be deleted; a local gets its own error.
    if (_es == EK_LOCAL) Error(u"cannot delete a local");
    if (_es != EK_FIELD) Error(u"can't delete an expression");
    SQInteger key = _fs->PopTarget();
    SQInteger obj = _fs->PopTarget();
    _fs->AddInstruction(_OP_DELETE, _fs->PushTarget(), obj, key);
    _es = EK_EXPR;
  }

  void IdentifierFactor() {
    Value id = Tok() == TK_CONSTRUCTOR ? Str(u"constructor") : Str(_lex._svalue);
    Lex();
    SQString* name = id._unVal.pString;
    // Names resolve in this order: local, free variable, constant, then a slot of `this`.
    SQInteger pos = _fs->GetLocalVariable(name);
    if (pos >= 0) {
      _fs->PushTarget(pos);
      _es = EK_LOCAL;
      return;
    }
    pos = _fs->GetOuterVariable(name);
    if (pos >= 0) {
      _fs->AddInstruction(_OP_LOADFREEVAR, _fs->PushTarget(), pos);
      _es = EK_OUTER;
      return;
    }
    Value constant;
    if (ConstTable()->Get(id, constant)) {
      // A table constant (an enum) must be followed by '.member', whose value is folded in as a
      // scalar.
      if (constant._type == OT_TABLE) {
        Expect('.');
        Value member = Expect(TK_IDENTIFIER);
        Value value;
        if (!constant._unVal.pTable->Get(member, value)) {
          Error(u"invalid constant [" + std::u16string(name->view()) + u"." +
                std::u16string(member._unVal.pString->view()) + u"]");
        }
        constant = value;
      }
      LoadScalar(constant);
      // EK_OUTER makes plain assignment an error, while compound assignment and ++ work on the
      // loaded copy.
      _es = EK_OUTER;
      return;
    }
    // An unknown name compiles as the slot `this[name]`, looked up when the code runs.
    _fs->PushTarget(0);
    LoadLiteral(id);
    _es = EK_FIELD;
  }

  void ArrayConstructor() {
    Lex();
    SQInteger dst = _fs->PushTarget();
    // NEWARRAY's size operand is patched with the element count once it is known; commas between
    // elements are optional.
    _fs->AddInstruction(_OP_NEWARRAY, dst, 0);
    SQInteger apos = _fs->GetCurrentPos();
    SQInteger n = 0;
    while (Tok() != ']') {
      Expression();
      if (Tok() == ',') Lex();
      SQInteger val = _fs->PopTarget();
      _fs->AddInstruction(_OP_APPENDARRAY, dst, val, 0, 0);
      ++n;
    }
    _fs->At(apos)._arg1 = n;
    Lex();
    _es = EK_EXPR;
  }

  void TableConstructor() {
    Lex();
    SQInteger dst = _fs->PushTarget();
    _fs->AddInstruction(_OP_NEWTABLE, dst, 0);
    SQInteger tpos = _fs->GetCurrentPos();
    // NEWTABLE likewise receives the entry count once the entries are parsed.
    _fs->At(tpos)._arg1 = TableEntries(dst, '}');
    _es = EK_EXPR;
  }

  // Entries of a table constructor or of an attribute table up to the
  // terminator (consumed); returns their number.
  SQInteger TableEntries(SQInteger dst, SQInteger terminator) {
    SQInteger n = 0;
    while (Tok() != terminator) {
      SlotKeyAndValue(false);
      if (Tok() == ',') Lex();
      ++n;
      SQInteger val = _fs->PopTarget();
      SQInteger key = _fs->PopTarget();
      // Each entry is added by NEWSLOTA with no flags, freeing its key and value targets.
      _fs->AddInstruction(_OP_NEWSLOTA, 0, dst, key, val);
    }
    Lex();
    return n;
  }

  // "</ key = value, ... />": an attribute table in a new target.
  void Attributes() {
    Lex();
    SQInteger dst = _fs->PushTarget();
    _fs->AddInstruction(_OP_NEWTABLE, dst, 0);
    SQInteger tpos = _fs->GetCurrentPos();
    // The attribute table stays on the target stack for the caller to pass on.
    _fs->At(tpos)._arg1 = TableEntries(dst, TK_ATTR_CLOSE);
  }

  // "class a.b.C ...": a new slot holding the class.
  void ClassStatement() {
    Lex();
    _es = EK_EXPR;
    PrefixedExpr();
    // The name must end as a pending slot, so `class a.b.C` stores the class in a.b under "C".
    if (_es == EK_LOCAL) Error(u"cannot create a class in a local with the syntax(class <local>)");
    if (_es != EK_FIELD) Error(u"invalid class name");
    ClassExp();
    SQInteger val = _fs->PopTarget();
    SQInteger key = _fs->PopTarget();
    SQInteger obj = _fs->PopTarget();
    _fs->AddInstruction(_OP_NEWSLOT, val, obj, key, val);
    _es = EK_EXPR;
  }

  // "[extends Base] [</ attributes />] { members }" leaving the class in a
  // new target.
  void ClassExp() {
    SQInteger base = -1;
    SQInteger attrs = -1;
    if (Tok() == TK_EXTENDS) {
      Lex();
      Expression();
      base = _fs->TopTarget();
    }
    if (Tok() == TK_ATTR_OPEN) {
      Attributes();
      attrs = _fs->TopTarget();
    }
    Expect('{');
    // The attributes' target lies above the base's, so it is freed first, and the class's target
    // is pushed in their place.
    if (attrs != -1) _fs->PopTarget();
    if (base != -1) _fs->PopTarget();
    SQInteger dst = _fs->PushTarget();
    // base is -1 when there is no extends clause.
    _fs->AddInstruction(_OP_CLASS, dst, base, attrs != -1 ? attrs : SQ_NO_REG);
    ClassMembers(dst);
  }

  // One slot of a table constructor or class body: "function name(...)",
  // "[key] = value", "name = value" and, in a class, "constructor(...)".
  // Leaves the key and the value in two new targets.
  void SlotKeyAndValue(bool inClass) {
    if (Tok() == TK_FUNCTION || (inClass && Tok() == TK_CONSTRUCTOR)) {
      const bool constructor = Tok() == TK_CONSTRUCTOR;
      Lex();
      Value id = constructor ? Str(u"constructor") : Expect(TK_IDENTIFIER);
      // A function member's key is its name, loaded before the closure is built.
      LoadLiteral(id);
      CreateFunction(id);
    } else if (Tok() == '[') {
      Lex();
      CommaExpr();
      Expect(']');
      Expect('=');
      Expression();
    } else {
      LoadLiteral(Expect(TK_IDENTIFIER));
      Expect('=');
      Expression();
    }
  }

  void ClassMembers(SQInteger cls) {
    while (Tok() != '}') {
      bool hasAttrs = false;
      bool isStatic = false;
      if (Tok() == TK_ATTR_OPEN) {
        Attributes();
        hasAttrs = true;
      }
      if (Tok() == TK_STATIC) {
        isStatic = true;
        Lex();
      }
      SlotKeyAndValue(true);
      if (Tok() == ';') Lex();
      SQInteger val = _fs->PopTarget();
      SQInteger key = _fs->PopTarget();
      // The member's attribute table was pushed before its key and value, so it is freed last.
      if (hasAttrs) _fs->PopTarget();
      SQInteger flags = (hasAttrs ? NEW_SLOT_ATTRIBUTES_FLAG : 0) | (isStatic ? NEW_SLOT_STATIC_FLAG : 0);
      // NEWSLOTA's first operand carries the attribute and static flags.
      _fs->AddInstruction(_OP_NEWSLOTA, flags, cls, key, val);
    }
    Lex();
  }

  // Parses "(params) [: (freevars)] body" and leaves the closure in a new target.
  void CreateFunction(const Value& name) {
    DepthGuard guard(*this);
    SQFuncState* parent = _fs;
    auto child = std::make_unique<SQFuncState>(parent, _lex);
    child->_name = name;
    child->_sourcename = _sourcename;
    child->AddParameter(Str(u"this"));
    Expect('(');
    SQInteger ndefaults = 0;
    while (Tok() != ')') {
      if (Tok() == TK_VARPARAMS) {
        // Defaults and `...` exclude each other, and `...` must close the parameter list.
        if (ndefaults > 0) Error(u"function with default parameters cannot have variable number of parameters");
        child->_varparams = true;
        Lex();
        if (Tok() != ')') Error(u"expected ')'");
        break;
      }
      Value param = Expect(TK_IDENTIFIER);
      child->AddParameter(param);
      if (Tok() == '=') {
        Lex();
        Expression();
        // Default values are evaluated in the enclosing function, and the child records the
        // register that holds each one.
        child->AddDefaultParam(parent->TopTarget());
        ++ndefaults;
      } else if (ndefaults > 0) {
        // Once one parameter has a default, every later one needs one too.
        Error(u"expected '='");
      }
      if (Tok() == ',') {
        Lex();
      } else if (Tok() != ')') {
        Error(u"expected ')' or ','");
      }
    }
    Expect(')');
    if (Tok() == ':') {
      Lex();
      Expect('(');
      while (Tok() != ')') {
        // Commas between free-variable names are optional.
        child->AddOuterValue(Expect(TK_IDENTIFIER));
        if (Tok() == ',') Lex();
      }
      Lex();
    }
    // The enclosing function's loops are hidden from the body, so break and continue cannot cross
    // into them.
    std::vector<BreakScope> savedBreakables = std::move(_breakables);
    _breakables.clear();
    ExpKind savedEs = _es;
    _fs = child.get();
    // The body is a single statement, normally a block.
    Statement();
    child->AddLineInfos(_lex._lasttokenline, _lineinfo, true);
    child->AddInstruction(_OP_RETURN, SQ_NO_REG);
    child->SetStackSize(0);
    SQFunctionProto* proto = child->BuildProto();
    _fs = parent;
    _es = savedEs;
    _breakables = std::move(savedBreakables);
    SQInteger index = parent->AddFunction(proto);
    // The defaults' targets stay live until the closure is emitted and are freed just before it;
    // CLOSURE takes the function's index in the parent's list.
    for (SQInteger i = 0; i < ndefaults; ++i) parent->PopTarget();
    parent->AddInstruction(_OP_CLOSURE, parent->PushTarget(), index, 0);
  }

  SQSharedState* _ss;
  SQLexer _lex;
  bool _lineinfo;
  Value _sourcename;
  SQFuncState* _fs = nullptr;
  ExpKind _es = EK_EXPR;
  int _depth = 0;
  std::vector<BreakScope> _breakables;
};

}  // namespace

SQInteger SQBufferReader::Read(SQUserPointer up) {
  auto* r = static_cast<SQBufferReader*>(up);
  // Yields the next byte, or 0 once the buffer is exhausted.
  return r->p < r->end ? *r->p++ : 0;
}

bool sq_compile_source(SQVM* vm, SQLEXREADFUNC read, SQUserPointer up, const SQChar* sourcename, bool lineinfo,
                       Value& out, std::u16string& error, SQInteger& line, SQInteger& column) {
  // A compile error returns false with its message and position; any other exception passes
  // through.
  try {
    Compiler compiler(vm, read, up, sourcename, lineinfo);
    out = sq_value(compiler.Compile());
    return true;
  } catch (const SQCompileError& e) {
    error = e.message;
    line = e.line;
    column = e.column;
    return false;
  }
}
