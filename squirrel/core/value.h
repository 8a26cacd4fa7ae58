// A script value with ownership: copying adds a reference to a heap object,
// destroying releases it. Layout-compatible with the API's SQObject.
//
// A value is always read and written field by field: the type as one 4-byte
// access, the payload as one 8-byte access, never the whole 16 bytes at once.
// A 16-byte load of a value just written by two narrow stores (the common
// case: an instruction writes a register and the next one copies it) cannot
// be forwarded from the store buffer and stalls the processor.
#pragma once

#include <cstring>
#include <utility>

#include "squirrel/core/refcounted.h"

inline bool sq_isrefcounted(SQObjectType t) { return (t & SQOBJECT_REF_COUNTED) != 0; }
inline SQUnsignedInteger sq_rawtype(SQObjectType t) { return t & 0x00FFFFFF; }

class Value : public SQObject {
 public:
  Value() {
    _type = OT_NULL;
    _unVal.raw = 0;
  }
  [[gnu::always_inline]] Value(const Value& o) {
    CopyFields(o);
    addref();
  }
  explicit Value(const SQObject& o) {
    CopyFields(o);
    addref();
  }
  [[gnu::always_inline]] Value(Value&& o) noexcept {
    CopyFields(o);
    o._type = OT_NULL;
    o._unVal.raw = 0;
  }
  [[gnu::always_inline]] ~Value() {
    if (sq_isrefcounted(_type)) sq_release_raw(_unVal.pRefCounted);
  }

  static Value Integer(SQInteger n) {
    Value v;
    v._type = OT_INTEGER;
    v._unVal.nInteger = n;
    return v;
  }
  static Value Float(SQFloat f) {
    Value v;
    v._type = OT_FLOAT;
    v._unVal.fFloat = f;
    return v;
  }
  static Value Bool(bool b) {
    Value v;
    v._type = OT_BOOL;
    v._unVal.nInteger = b ? 1 : 0;
    return v;
  }
  static Value UserPointer(SQUserPointer p) {
    Value v;
    v._type = OT_USERPOINTER;
    v._unVal.pUserPointer = p;
    return v;
  }
  // A reference to a heap object of type t.
  static Value Object(SQObjectType t, SQRefCounted* p) {
    Value v;
    v._type = t;
    v._unVal.pRefCounted = p;
    sq_addref_raw(p);
    return v;
  }

  [[gnu::always_inline]] Value& operator=(const Value& o) {
    const SQObjectType oldType = _type;
    SQRefCounted* const oldObject = _unVal.pRefCounted;
    CopyFields(o);
    addref();
    if (sq_isrefcounted(oldType)) sq_release_raw(oldObject);
    return *this;
  }
  [[gnu::always_inline]] Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      const SQObjectType oldType = _type;
      SQRefCounted* const oldObject = _unVal.pRefCounted;
      CopyFields(o);
      o._type = OT_NULL;
      o._unVal.raw = 0;
      if (sq_isrefcounted(oldType)) sq_release_raw(oldObject);
    }
    return *this;
  }
  Value& operator=(const SQObject& o) { return *this = Value(o); }
  // Takes over a reference already counted for it (see sq_addref); what the
  // value held is released after the store.
  [[gnu::always_inline]] void Adopt(const SQObject& o) {
    const SQObjectType oldType = _type;
    SQRefCounted* const oldObject = _unVal.pRefCounted;
    CopyFields(o);
    if (sq_isrefcounted(oldType)) sq_release_raw(oldObject);
  }

  [[gnu::always_inline]] void SetInteger(SQInteger n) { SetScalar(OT_INTEGER, static_cast<uint32_t>(n)); }
  [[gnu::always_inline]] void SetFloat(SQFloat f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    SetScalar(OT_FLOAT, bits);
  }
  [[gnu::always_inline]] void SetBool(bool b) { SetScalar(OT_BOOL, b ? 1 : 0); }
  [[gnu::always_inline]] void Null() { SetScalar(OT_NULL, 0); }

  SQObjectType type() const { return _type; }
  bool isNull() const { return _type == OT_NULL; }
  // Same type and same raw value: identity for objects, bits for scalars.
  bool sameAs(const SQObject& o) const { return _type == o._type && _unVal.raw == o._unVal.raw; }

 private:
  [[gnu::always_inline]] void CopyFields(const SQObject& o) {
    _type = o._type;
    _unVal.raw = o._unVal.raw;
  }
  [[gnu::always_inline]] void addref() {
    if (sq_isrefcounted(_type)) sq_addref_raw(_unVal.pRefCounted);
  }
  // Stores a scalar (its 32 bits zero-extended, so that equal scalars have
  // equal raw words); a held object is released after the store. A scalar
  // mostly replaces another, so the release stays out of the straight path.
  [[gnu::always_inline]] void SetScalar(SQObjectType t, uint64_t raw) {
    SQObjectType oldType = _type;
    SQRefCounted* oldObject = _unVal.pRefCounted;
    _type = t;
    _unVal.raw = raw;
    if (sq_isrefcounted(oldType)) [[unlikely]] sq_release_raw(oldObject);
  }
};

static_assert(sizeof(Value) == sizeof(SQObject));

// A copy of o with one more reference counted, for Value::Adopt: it keeps an
// object alive across stores that may release its other holders, without a
// local whose destructor has to run (the dispatch loop's handlers end in a
// jump that skips destructors).
[[gnu::always_inline]] inline SQObject sq_addref(const SQObject& o) {
  SQObject copy;
  copy._type = o._type;
  copy._unVal.raw = o._unVal.raw;
  if (sq_isrefcounted(copy._type)) sq_addref_raw(copy._unVal.pRefCounted);
  return copy;
}

// Truthiness: null, false, 0, 0.0/-0.0 and a NULL user pointer are false.
inline bool sq_isfalse(const SQObject& o) {
  if (!(o._type & SQOBJECT_CANBEFALSE)) {
    return o._type == OT_USERPOINTER && o._unVal.pUserPointer == nullptr;
  }
  if (o._type == OT_FLOAT) return o._unVal.fFloat == 0.0f;
  return o._unVal.nInteger == 0;
}
inline bool sq_istrue(const SQObject& o) { return !sq_isfalse(o); }

inline bool sq_isnumeric(const SQObject& o) { return (o._type & SQOBJECT_NUMERIC) != 0; }
