// C API: the stack, values, tables, arrays, slots and object handles.
#include "squirrel/api/api_internal.h"
#include "squirrel/core/numeric.h"

// The number of values between the API base and the top.
SQInteger sq_gettop(HSQUIRRELVM v) { return v->Top() - v->ApiBase(); }

// A negative size clamps to an empty frame.
void sq_settop(HSQUIRRELVM v, SQInteger newtop) {
  if (newtop < 0) newtop = 0;
  v->SetTop(v->ApiBase() + newtop);
}

// Pops no more than the frame holds, so values below the API base stay; asking for 5 with 3
// available pops 3.
void sq_pop(HSQUIRRELVM v, SQInteger n) {
  SQInteger avail = v->Top() - v->ApiBase();
  v->Pop(n < avail ? n : avail);
}

void sq_poptop(HSQUIRRELVM v) { sq_pop(v, 1); }

// Moves each value above the slot down by one and then pops the leftover top. An invalid index
// does nothing.
void sq_remove(HSQUIRRELVM v, SQInteger idx) {
  if (!sq_api_valid(v, idx)) return;
  SQInteger abs = idx > 0 ? v->ApiBase() + idx - 1 : v->Top() + idx;
  for (SQInteger i = abs; i < v->Top() - 1; ++i) v->StackAt(i) = std::move(v->StackAt(i + 1));
  v->Pop();
}

// Copies the value onto the top; an invalid index pushes null from the scratch slot.
void sq_push(HSQUIRRELVM v, SQInteger idx) { v->Push(Value(sq_api_slot(v, idx))); }

// Compares the top value with the one below it. The result is 0 for equal values, for fewer than
// two values and when the comparison raises a script error.
SQInteger sq_cmp(HSQUIRRELVM v) {
  if (v->Top() - v->ApiBase() < 2) return 0;
  SQInteger r = 0;
  sq_api_protect(v, [&] {
    r = v->ObjCmp(v->GetUp(-1), v->GetUp(-2));
    return SQ_OK;
  });
  return r;
}

void sq_pushnull(HSQUIRRELVM v) { v->Push(Value()); }
void sq_pushinteger(HSQUIRRELVM v, SQInteger n) { v->Push(Value::Integer(n)); }
void sq_pushbool(HSQUIRRELVM v, SQBool b) { v->Push(Value::Bool(b != 0)); }
void sq_pushfloat(HSQUIRRELVM v, SQFloat f) { v->Push(Value::Float(f)); }
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) { v->Push(Value::UserPointer(p)); }
void sq_pushroottable(HSQUIRRELVM v) { v->Push(v->_roottable); }

// A null pointer pushes null, and a negative length is measured up to the terminator.
void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len) {
  if (!s) {
    v->Push(Value());
    return;
  }
  if (len < 0) len = static_cast<SQInteger>(std::char_traits<SQChar>::length(s));
  v->Push(sq_value(SQString::Create(v->SS(), s, len)));
}

// Pushes a new userdata of size bytes and returns a pointer to its payload, which belongs to that
// userdata.
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size) {
  SQUserData* u = SQUserData::Create(v->SS(), size);
  v->Push(sq_value(u));
  return u->_data;
}

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx) { return sq_api_slot(v, idx)._type; }

// Strings report their length, tables their used slots, arrays their element count and userdata
// their byte size. Any other type sets the last error and returns -1.
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx) {
  const Value& o = sq_api_slot(v, idx);
  switch (o._type) {
    case OT_STRING: return o._unVal.pString->_len;
    case OT_TABLE: return o._unVal.pTable->CountUsed();
    case OT_ARRAY: return o._unVal.pArray->Size();
    case OT_USERDATA: return static_cast<SQInteger>(o._unVal.pUserData->_size);
    default:
      sq_api_error(v, u"unexpected type " + std::u16string(sq_typename(o._type)));
      return -1;
  }
}

SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c) {
  const Value& o = sq_api_slot(v, idx);
  if (o._type != OT_STRING) return sq_api_type_error(v, o, u"string");
  *c = o._unVal.pString->_val;
  return SQ_OK;
}

// Floats are converted with sq_float_to_int. Other types fail without setting _lasterror, unlike
// sq_getstring.
SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i) {
  const Value& o = sq_api_slot(v, idx);
  if (o._type == OT_INTEGER) *i = o._unVal.nInteger;
  else if (o._type == OT_FLOAT) *i = sq_float_to_int(o._unVal.fFloat);
  else return SQ_ERROR;
  return SQ_OK;
}

// Integers widen to float; other types return SQ_ERROR with _lasterror left unchanged.
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f) {
  const Value& o = sq_api_slot(v, idx);
  if (o._type == OT_FLOAT) *f = o._unVal.fFloat;
  else if (o._type == OT_INTEGER) *f = static_cast<SQFloat>(o._unVal.nInteger);
  else return SQ_ERROR;
  return SQ_OK;
}

// Only OT_BOOL is accepted; integers fail.
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b) {
  const Value& o = sq_api_slot(v, idx);
  if (o._type != OT_BOOL) return SQ_ERROR;
  *b = o._unVal.nInteger ? SQTrue : SQFalse;
  return SQ_OK;
}

SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p) {
  const Value& o = sq_api_slot(v, idx);
  if (o._type != OT_USERPOINTER) return sq_api_type_error(v, o, u"userdata");
  *p = o._unVal.pUserPointer;
  return SQ_OK;
}

SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag) {
  const Value& o = sq_api_slot(v, idx);
  if (o._type != OT_USERDATA) return sq_api_type_error(v, o, u"userdata");
  *p = o._unVal.pUserData->_data;
  if (typetag) *typetag = o._unVal.pUserData->_typetag;
  return SQ_OK;
}

// Works on a copy of the value. If ToString raises a script error an empty string is pushed
// instead, so exactly one value is always pushed.
void sq_tostring(HSQUIRRELVM v, SQInteger idx) {
  Value o = sq_api_slot(v, idx);
  Value res;
  if (sq_api_protect(v, [&] {
        v->ToString(o, res);
        return SQ_OK;
      }) != SQ_OK) {
    res = v->SS()->StringValue(u"");
  }
  v->Push(std::move(res));
}

void sq_newtable(HSQUIRRELVM v) { v->Push(sq_value(SQTable::Create(v->SS(), 0))); }

// A negative size gives an empty array.
void sq_newarray(HSQUIRRELVM v, SQInteger size) {
  v->Push(sq_value(SQArray::Create(v->SS(), size < 0 ? 0 : size)));
}

// The count check runs before the type check, so an array alone on the stack fails with "not
// enough params". The top value is appended and then popped.
SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx) {
  if (v->Top() - v->ApiBase() < 2) return sq_api_error(v, u"not enough params in the stack");
  const Value& arr = sq_api_slot(v, idx);
  if (arr._type != OT_ARRAY) return sq_api_type_error(v, arr, u"array");
  arr._unVal.pArray->_values.push_back(v->GetUp(-1));
  v->Pop();
  return SQ_OK;
}

// Does a non-raw lookup with the key on top. The key is popped in every case and the result is
// pushed only on success. A missing key and a script error raised during the lookup both end as
// "the index doesn't exist", which replaces any earlier message.
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx) {
  if (v->Top() - v->ApiBase() < 1) return sq_api_error(v, u"not enough params in the stack");
  Value self = sq_api_slot(v, idx);
  Value key = v->GetUp(-1);
  Value res;
  SQRESULT r = sq_api_protect(v, [&] { return v->Get(self, key, res, false, false) ? SQ_OK : SQ_ERROR; });
  v->Pop();
  if (r != SQ_OK) return sq_api_error(v, u"the index doesn't exist");
  v->Push(std::move(res));
  return SQ_OK;
}

// The key is popped before the type check, so it is gone even when the container is rejected.
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx) {
  if (v->Top() - v->ApiBase() < 1) return sq_api_error(v, u"not enough params in the stack");
  Value self = sq_api_slot(v, idx);
  Value key = v->GetUp(-1);
  v->Pop();
  if (self._type != OT_TABLE && self._type != OT_ARRAY && self._type != OT_INSTANCE && self._type != OT_CLASS) {
    return sq_api_error(v, u"rawget works only on array/table/instance and class");
  }
  Value res;
  if (!v->Get(self, key, res, true, false)) return sq_api_error(v, u"the index doesn't exist");
  v->Push(std::move(res));
  return SQ_OK;
}

// Key at -2, value at -1. On failure both stay on the stack, and on success both are popped.
SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx) {
  if (v->Top() - v->ApiBase() < 2) return sq_api_error(v, u"not enough params in the stack");
  Value self = sq_api_slot(v, idx);
  Value key = v->GetUp(-2);
  Value val = v->GetUp(-1);
  SQRESULT r = sq_api_protect(v, [&] { return v->Set(self, key, val, false) ? SQ_OK : SQ_ERROR; });
  if (r != SQ_OK) return sq_api_error(v, u"the index '" + v->PrintableValue(key) + u"' does not exist");
  v->Pop(2);
  return SQ_OK;
}

// A null key is rejected with key and value left on the stack. A locked class ignores the write
// but still returns SQ_OK. Failed instance and array writes keep key and value, while an
// unsupported container pops them before reporting.
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx) {
  if (v->Top() - v->ApiBase() < 2) return sq_api_error(v, u"not enough params in the stack");
  Value self = sq_api_slot(v, idx);
  Value key = v->GetUp(-2);
  Value val = v->GetUp(-1);
  if (key.isNull()) return sq_api_error(v, u"null key");
  switch (self._type) {
    case OT_TABLE:
      self._unVal.pTable->NewSlot(key, val);
      v->Pop(2);
      return SQ_OK;
    case OT_CLASS:
      if (!self._unVal.pClass->_locked) self._unVal.pClass->NewSlot(key, val, false);
      v->Pop(2);
      return SQ_OK;
    case OT_INSTANCE:
      if (!self._unVal.pInstance->Set(key, val)) {
        return sq_api_error(v, u"the index '" + v->PrintableValue(key) + u"' does not exist");
      }
      v->Pop(2);
      return SQ_OK;
    case OT_ARRAY:
      if (!v->Set(self, key, val, false)) {
        return sq_api_error(v, u"the index '" + v->PrintableValue(key) + u"' does not exist");
      }
      v->Pop(2);
      return SQ_OK;
    default:
      v->Pop(2);
      return sq_api_error(v, u"rawset works only on array/table/class and instance");
  }
}

// Needs three values, but only the key and value on top are popped; the container is read through
// idx. They are popped even when NewSlot raises, and that error stays as the last error.
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
  if (v->Top() - v->ApiBase() < 3) return sq_api_error(v, u"not enough params in the stack");
  Value self = sq_api_slot(v, idx);
  if (self._type != OT_TABLE && self._type != OT_CLASS) {
    return sq_api_error(v, u"indexing " + std::u16string(sq_typename(self._type)));
  }
  Value key = v->GetUp(-2);
  Value val = v->GetUp(-1);
  if (key.isNull()) return sq_api_error(v, u"null is not a valid key");
  SQRESULT r = sq_api_protect(v, [&] {
    v->NewSlot(self, key, val, bstatic != 0);
    return SQ_OK;
  });
  v->Pop(2);
  return r;
}

// The iterator state on top is replaced in place by the advanced one, then key and value are
// pushed above it, and the caller pops them before the next step. The end of iteration and an
// error both return SQ_ERROR with nothing pushed.
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx) {
  if (v->Top() - v->ApiBase() < 1) return sq_api_error(v, u"not enough params in the stack");
  Value container = sq_api_slot(v, idx);
  if (container._type == OT_GENERATOR) return sq_api_error(v, u"cannot iterate a generator");
  Value iter = v->GetUp(-1);
  Value key, val;
  bool end = true;
  SQRESULT r = sq_api_protect(v, [&] { return v->FOREACH_Next(container, key, val, iter, end) ? SQ_OK : SQ_ERROR; });
  if (SQ_FAILED(r) || end) return SQ_ERROR;
  v->GetUp(-1) = iter;
  v->Push(std::move(key));
  v->Push(std::move(val));
  return SQ_OK;
}

// Moves up to nfreevars values into the closure's outers, capped at what the frame holds. They are
// taken from the top down, so the stack [a, b] with nfreevars 2 gives outers [b, a].
void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars) {
  SQNativeClosure* nc = SQNativeClosure::Create(v->SS(), func);
  Value closure = sq_value(nc);
  SQInteger avail = v->Top() - v->ApiBase();
  if (static_cast<SQInteger>(nfreevars) > avail) nfreevars = static_cast<SQUnsignedInteger>(avail);
  for (SQUnsignedInteger i = 0; i < nfreevars; ++i) {
    nc->_outervalues.push_back(v->GetUp(-1));
    v->Pop();
  }
  v->Push(std::move(closure));
}

// Acts on the native closure on top. A null mask clears the type checks, and
// SQ_MATCHTYPEMASKSTRING sets the count to the number of compiled masks. An invalid mask returns
// an error after _nparamscheck has already been written, and the old masks are kept.
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask) {
  const Value& o = sq_api_slot(v, -1);
  if (o._type != OT_NATIVECLOSURE) return sq_api_error(v, u"native closure expected");
  SQNativeClosure* nc = o._unVal.pNativeClosure;
  nc->_nparamscheck = nparamscheck;
  if (typemask) {
    std::vector<SQInteger> masks;
    if (!sq_compile_typemask(typemask, masks)) return sq_api_error(v, u"invalid typemask");
    nc->_typecheck = std::move(masks);
  } else {
    nc->_typecheck.clear();
  }
  if (nparamscheck == SQ_MATCHTYPEMASKSTRING) nc->_nparamscheck = static_cast<SQInteger>(nc->_typecheck.size());
  return SQ_OK;
}

// A null name is stored as an empty string.
SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name) {
  const Value& o = sq_api_slot(v, idx);
  if (o._type != OT_NATIVECLOSURE) return sq_api_error(v, u"the object is not a nativeclosure");
  o._unVal.pNativeClosure->_name = v->SS()->StringValue(name ? std::u16string_view(name) : std::u16string_view());
  return SQ_OK;
}

// Copies the slot into the handle without registering a reference; an invalid index yields null.
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po) {
  *po = sq_api_slot(v, idx);
  return SQ_OK;
}

void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj) {
  // Scalars are rebuilt so that unused bytes of a host handle never take part
  // in identity comparisons.
  switch (obj._type) {
    case OT_INTEGER: v->Push(Value::Integer(obj._unVal.nInteger)); return;
    case OT_BOOL: v->Push(Value::Bool(obj._unVal.nInteger != 0)); return;
    case OT_FLOAT: v->Push(Value::Float(obj._unVal.fFloat)); return;
    case OT_NULL: v->Push(Value()); return;
    default: v->Push(Value(obj)); return;
  }
}

// Host references are counted in the shared state's _refs map, keyed by object. The first addref
// stores a Value holding the object, and later ones only raise the count. Values that are not
// reference-counted are ignored.
void sq_addref(HSQUIRRELVM v, HSQOBJECT* po) {
  if (!sq_isrefcounted(po->_type)) return;
  auto& refs = v->SS()->_refs;
  auto it = refs.find(po->_unVal.pRefCounted);
  if (it == refs.end()) {
    refs.emplace(po->_unVal.pRefCounted, SQSharedState::RefEntry{Value(*po), 1});
  } else {
    ++it->second.count;
  }
}

// Returns SQTrue when the last host reference goes, and for values that are not reference-counted.
// It returns SQFalse while references remain or when the object was never added. The Value is
// moved out before the erase, so it is released after the map entry is gone.
SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po) {
  if (!sq_isrefcounted(po->_type)) return SQTrue;
  auto& refs = v->SS()->_refs;
  auto it = refs.find(po->_unVal.pRefCounted);
  if (it == refs.end()) return SQFalse;
  if (--it->second.count > 0) return SQFalse;
  Value dying = std::move(it->second.obj);
  refs.erase(it);
  return SQTrue;
}

// Zeroes the whole union as well as the type.
void sq_resetobject(HSQOBJECT* po) {
  po->_type = OT_NULL;
  po->_unVal.raw = 0;
}
