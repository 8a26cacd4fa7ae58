// Weak references: one shared record per referenced object, cleared when the
// object dies. The record does not keep its object alive.
#pragma once

#include "squirrel/core/value.h"

struct SQWeakRef final : SQRefCounted {
  SQObject _obj;  // null once the object died

  // The weak reference of a reference-counted value (made on first use).
  static SQWeakRef* Of(const SQObject& o);
  ~SQWeakRef() override;
  void Release() override { delete this; }
  Value Get() const { return Value(_obj); }

 private:
  SQWeakRef() = default;
};

inline Value sq_value(SQWeakRef* w) { return Value::Object(OT_WEAKREF, w); }

// Containers hand out the referenced object instead of a stored weak reference.
inline void sq_deref_weak(Value& v) {
  if (v._type == OT_WEAKREF) v = v._unVal.pWeakRef->Get();
}
