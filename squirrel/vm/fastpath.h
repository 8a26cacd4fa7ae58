// The common cases of the instructions, shared by the dispatch loop (which
// runs them inline) and its slow path (which runs everything else).
#pragma once

#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "squirrel/core/numeric.h"
#include "squirrel/vm/vm.h"

// dest = v, skipped when dest holds v already: the same object (whose count
// the store would raise and lower again) or the same scalar.
[[gnu::always_inline]] inline void sq_store_unless_same(Value& dest, const Value& v) {
  if (!dest.sameAs(v)) dest = v;
}

// dest = v for member reads and writes, which mostly move numbers: a scalar
// over a scalar is stored by straight-line code, without a jump around each
// count change; anything else takes the full assignment.
[[gnu::always_inline]] inline void sq_store_member(Value& dest, const Value& v) {
  if (((dest._type | v._type) & SQOBJECT_REF_COUNTED) == 0) [[likely]] {
    dest._type = v._type;
    dest._unVal.raw = v._unVal.raw;
    return;
  }
  dest = v;
}

// + - * / % of two integers, a zero or -1 divisor excepted (their errors and
// overflow take the full path).
[[gnu::always_inline]] inline bool sq_int_arith(SQInteger op, SQInteger x, SQInteger y, Value& dest) {
  switch (op) {
    case '+': dest.SetInteger(sq_wrap_add(x, y)); return true;
    case '-': dest.SetInteger(sq_wrap_sub(x, y)); return true;
    case '*': dest.SetInteger(sq_wrap_mul(x, y)); return true;
    case '/':
      if (y == 0 || y == -1) return false;
      dest.SetInteger(x / y);
      return true;
    case '%':
      if (y == 0 || y == -1) return false;
      dest.SetInteger(x % y);
      return true;
    default: return false;
  }
}

// + - * / of two floats (modulo takes the full path).
[[gnu::always_inline]] inline bool sq_float_arith(SQInteger op, SQFloat x, SQFloat y, Value& dest) {
  switch (op) {
    case '+': dest.SetFloat(x + y); return true;
    case '-': dest.SetFloat(x - y); return true;
    case '*': dest.SetFloat(x * y); return true;
    case '/': dest.SetFloat(x / y); return true;
    default: return false;
  }
}

#if defined(__SSE2__)
// + - * / of two floats held in the low lanes of x and y, whose next lane is
// zero: the result is stored straight from the vector register as the
// value's zero-extended raw word. SetFloat would move it through an integer
// register first, which lengthens every chain of dependent float operations
// (`x = x * 0.5 + y`) by that move.
[[gnu::always_inline]] inline bool sq_float_lanes_arith(SQInteger op, __m128 x, __m128 y, Value& dest) {
  __m128 r;
  switch (op) {
    case '+': r = _mm_add_ss(x, y); break;
    case '-': r = _mm_sub_ss(x, y); break;
    case '*': r = _mm_mul_ss(x, y); break;
    case '/': r = _mm_div_ss(x, y); break;
    default: return false;
  }
  const SQObjectType oldType = dest._type;
  SQRefCounted* const oldObject = dest._unVal.pRefCounted;
  dest._type = OT_FLOAT;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&dest._unVal), _mm_castps_si128(r));
  if (sq_isrefcounted(oldType)) sq_release_raw(oldObject);
  return true;
}
#endif

// + - * / of two float values.
[[gnu::always_inline]] inline bool sq_float_values_arith(SQInteger op, const Value& a, const Value& b, Value& dest) {
#if defined(__SSE2__)
  return sq_float_lanes_arith(op, _mm_load_ss(&a._unVal.fFloat), _mm_load_ss(&b._unVal.fFloat), dest);
#else
  return sq_float_arith(op, a._unVal.fFloat, b._unVal.fFloat, dest);
#endif
}

// + - * / of a float value and a float constant given by its bits.
[[gnu::always_inline]] inline bool sq_float_constant_arith(SQInteger op, const Value& a, int32_t kbits, Value& dest) {
#if defined(__SSE2__)
  return sq_float_lanes_arith(op, _mm_load_ss(&a._unVal.fFloat), _mm_castsi128_ps(_mm_cvtsi32_si128(kbits)), dest);
#else
  SQFloat k;
  std::memcpy(&k, &kbits, sizeof k);
  return sq_float_arith(op, a._unVal.fFloat, k, dest);
#endif
}

// + - * / % of two integers (a zero or -1 divisor excepted) and + - * / of
// two floats: the common case of every arithmetic instruction. False for
// anything else (mixed types, division errors, float modulo, strings,
// metamethods), which takes the full path. dest may be one of the operands.
[[gnu::always_inline]] inline bool sq_fast_arith(SQInteger op, const Value& a, const Value& b, Value& dest) {
  // Every type word has one raw-type bit, so the union of the two words is
  // OT_INTEGER (OT_FLOAT) only when both are.
  const SQUnsignedInteger both = a._type | b._type;
  if (both == OT_INTEGER) return sq_int_arith(op, a._unVal.nInteger, b._unVal.nInteger, dest);
  if (both == OT_FLOAT) return sq_float_values_arith(op, a, b, dest);
  return false;
}

// + - * / of an integer and a float, which counts as a float (as in
// `pos * 2`); false for anything else. The slow path tries it first: in the
// dispatch loop it would lengthen the path of the two common cases.
[[gnu::always_inline]] inline bool sq_fast_mixed_arith(SQInteger op, const Value& a, const Value& b, Value& dest) {
  // The union of two type words is OT_INTEGER | OT_FLOAT only for one of each.
  if ((a._type | b._type) != (OT_INTEGER | OT_FLOAT)) return false;
  const SQFloat x = a._type == OT_FLOAT ? a._unVal.fFloat : static_cast<SQFloat>(a._unVal.nInteger);
  const SQFloat y = b._type == OT_FLOAT ? b._unVal.fFloat : static_cast<SQFloat>(b._unVal.nInteger);
  return sq_float_arith(op, x, y, dest);
}

// > >= < <= of two integers or two unequal floats; false for anything else
// (equal floats compare by their bits in the full rules). A NaN is neither
// less nor equal, so it counts as greater.
[[gnu::always_inline]] inline bool sq_fast_compare(SQInteger op, const Value& a, const Value& b, bool& result) {
  bool less, equal;
  if ((a._type | b._type) == OT_INTEGER) {
    less = a._unVal.nInteger < b._unVal.nInteger;
    equal = a._unVal.nInteger == b._unVal.nInteger;
  } else if ((a._type | b._type) == OT_FLOAT && a._unVal.fFloat != b._unVal.fFloat) {
    less = a._unVal.fFloat < b._unVal.fFloat;
    equal = false;
  } else {
    return false;
  }
  switch (op) {
    case CMP_G: result = !less && !equal; return true;
    case CMP_GE: result = !less; return true;
    case CMP_L: result = less; return true;
    case CMP_LE: result = less || equal; return true;
    default: return false;
  }
}

// The own slot of a table or the field of an instance that holds a number:
// compound assignments and increments of such a slot need no lookup beyond
// it.
[[gnu::always_inline]] inline Value* sq_numeric_slot(const Value& obj, const Value& key) {
  Value* slot;
  if (obj._type == OT_TABLE) {
    SQTable::Node* n = obj._unVal.pTable->Find(key);
    slot = n ? &n->val : nullptr;
  } else if (obj._type == OT_INSTANCE) {
    slot = obj._unVal.pInstance->Field(key);
  } else {
    return nullptr;
  }
  return slot && sq_isnumeric(*slot) ? slot : nullptr;
}

// What a get (Slot = const Value) or a set (Slot = Value) of key on obj
// reaches without running code or following delegates: an own slot of a
// table, an element of an array; of an instance, any member for a get but
// only a field for a set. Null when the full get or set has to decide.
// Static: with the template's own copy in each file, GCC lays out the
// dispatch loop as it did for two plain functions; shared, it moves the
// handlers' blocks (same instructions, other places), which the loop's
// speed is known to feel.
template <typename Slot>
[[gnu::always_inline]] static inline Slot* sq_direct_slot_for(const Value& obj, const Value& key) {
  switch (obj._type) {
    case OT_TABLE: [[likely]] {
      SQTable::Node* n = obj._unVal.pTable->Find(key);
      if (n) [[likely]] return &n->val;
      return nullptr;
    }
    case OT_ARRAY: {
      if (key._type != OT_INTEGER) return nullptr;
      SQArray* a = obj._unVal.pArray;
      const SQInteger idx = key._unVal.nInteger;
      return idx >= 0 && idx < a->Size() ? &a->_values[static_cast<size_t>(idx)] : nullptr;
    }
    case OT_INSTANCE:
      if constexpr (std::is_const_v<Slot>)
        return obj._unVal.pInstance->Member(key);
      else
        return obj._unVal.pInstance->Field(key);
    default:
      return nullptr;
  }
}

// The slot a get reads. The value may be a weak reference.
[[gnu::always_inline]] inline const Value* sq_direct_slot(const Value& obj, const Value& key) {
  return sq_direct_slot_for<const Value>(obj, key);
}

// The existing slot a set changes.
[[gnu::always_inline]] inline Value* sq_direct_set_slot(const Value& obj, const Value& key) {
  return sq_direct_slot_for<Value>(obj, key);
}

// Where a get of key on obj ends when obj, the running function's `this`,
// has no such member and nothing on the way could answer or run code: obj
// is a table without delegate or an instance whose class has no _get, and
// the default delegate of its type has no such method. Then the full get
// reads the root table's own slot, as for a global read from a method.
// Null when the full get has to decide. The value may be a weak reference.
[[gnu::always_inline]] inline const Value* SQVM::RootFallbackSlot(const Value& obj, const Value& key) const {
  const Value* defaults;
  if (obj._type == OT_INSTANCE) {
    const SQClass* c = obj._unVal.pInstance->_class;
    if (!c || c->MetaMethod(MT_GET)._type != OT_NULL) return nullptr;
    defaults = &_sharedstate->_instance_default_delegate;
  } else if (obj._type == OT_TABLE) {
    if (obj._unVal.pTable->_delegate) return nullptr;
    defaults = &_sharedstate->_table_default_delegate;
  } else {
    return nullptr;
  }
  if (!_stack[static_cast<size_t>(_stackbase)].sameAs(obj) || _roottable._type != OT_TABLE) return nullptr;
  if (defaults->_type == OT_TABLE && defaults->_unVal.pTable->Find(key)) return nullptr;
  SQTable::Node* n = _roottable._unVal.pTable->Find(key);
  return n ? &n->val : nullptr;
}
