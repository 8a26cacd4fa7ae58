#include "squirrel/core/refcounted.h"

#include "squirrel/core/sharedstate.h"
#include "squirrel/core/weakref.h"

SQRefCounted::~SQRefCounted() {
  if (_weakref) {
    _weakref->_obj._type = OT_NULL;
    _weakref->_obj._unVal.raw = 0;
    _weakref = nullptr;
  }
}

SQCollectable::SQCollectable(SQSharedState* ss) : _sharedstate(ss) { ss->AddToChain(this); }

SQCollectable::~SQCollectable() { _sharedstate->RemoveFromChain(this); }

void SQGCMarker::Mark(const SQObject& o) {
  constexpr SQUnsignedInteger kCollectable = _RT_TABLE | _RT_ARRAY | _RT_USERDATA | _RT_CLOSURE |
                                             _RT_NATIVECLOSURE | _RT_GENERATOR | _RT_THREAD | _RT_CLASS |
                                             _RT_INSTANCE;
  if ((o._type & SQOBJECT_REF_COUNTED) && (o._type & kCollectable)) {
    Mark(static_cast<SQCollectable*>(o._unVal.pRefCounted));
  }
}

void sq_delete_collectable(SQCollectable* c) {
  thread_local bool deleting = false;
  thread_local std::vector<SQCollectable*> pending;
  if (deleting) {
    pending.push_back(c);
    return;
  }
  deleting = true;
  struct Reset {
    ~Reset() { deleting = false; }
  } reset;
  delete c;
  while (!pending.empty()) {
    SQCollectable* next = pending.back();
    pending.pop_back();
    delete next;
  }
}
