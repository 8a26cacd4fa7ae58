// The cycle collector. Reference counting frees most objects at once; this
// finds the collectables that only cycles keep alive: everything not reached
// from the roots (the root VM, host references, registry, const table and
// default delegates) is emptied, which breaks the cycles and frees it.
#include "squirrel/vm/vm.h"

SQInteger SQSharedState::CollectGarbage() {
  // Epoch 0 belongs to objects no collection has reached yet.
  if (++_gcEpoch == 0) _gcEpoch = 1;
  SQGCMarker marker(_gcEpoch);
  marker._pending.swap(_gcPending);
  if (_root_vm) marker.Mark(static_cast<SQCollectable*>(_root_vm));
  for (const auto& entry : _refs) marker.Mark(entry.second.obj);
  const Value* roots[] = {&_registry,
                          &_consts,
                          &_table_default_delegate,
                          &_array_default_delegate,
                          &_string_default_delegate,
                          &_number_default_delegate,
                          &_closure_default_delegate,
                          &_generator_default_delegate,
                          &_thread_default_delegate,
                          &_class_default_delegate,
                          &_instance_default_delegate,
                          &_weakref_default_delegate};
  for (const Value* r : roots) marker.Mark(*r);
  marker.Drain();
  marker._pending.swap(_gcPending);
  // Every collectable sits in the chain: when all of them were reached there
  // is nothing to free, and the walk over the whole chain can be skipped.
  if (marker._marked == _chainLength) return 0;
  std::vector<SQCollectable*> unreachable;
  for (SQCollectable* c = _chain; c; c = c->_next) {
    if (c->_markEpoch != _gcEpoch) {
      sq_addref_raw(c);
      unreachable.push_back(c);
    }
  }
  for (SQCollectable* c : unreachable) c->Finalize();
  for (SQCollectable* c : unreachable) sq_release_raw(c);
  return static_cast<SQInteger>(unreachable.size());
}
