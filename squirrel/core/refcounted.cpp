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
