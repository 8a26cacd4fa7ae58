// Base classes of every heap object of the language.
#pragma once

#include <cstddef>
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
struct SQGCMarker {
  explicit SQGCMarker(uint32_t epoch) : _epoch(epoch) {}
  uint32_t _epoch;
  size_t _marked = 0;  // objects reached
  std::vector<SQCollectable*> _pending;
  // Marks o when it is a collectable object (its raw-type bit says so; every
  // such type is reference counted).
  void Mark(const SQObject& o) {
    constexpr SQUnsignedInteger kCollectable = _RT_TABLE | _RT_ARRAY | _RT_USERDATA | _RT_CLOSURE |
                                               _RT_NATIVECLOSURE | _RT_GENERATOR | _RT_THREAD | _RT_CLASS |
                                               _RT_INSTANCE;
    if (o._type & kCollectable) Mark(static_cast<SQCollectable*>(o._unVal.pRefCounted));
  }
  void Mark(SQCollectable* c) {
    if (c && c->_markEpoch != _epoch) {
      c->_markEpoch = _epoch;
      ++_marked;
      _pending.push_back(c);
    }
  }
  // Scans until every reachable object is marked (no recursion). The object
  // scanned next is fetched into the cache while this one is scanned.
  void Drain() {
    while (!_pending.empty()) {
      SQCollectable* c = _pending.back();
      _pending.pop_back();
      if (!_pending.empty()) __builtin_prefetch(_pending.back());
      c->MarkChildren(*this);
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
