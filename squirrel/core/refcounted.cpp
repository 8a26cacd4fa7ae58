#include "squirrel/core/refcounted.h"

#include "squirrel/core/array.h"
#include "squirrel/core/sharedstate.h"
#include "squirrel/core/table.h"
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

namespace {

SQCollectable* EntryObject(SQGCMarker::Entry e) {
  return reinterpret_cast<SQCollectable*>(e & ~SQGCMarker::Entry{SQGCMarker::kKindMask});
}

// Starts fetching the header of an object scanned soon: the fields its scan
// reads may lie in the header's second cache line.
void FetchHeader(SQGCMarker::Entry e) {
  const auto* p = reinterpret_cast<const char*>(EntryObject(e));
  __builtin_prefetch(p);
  __builtin_prefetch(p + 64);
}

// Starts fetching what scanning the entry reads beyond its header (the first
// few cache lines of it): the header must be in the cache already, or this
// load waits for it.
void FetchContents(SQGCMarker::Entry e) {
  constexpr size_t kMaxBytes = 256;
  const char* contents;
  size_t bytes;
  switch (e & SQGCMarker::kKindMask) {
    case SQGCMarker::kTable: {
      const auto* t = static_cast<const SQTable*>(EntryObject(e));
      contents = static_cast<const char*>(t->NodeBlock());
      bytes = t->NodeBlockBytes();
      break;
    }
    case SQGCMarker::kArray: {
      const auto* a = static_cast<const SQArray*>(EntryObject(e));
      contents = reinterpret_cast<const char*>(a->_values.data());
      bytes = a->_values.size() * sizeof(Value);
      break;
    }
    default: return;
  }
  if (bytes == 0) return;
  const size_t span = bytes < kMaxBytes ? bytes : kMaxBytes;
  // Every line the span touches, also when it does not start on a line.
  const uintptr_t first = reinterpret_cast<uintptr_t>(contents) & ~uintptr_t{63};
  const uintptr_t last = reinterpret_cast<uintptr_t>(contents) + span - 1;
  for (uintptr_t line = first; line <= last; line += 64) __builtin_prefetch(reinterpret_cast<const void*>(line));
}

}  // namespace

void SQGCMarker::Drain() {
  while (!_pending.empty()) {
    const Entry e = _pending.back();
    _pending.pop_back();
    const size_t left = _pending.size();
    if (left >= 2) FetchHeader(_pending[left - 2]);
    if (left >= 1) FetchContents(_pending[left - 1]);
    SQCollectable* c = EntryObject(e);
    switch (e & kKindMask) {
      case kTable: static_cast<SQTable*>(c)->SQTable::MarkChildren(*this); break;
      case kArray: static_cast<SQArray*>(c)->SQArray::MarkChildren(*this); break;
      default: c->MarkChildren(*this); break;
    }
    // A child just reached is scanned next; its header is in the cache
    // since marking it.
    if (_pending.size() > left) FetchContents(_pending.back());
  }
}
