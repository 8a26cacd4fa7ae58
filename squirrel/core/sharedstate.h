// State shared by every VM of one family (one sq_open): string interning,
// const table, registry, default delegates, host hooks and the object chain.
#pragma once

#include <unordered_map>
#include <vector>

#include "squirrel/core/sqstring.h"
#include "squirrel/core/table.h"

enum SQMetaMethod {
  MT_ADD, MT_SUB, MT_MUL, MT_DIV, MT_UNM, MT_MODULO, MT_SET, MT_GET, MT_TYPEOF, MT_NEXTI, MT_CMP, MT_CALL,
  MT_CLONED, MT_NEWSLOT, MT_DELSLOT, MT_TOSTRING, MT_NEWMEMBER, MT_INHERITED, MT_LAST
};

struct SQSharedState {
  SQSharedState();
  ~SQSharedState();
  SQSharedState(const SQSharedState&) = delete;
  SQSharedState& operator=(const SQSharedState&) = delete;

  void AddToChain(SQCollectable* c);
  void RemoveFromChain(SQCollectable* c);
  // Empties every collectable object, breaking all reference cycles.
  void FinalizeAll();
  // The cycle collector: marks from the roots, empties every unmarked
  // collectable and returns how many there were.
  SQInteger CollectGarbage();

  // Cache of node arrays of tables (raw memory, keyed by node count).
  void* TakeNodeBlock(SQInteger nodes);
  bool KeepNodeBlock(void* block, SQInteger nodes);

  SQString* String(std::u16string_view s) { return SQString::Create(this, s); }
  Value StringValue(std::u16string_view s) { return sq_value(String(s)); }

  SQStringTable _stringtable;
  SQCollectable* _chain = nullptr;
  size_t _chainLength = 0;
  uint32_t _gcEpoch = 0;  // of the last collection
  // The collector's list of objects to scan, kept so that each collection
  // does not grow a new one.
  std::vector<SQGCMarker::Entry> _gcPending;
  SQVM* _root_vm = nullptr;

  Value _consts;
  Value _registry;
  Value _metamethodnames[MT_LAST];
  Value _table_default_delegate;
  Value _array_default_delegate;
  Value _string_default_delegate;
  Value _number_default_delegate;
  Value _closure_default_delegate;
  Value _generator_default_delegate;
  Value _thread_default_delegate;
  Value _class_default_delegate;
  Value _instance_default_delegate;
  Value _weakref_default_delegate;
  Value _constructoridx;
  // Status texts of threads and generators, interned once.
  Value _idletext, _runningtext, _suspendedtext, _deadtext;

  SQPRINTFUNCTION _printfunc = nullptr;
  SQCOMPILERERROR _compilererrorhandler = nullptr;
  bool _debuginfo = false;
  bool _notifyallexceptions = false;

  struct RefEntry {
    Value obj;
    SQUnsignedInteger count;
  };
  std::unordered_map<SQRefCounted*, RefEntry> _refs;
  std::vector<SQChar> _scratchpad;

 private:
  static constexpr int kNodeCacheClasses = 24;
  static constexpr size_t kNodeCachePerClass = 4;
  std::vector<void*> _nodeCache[kNodeCacheClasses];
};
