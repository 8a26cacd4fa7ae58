// Base classes of every heap object of the language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "squirrel/squirrel.h"

struct SQSharedState;
struct SQGCMarker;

// Reference-counted object: destroyed (Release) when the last reference goes.
// Its weak reference, if any, is cleared at that moment.
struct SQRefCounted {
  SQUnsignedInteger _uiRef = 0;
  SQWeakRef* _weakref = nullptr;

  SQRefCounted() = default;
  SQRefCounted(const SQRefCounted&) = delete;
  SQRefCounted& operator=(const SQRefCounted&) = delete;
  virtual ~SQRefCounted();
  // Called when the count drops to zero; frees the object.
  virtual void Release() = 0;
};

// An object that can take part in reference cycles. Every such object sits in
// its family's chain, so that closing the family (and the cycle collector)
// can empty it and so break the cycles.
struct SQCollectable : SQRefCounted {
  SQCollectable* _next = nullptr;
  SQCollectable* _prev = nullptr;
  SQSharedState* _sharedstate = nullptr;
  uint32_t _markEpoch = 0;  // the last collection that reached it

  explicit SQCollectable(SQSharedState* ss);
  ~SQCollectable() override;
  // Drops every reference the object holds (contents, delegate, free variables).
  virtual void Finalize() = 0;
  // Hands every object this one references to the collector.
  virtual void MarkChildren(SQGCMarker& m) = 0;
};

// Marking state of one collection: its epoch (what a reached object's
// _markEpoch is set to, so no pass is needed to clear old marks) and the
// objects reached but not yet scanned.
//
// Tables and arrays (nearly every object of a large data set) are scanned
// without a virtual call, and while one object is scanned the memory of the
// ones scanned next is fetched ahead: the header of the one after next, and
// the contents (node block, value block) of the next, whose header arrived
// during the previous scan.
struct SQGCMarker {
  // A pending object: its address with its kind in the low bits (every
  // collectable is aligned to at least 8 bytes).
  using Entry = uintptr_t;
  enum Kind : uintptr_t { kOther = 0, kTable = 1, kArray = 2, kKindMask = 3 };

  explicit SQGCMarker(uint32_t epoch) : _epoch(epoch) {}
  uint32_t _epoch;
  size_t _marked = 0;  // objects reached
  std::vector<Entry> _pending;
  // Marks o when it is a collectable object (its raw-type bit says so; every
  // such type is reference counted).
  static constexpr SQUnsignedInteger kCollectable = _RT_TABLE | _RT_ARRAY | _RT_USERDATA | _RT_CLOSURE |
                                                    _RT_NATIVECLOSURE | _RT_GENERATOR | _RT_THREAD | _RT_CLASS |
                                                    _RT_INSTANCE;
  void Mark(const SQObject& o) {
    if (o._type & kCollectable) {
      const Kind kind = o._type == OT_TABLE ? kTable : o._type == OT_ARRAY ? kArray : kOther;
      Push(static_cast<SQCollectable*>(o._unVal.pRefCounted), kind);
    }
  }
  void Mark(SQCollectable* c) {
    if (c) Push(c, kOther);
  }
  // Marks a run of values. Marking reads each object's header, so the
  // headers of the values a few places on are fetched ahead.
  void MarkAll(const SQObject* values, size_t count) {
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < count; ++i) {
      if (i + kAhead < count && (values[i + kAhead]._type & kCollectable)) {
        __builtin_prefetch(values[i + kAhead]._unVal.pRefCounted);
      }
      Mark(values[i]);
    }
  }
  // Scans until every reachable object is marked (no recursion).
  void Drain();

 private:
  void Push(SQCollectable* c, Kind kind) {
    if (c->_markEpoch != _epoch) {
      c->_markEpoch = _epoch;
      ++_marked;
      _pending.push_back(reinterpret_cast<Entry>(c) | kind);
    }
  }
};

// Frees a collectable whose count reached zero. Releases that happen while an
// object is being freed are queued and freed afterwards, so a long chain of
// objects (a list of a million tables) never recurses deeply.
void sq_delete_collectable(SQCollectable* c);

[[gnu::always_inline]] inline void sq_addref_raw(SQRefCounted* p) { ++p->_uiRef; }
[[gnu::always_inline]] inline void sq_release_raw(SQRefCounted* p) {
  if (--p->_uiRef == 0) p->Release();
}
