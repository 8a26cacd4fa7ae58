// Base classes of every heap object of the language.
#pragma once

#include "squirrel/squirrel.h"

struct SQSharedState;

// Reference-counted object: destroyed (Release) when the last reference goes.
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

  explicit SQCollectable(SQSharedState* ss);
  ~SQCollectable() override;
  // Drops every reference the object holds (contents, delegate, free variables).
  virtual void Finalize() = 0;
};

// Frees a collectable whose count reached zero. Releases that happen while an
// object is being freed are queued and freed afterwards, so a long chain of
// objects (a list of a million tables) never recurses deeply.
void sq_delete_collectable(SQCollectable* c);

inline void sq_addref_raw(SQRefCounted* p) { ++p->_uiRef; }
inline void sq_release_raw(SQRefCounted* p) {
  if (--p->_uiRef == 0) p->Release();
}
