// Function prototypes (one record per compiled function, field for field the
// compiled-closure format) and the two closure kinds.
#pragma once

#include <vector>

#include "squirrel/core/opcodes.h"
#include "squirrel/core/value.h"

enum SQOuterType : SQUnsignedInteger { otLOCAL = 0, otSYMBOL = 1, otOUTER = 2 };

struct SQOuterVar {
  SQOuterType _type;
  Value _src;   // integer register / string name / integer outer index
  Value _name;
};

struct SQLocalVarInfo {
  Value _name;
  SQUnsignedInteger _pos;       // register
  SQUnsignedInteger _start_op;  // first instruction where it is visible
  SQUnsignedInteger _end_op;    // last instruction where it is visible
};

struct SQLineInfo {
  SQInteger _line;
  SQInteger _op;
};

struct SQFunctionProto final : SQRefCounted {
  Value _sourcename;
  Value _name;
  std::vector<Value> _literals;
  std::vector<Value> _parameters;  // names; parameter 0 is "this"
  std::vector<SQOuterVar> _outervalues;
  std::vector<SQLocalVarInfo> _localvarinfos;
  std::vector<SQLineInfo> _lineinfos;
  std::vector<SQInteger> _defaultparams;  // registers of the enclosing frame
  std::vector<SQInstruction> _instructions;
  std::vector<Value> _functions;  // nested prototypes
  SQInteger _stacksize = 0;
  bool _bgenerator = false;
  bool _varparams = false;

  void Release() override { delete this; }
  SQInteger NParams() const { return static_cast<SQInteger>(_parameters.size()); }
  // Line of a frame whose resume point is instruction index ip.
  SQInteger GetLine(SQInteger ip) const;
};

struct SQClosure final : SQCollectable {
  Value _function;  // the prototype
  std::vector<Value> _outervalues;
  std::vector<Value> _defaultparams;
  Value _env;  // bound environment (a weak reference), null when unbound

  static SQClosure* Create(SQSharedState* ss, SQFunctionProto* proto);
  SQFunctionProto* Proto() const { return _function._unVal.pFunctionProto; }
  void Release() override { sq_delete_collectable(this); }
  void Finalize() override {
    _outervalues.clear();
    _defaultparams.clear();
    _env.Null();
  }
  void MarkChildren(SQGCMarker& m) override {
    for (const Value& v : _outervalues) m.Mark(v);
    for (const Value& v : _defaultparams) m.Mark(v);
  }
  // A copy sharing the prototype, free variables and defaults.
  SQClosure* Clone() const {
    SQClosure* c = Create(_sharedstate, Proto());
    c->_outervalues = _outervalues;
    c->_defaultparams = _defaultparams;
    c->_env = _env;
    return c;
  }

 private:
  explicit SQClosure(SQSharedState* ss) : SQCollectable(ss) {}
};

struct SQNativeClosure final : SQCollectable {
  SQFUNCTION _function = nullptr;
  std::vector<Value> _outervalues;
  std::vector<SQInteger> _typecheck;  // one raw-type mask per checked parameter
  SQInteger _nparamscheck = 0;
  Value _name;
  Value _env;

  static SQNativeClosure* Create(SQSharedState* ss, SQFUNCTION f) { return new SQNativeClosure(ss, f); }
  void Release() override { sq_delete_collectable(this); }
  void Finalize() override {
    _outervalues.clear();
    _env.Null();
  }
  void MarkChildren(SQGCMarker& m) override {
    for (const Value& v : _outervalues) m.Mark(v);
  }
  SQNativeClosure* Clone() const {
    SQNativeClosure* c = Create(_sharedstate, _function);
    c->_outervalues = _outervalues;
    c->_typecheck = _typecheck;
    c->_nparamscheck = _nparamscheck;
    c->_name = _name;
    c->_env = _env;
    return c;
  }

 private:
  SQNativeClosure(SQSharedState* ss, SQFUNCTION f) : SQCollectable(ss), _function(f) {}
};

inline Value sq_value(SQFunctionProto* p) { return Value::Object(OT_FUNCPROTO, p); }
inline Value sq_value(SQClosure* c) { return Value::Object(OT_CLOSURE, c); }
inline Value sq_value(SQNativeClosure* c) { return Value::Object(OT_NATIVECLOSURE, c); }
