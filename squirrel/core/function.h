// Function prototypes (one record per compiled function, field for field the
// compiled-closure format) and the two closure kinds.
#pragma once

#include <cstddef>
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

// A list of fixed length stored in its prototype's own allocation.
template <typename T>
class SQProtoList {
 public:
  size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  T* data() { return _data; }
  const T* data() const { return _data; }
  T& operator[](size_t i) { return _data[i]; }
  const T& operator[](size_t i) const { return _data[i]; }
  T* begin() { return _data; }
  T* end() { return _data + _size; }
  const T* begin() const { return _data; }
  const T* end() const { return _data + _size; }
  const T& back() const { return _data[_size - 1]; }

 private:
  friend struct SQFunctionProto;
  SQProtoList() = default;
  SQProtoList(std::byte* at, size_t size) : _data(reinterpret_cast<T*>(at)), _size(size) {}
  T* _data = nullptr;
  size_t _size = 0;
};

// Lengths of a prototype's lists.
struct SQProtoCounts {
  size_t literals = 0;
  size_t parameters = 0;
  size_t outervalues = 0;
  size_t localvarinfos = 0;
  size_t lineinfos = 0;
  size_t defaultparams = 0;
  size_t instructions = 0;
  size_t functions = 0;
};

// A prototype's lists while they still grow: the compiler's, and the
// reader's for lists too long to size before their data is read.
struct SQProtoLists {
  std::vector<Value> _literals;
  std::vector<Value> _parameters;
  std::vector<SQOuterVar> _outervalues;
  std::vector<SQLocalVarInfo> _localvarinfos;
  std::vector<SQLineInfo> _lineinfos;
  std::vector<SQInteger> _defaultparams;
  std::vector<SQInstruction> _instructions;
  std::vector<Value> _functions;
};

// One allocation holds the record and all its lists (loading a script creates
// thousands of prototypes; eight separate allocations each were a tenth of
// the load time).
struct SQFunctionProto final : SQRefCounted {
  Value _sourcename;
  Value _name;
  SQProtoList<Value> _literals;
  SQProtoList<Value> _parameters;  // names; parameter 0 is "this"
  SQProtoList<SQOuterVar> _outervalues;
  SQProtoList<SQLocalVarInfo> _localvarinfos;
  SQProtoList<SQLineInfo> _lineinfos;
  SQProtoList<SQInteger> _defaultparams;  // registers of the enclosing frame
  SQProtoList<SQInstruction> _instructions;
  SQProtoList<Value> _functions;  // nested prototypes
  SQInteger _stacksize = 0;
  bool _bgenerator = false;
  bool _varparams = false;
  // Whether the instructions have their in-memory opcodes (see sq_quicken):
  // given at the first call, so that loading a script pays nothing for
  // functions it never runs.
  bool _quickened = false;
  // The argument count with which a call pushes the frame at once: the
  // parameter count once quickened, unless the function is a generator; -1
  // before. One test instead of three on every call.
  SQInteger _directArgs = -1;

  // A prototype with lists of the given lengths: values null, every other
  // field of a record left for the caller to write.
  static SQFunctionProto* Create(const SQProtoCounts& counts);
  // A prototype taking over the elements of lists.
  static SQFunctionProto* Create(SQProtoLists&& lists);
  void Release() override;
  SQInteger NParams() const { return static_cast<SQInteger>(_parameters.size()); }
  // Line of a frame whose resume point is instruction index ip.
  SQInteger GetLine(SQInteger ip) const;

 private:
  SQFunctionProto() = default;
  ~SQFunctionProto() override;
  // Storage for the record and lists of the given lengths, the lists placed
  // but their elements not yet constructed.
  static SQFunctionProto* Allocate(const SQProtoCounts& counts);
  template <typename Fn>
  void ForEachList(Fn fn) {
    fn(_literals);
    fn(_parameters);
    fn(_outervalues);
    fn(_localvarinfos);
    fn(_lineinfos);
    fn(_defaultparams);
    fn(_instructions);
    fn(_functions);
  }
};

struct SQClosure final : SQCollectable {
  Value _function;  // the prototype
  std::vector<Value> _defaultparams;
  Value _env;  // bound environment (a weak reference), null when unbound

  // Made with one free variable, null, for each of the prototype's.
  static SQClosure* Create(SQSharedState* ss, SQFunctionProto* proto);
  ~SQClosure() override;
  // The record and its free variables are one allocation (see Create).
  static void operator delete(void* p) { ::operator delete(p); }
  SQFunctionProto* Proto() const { return _function._unVal.pFunctionProto; }
  // The free variables lie right after the record, so that the loads that
  // read one go from the running closure's address straight to the value.
  size_t OuterCount() const { return _nouters; }
  Value* Outers() { return reinterpret_cast<Value*>(this + 1); }
  const Value* Outers() const { return reinterpret_cast<const Value*>(this + 1); }
  void Release() override { sq_delete_collectable(this); }
  void Finalize() override {
    for (size_t i = 0; i < _nouters; ++i) Outers()[i].Null();
    _defaultparams.clear();
    _env.Null();
  }
  void MarkChildren(SQGCMarker& m) override {
    for (size_t i = 0; i < _nouters; ++i) m.Mark(Outers()[i]);
    for (const Value& v : _defaultparams) m.Mark(v);
  }
  // A copy sharing the prototype, free variables and defaults.
  SQClosure* Clone() const {
    SQClosure* c = Create(_sharedstate, Proto());
    for (size_t i = 0; i < _nouters && i < c->_nouters; ++i) c->Outers()[i] = Outers()[i];
    c->_defaultparams = _defaultparams;
    c->_env = _env;
    return c;
  }

 private:
  SQClosure(SQSharedState* ss, size_t nouters);
  size_t _nouters;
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
