// Classes and their instances. A class keeps its members in a table (so that
// foreach sees them in the table's node order) whose values say where each
// member lives: a per-instance field (default value) or a class-wide method
// or static. Metamethods are kept apart and are not visible members.
#pragma once

#include "squirrel/core/sharedstate.h"

struct SQClassMember {
  Value val;
  Value attrs;
};

struct SQClass final : SQCollectable {
  static SQClass* Create(SQSharedState* ss, SQClass* base);
  ~SQClass() override;
  void Release() override { sq_delete_collectable(this); }
  void Finalize() override;
  void MarkChildren(SQGCMarker& m) override;

  // Adds or replaces a member (the rules of `<-` on a class). The caller
  // checks the lock.
  void NewSlot(const Value& key, const Value& val, bool bstatic);
  // Member value: a field's default, a method or a static.
  bool Get(const SQObject& key, Value& val) const;
  bool Has(const SQObject& key) const { return _members->Find(key) != nullptr; }
  // Attributes of a member (null key: of the class); false when unknown.
  bool GetAttributes(const SQObject& key, Value& attrs) const;
  bool SetAttributes(const SQObject& key, const Value& attrs, Value& old);
  // Locks this class and its bases (the first instance was made).
  void Lock();
  bool IsDerivedFrom(const SQClass* other) const;
  // Iteration over the member table by node index (see SQTable::Next).
  SQInteger Next(SQInteger from, Value& key, Value& val) const;
  const Value& MetaMethod(SQMetaMethod mm) const { return _metamethods[mm]; }

  // Member table values encode the storage: index * 2 + 1 for a field,
  // index * 2 for a method or static.
  static bool IsField(const SQObject& enc) { return (enc._unVal.nInteger & 1) != 0; }
  static size_t Index(const SQObject& enc) { return static_cast<size_t>(enc._unVal.nInteger >> 1); }

  SQClass* _base = nullptr;
  SQTable* _members = nullptr;
  std::vector<SQClassMember> _defaultvalues;
  std::vector<SQClassMember> _methods;
  Value _metamethods[MT_LAST];
  Value _attributes;
  SQUserPointer _typetag = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  SQInteger _udsize = 0;
  bool _locked = false;

 private:
  explicit SQClass(SQSharedState* ss) : SQCollectable(ss) {}
  SQClassMember* Member(const SQObject& key);
};

struct SQInstance final : SQCollectable {
  // A new instance with the class's field defaults and a zeroed data block
  // of the class's instance-data size. Locks the class.
  static SQInstance* Create(SQSharedState* ss, SQClass* cls);
  ~SQInstance() override;
  void Release() override { sq_delete_collectable(this); }
  // The instance and its fields are one allocation (see Create).
  static void operator delete(void* p) { ::operator delete(p); }
  void Finalize() override;
  void MarkChildren(SQGCMarker& m) override;

  // Where member key lives: a field of this instance or a method or static
  // of its class; null when the class has no such member. The value may be a
  // weak reference, which a read dereferences.
  [[gnu::always_inline]] const Value* Member(const SQObject& key) const {
    if (!_class || !_class->_members) return nullptr;
    SQTable::Node* n = _class->_members->Find(key);
    if (!n) return nullptr;
    const size_t idx = SQClass::Index(n->val);
    if (SQClass::IsField(n->val)) return idx < _nvalues ? &_values[idx] : nullptr;
    return &_class->_methods[idx].val;
  }
  // The field key (the target of a write), or null when key names no field.
  [[gnu::always_inline]] Value* Field(const SQObject& key) {
    if (!_class || !_class->_members) return nullptr;
    SQTable::Node* n = _class->_members->Find(key);
    if (!n || !SQClass::IsField(n->val)) return nullptr;
    const size_t idx = SQClass::Index(n->val);
    return idx < _nvalues ? &_values[idx] : nullptr;
  }
  // Field value or class method/static (weak references dereferenced).
  bool Get(const SQObject& key, Value& val) const;
  // Changes an existing field; false for anything else.
  bool Set(const SQObject& key, const Value& val);
  SQInstance* Clone() const;
  bool InstanceOf(const SQClass* c) const { return _class && _class->IsDerivedFrom(c); }

  SQClass* _class = nullptr;
  Value* _values;   // the fields, stored right after the instance
  size_t _nvalues;  // how many (none once finalized)
  SQUserPointer _userpointer = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  unsigned char* _data = nullptr;  // the instance-data block
  SQInteger _udsize = 0;

 private:
  SQInstance(SQSharedState* ss, Value* values) : SQCollectable(ss), _values(values), _nvalues(0) {}
};

inline Value sq_value(SQClass* c) { return Value::Object(OT_CLASS, c); }
inline Value sq_value(SQInstance* i) { return Value::Object(OT_INSTANCE, i); }
// Index of a metamethod name, or MT_LAST when key is not one.
SQMetaMethod sq_metamethod_index(SQSharedState* ss, const SQObject& key);
