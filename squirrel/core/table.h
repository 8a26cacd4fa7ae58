// Hash table with chained nodes inside one power-of-two node array. The node
// placement rules are fixed because scripts observe the iteration order.
#pragma once

#include "squirrel/core/sqstring.h"

struct SQTable final : SQCollectable {
  struct Node {
    Value key;
    Value val;
    Node* next = nullptr;
  };

  static SQTable* Create(SQSharedState* ss, SQInteger sizeHint);
  ~SQTable() override;
  void Release() override;
  void Finalize() override;
  void MarkChildren(SQGCMarker& m) override;

  // Own slot lookup; nullptr when absent.
  Node* Find(const SQObject& key) const {
    if (key._type == OT_STRING) [[likely]] return FindString(key._unVal.pString);
    return FindGeneric(key);
  }
  // Strings are interned: a key matches by identity.
  // The first probe is written apart from the chain's walk, so that a key
  // found at its main position costs no jump into a loop.
  Node* FindString(const SQString* key) const {
    Node* n = &_nodes[key->_hash & _nodemask];
    if (n->key._type == OT_STRING && n->key._unVal.pString == key) [[likely]] return n;
    return FindStringInChain(n->next, key);
  }
  bool Get(const SQObject& key, Value& out) const {
    Node* n = Find(key);
    if (!n) return false;
    out = n->val;
    return true;
  }
  // Changes an existing own slot; false when absent.
  bool Set(const SQObject& key, const Value& val) {
    Node* n = Find(key);
    if (!n) return false;
    n->val = val;
    return true;
  }
  // Creates or overwrites an own slot (the key must not be null).
  void NewSlot(const Value& key, const Value& val);
  void Remove(const SQObject& key);
  void Clear();
  SQTable* Clone() const;
  SQInteger CountUsed() const { return _usednodes; }
  // Where the nodes live, for the collector to fetch ahead.
  const void* NodeBlock() const { return _nodes; }
  size_t NodeBlockBytes() const { return static_cast<size_t>(_numofnodes) * sizeof(Node); }
  // Iteration by node index: returns the index after the found entry, or -1.
  SQInteger Next(SQInteger from, Value& key, Value& val) const;

  // Delegate (parent); null when none.
  SQTable* _delegate = nullptr;
  bool SetDelegate(SQTable* d);  // false on a cycle

 private:
  SQTable(SQSharedState* ss, SQInteger nodes);
  Node* FindGeneric(const SQObject& key) const;
  static Node* FindStringInChain(Node* n, const SQString* key);
  Node* MainPosition(const SQObject& key) const;
  void AllocNodes(SQInteger n);
  void FreeNodes(Node* nodes, SQInteger n);
  void Rehash(bool force);

  Node* _nodes = nullptr;
  SQInteger _numofnodes = 0;
  SQHash _nodemask = 0;  // _numofnodes - 1
  SQInteger _usednodes = 0;
  Node* _firstfree = nullptr;
};

SQHash sq_hashkey(const SQObject& key);
inline Value sq_value(SQTable* t) { return Value::Object(OT_TABLE, t); }
