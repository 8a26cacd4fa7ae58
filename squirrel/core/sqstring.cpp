#include "squirrel/core/sqstring.h"

#include <cstdlib>
#include <new>

#include "squirrel/core/sharedstate.h"

SQHash sq_hashstring(const SQChar* s, SQInteger len) {
  SQHash h = static_cast<SQHash>(len);
  SQHash step = (static_cast<SQHash>(len) >> 5) | 1;
  SQInteger k = 0;
  for (SQHash r = static_cast<SQHash>(len); r >= step; r -= step) {
    h = h ^ ((h << 5) + (h >> 2) + static_cast<uint16_t>(s[k++]));
  }
  return h;
}

SQString* SQString::Create(SQSharedState* ss, const SQChar* s, SQInteger len) {
  return ss->_stringtable.Add(s, len);
}

void SQString::Release() {
  SQStringTable* table = _table;
  table->Remove(this);
}

SQStringTable::SQStringTable() : _numBuckets(256) {
  _buckets = static_cast<SQString**>(std::calloc(_numBuckets, sizeof(SQString*)));
  if (!_buckets) throw std::bad_alloc();
}

SQStringTable::~SQStringTable() {
  for (SQUnsignedInteger i = 0; i < _numBuckets; ++i) {
    SQString* s = _buckets[i];
    while (s) {
      SQString* next = s->_nextInBucket;
      s->~SQString();
      std::free(s);
      s = next;
    }
  }
  std::free(_buckets);
}

SQString* SQStringTable::Add(const SQChar* s, SQInteger len) {
  SQHash h = sq_hashstring(s, len);
  SQString** bucket = &_buckets[h & (_numBuckets - 1)];
  for (SQString* e = *bucket; e; e = e->_nextInBucket) {
    if (e->_len == len && std::memcmp(e->_val, s, static_cast<size_t>(len) * sizeof(SQChar)) == 0) return e;
  }
  void* mem = std::malloc(sizeof(SQString) + static_cast<size_t>(len) * sizeof(SQChar));
  if (!mem) throw std::bad_alloc();
  SQString* str = new (mem) SQString(this, len, h);
  if (len > 0) std::memcpy(str->_val, s, static_cast<size_t>(len) * sizeof(SQChar));
  str->_val[len] = 0;
  str->_nextInBucket = *bucket;
  *bucket = str;
  if (++_count > _numBuckets) Resize(_numBuckets * 2);
  return str;
}

void SQStringTable::Remove(SQString* s) {
  SQString** link = &_buckets[s->_hash & (_numBuckets - 1)];
  while (*link && *link != s) link = &(*link)->_nextInBucket;
  if (*link) *link = s->_nextInBucket;
  --_count;
  s->~SQString();
  std::free(s);
}

void SQStringTable::Resize(SQUnsignedInteger size) {
  auto* buckets = static_cast<SQString**>(std::calloc(size, sizeof(SQString*)));
  if (!buckets) return;
  for (SQUnsignedInteger i = 0; i < _numBuckets; ++i) {
    SQString* s = _buckets[i];
    while (s) {
      SQString* next = s->_nextInBucket;
      SQString** b = &buckets[s->_hash & (size - 1)];
      s->_nextInBucket = *b;
      *b = s;
      s = next;
    }
  }
  std::free(_buckets);
  _buckets = buckets;
  _numBuckets = size;
}
