// Immutable, interned strings of 16-bit code units with their hash computed once.
#pragma once

#include <string_view>

#include "squirrel/core/value.h"

struct SQStringTable;

struct SQString final : SQRefCounted {
  SQStringTable* _table;
  SQString* _nextInBucket = nullptr;
  SQInteger _len;
  SQHash _hash;
  SQChar _val[1];  // _len units followed by a terminating 0

  static SQString* Create(SQSharedState* ss, const SQChar* s, SQInteger len);
  static SQString* Create(SQSharedState* ss, std::u16string_view s) {
    return Create(ss, s.data(), static_cast<SQInteger>(s.size()));
  }
  std::u16string_view view() const { return {_val, static_cast<size_t>(_len)}; }
  void Release() override;

 private:
  SQString(SQStringTable* t, SQInteger len, SQHash h) : _table(t), _len(len), _hash(h) {}
  friend struct SQStringTable;
};

// The 2.2 string hash (it decides the table layout, hence the foreach order).
SQHash sq_hashstring(const SQChar* s, SQInteger len);

// Interning table of one VM family: equal content gives the same object.
struct SQStringTable {
  SQStringTable();
  ~SQStringTable();
  SQStringTable(const SQStringTable&) = delete;
  SQStringTable& operator=(const SQStringTable&) = delete;

  SQString* Add(const SQChar* s, SQInteger len);
  // The interned concatenation of the pieces (pointer and length each),
  // written straight into the new string's memory when it is not interned
  // yet.
  SQString* Concat(const SQChar* a, SQInteger alen, const SQChar* b, SQInteger blen);
  void Remove(SQString* s);

 private:
  void Resize(SQUnsignedInteger size);
  SQString* Find(const SQChar* s, SQInteger len, SQHash h) const;
  void Link(SQString* str);
  SQString** _buckets;
  SQUnsignedInteger _numBuckets;
  SQUnsignedInteger _count = 0;
};

inline Value sq_value(SQString* s) { return Value::Object(OT_STRING, s); }
