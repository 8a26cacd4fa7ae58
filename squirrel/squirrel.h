// Public C API of our Squirrel 2.2 implementation: the 2.2 names, types and
// numeric values, with 16-bit characters, 32-bit integers and 32-bit floats.
#pragma once

#include <cstdint>

// Only pointers to these types appear in the API, so their layouts stay private to the
// implementation.
struct SQVM;
struct SQTable;
struct SQArray;
struct SQString;
struct SQClosure;
struct SQNativeClosure;
struct SQFunctionProto;
struct SQUserData;
struct SQGenerator;
struct SQClass;
struct SQInstance;
struct SQWeakRef;
struct SQRefCounted;

using SQInteger = int32_t;
using SQUnsignedInteger = uint32_t;
using SQHash = uint32_t;
using SQInt32 = int32_t;
using SQFloat = float;
using SQChar = char16_t;
using SQBool = SQUnsignedInteger;
using SQRESULT = SQInteger;
using SQUserPointer = void*;
using HSQUIRRELVM = SQVM*;

// SQBool is a 32-bit unsigned value, so a plain comparison with SQTrue counts only 1 as true.
inline constexpr SQBool SQTrue = 1;
inline constexpr SQBool SQFalse = 0;
inline constexpr SQRESULT SQ_OK = 0;
inline constexpr SQRESULT SQ_ERROR = -1;
// This value is negative, so SQ_FAILED reports it as a failure as well.
inline constexpr SQRESULT SQ_SUSPEND_FLAG = -666;
// These are the three states that sq_getvmstate can report.
inline constexpr SQInteger SQ_VMSTATE_IDLE = 0;
inline constexpr SQInteger SQ_VMSTATE_RUNNING = 1;
inline constexpr SQInteger SQ_VMSTATE_SUSPENDED = 2;
// Both bytes of the tag are 0xFA, so main's IsCompiled check on the first two bytes of a file
// holds in either byte order.
inline constexpr unsigned SQ_BYTECODE_STREAM_TAG = 0xFAFA;
inline constexpr SQInteger SQ_MATCHTYPEMASKSTRING = -99999;

// Any non-negative result counts as success. SQ_OK (0) passes, while SQ_ERROR (-1) and
// SQ_SUSPEND_FLAG (-666) both fail.
inline constexpr bool SQ_SUCCEEDED(SQRESULT r) { return r >= 0; }
inline constexpr bool SQ_FAILED(SQRESULT r) { return r < 0; }

// Raw type bits (one-hot, also used by parameter type masks).
inline constexpr SQUnsignedInteger _RT_NULL = 0x00000001;
// The 17 raw bits run from 0x1 up to 0x10000, one bit each, so a mask can OR types together:
// integer or float is 0x6. All of them stay below 0x01000000 and never overlap the flag bits.
inline constexpr SQUnsignedInteger _RT_INTEGER = 0x00000002;
inline constexpr SQUnsignedInteger _RT_FLOAT = 0x00000004;
inline constexpr SQUnsignedInteger _RT_BOOL = 0x00000008;
inline constexpr SQUnsignedInteger _RT_STRING = 0x00000010;
inline constexpr SQUnsignedInteger _RT_TABLE = 0x00000020;
inline constexpr SQUnsignedInteger _RT_ARRAY = 0x00000040;
inline constexpr SQUnsignedInteger _RT_USERDATA = 0x00000080;
inline constexpr SQUnsignedInteger _RT_CLOSURE = 0x00000100;
inline constexpr SQUnsignedInteger _RT_NATIVECLOSURE = 0x00000200;
inline constexpr SQUnsignedInteger _RT_GENERATOR = 0x00000400;
inline constexpr SQUnsignedInteger _RT_USERPOINTER = 0x00000800;
inline constexpr SQUnsignedInteger _RT_THREAD = 0x00001000;
inline constexpr SQUnsignedInteger _RT_FUNCPROTO = 0x00002000;
inline constexpr SQUnsignedInteger _RT_CLASS = 0x00004000;
inline constexpr SQUnsignedInteger _RT_INSTANCE = 0x00008000;
inline constexpr SQUnsignedInteger _RT_WEAKREF = 0x00010000;

// Flags in the high byte of a type word.
inline constexpr SQUnsignedInteger SQOBJECT_REF_COUNTED = 0x08000000;
// The four flags are distinct bits from 0x01000000 to 0x08000000.
inline constexpr SQUnsignedInteger SQOBJECT_NUMERIC = 0x04000000;
inline constexpr SQUnsignedInteger SQOBJECT_DELEGABLE = 0x02000000;
inline constexpr SQUnsignedInteger SQOBJECT_CANBEFALSE = 0x01000000;

// Each type value is its raw bit ORed with its flags. OT_INTEGER is 0x2 | 0x04000000 | 0x01000000
// = 0x05000002, and OT_TABLE is 0x0A000020. Only null, integer, float and bool carry CANBEFALSE;
// only table, userdata and instance are delegable. Every type except those four and the user
// pointer is reference-counted: 12 of the 17.
enum SQObjectType : SQUnsignedInteger {
  OT_NULL = _RT_NULL | SQOBJECT_CANBEFALSE,
  OT_INTEGER = _RT_INTEGER | SQOBJECT_NUMERIC | SQOBJECT_CANBEFALSE,
  OT_FLOAT = _RT_FLOAT | SQOBJECT_NUMERIC | SQOBJECT_CANBEFALSE,
  OT_BOOL = _RT_BOOL | SQOBJECT_CANBEFALSE,
  OT_STRING = _RT_STRING | SQOBJECT_REF_COUNTED,
  OT_TABLE = _RT_TABLE | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE,
  OT_ARRAY = _RT_ARRAY | SQOBJECT_REF_COUNTED,
  OT_USERDATA = _RT_USERDATA | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE,
  OT_CLOSURE = _RT_CLOSURE | SQOBJECT_REF_COUNTED,
  OT_NATIVECLOSURE = _RT_NATIVECLOSURE | SQOBJECT_REF_COUNTED,
  OT_GENERATOR = _RT_GENERATOR | SQOBJECT_REF_COUNTED,
  OT_USERPOINTER = _RT_USERPOINTER,
  OT_THREAD = _RT_THREAD | SQOBJECT_REF_COUNTED,
  OT_FUNCPROTO = _RT_FUNCPROTO | SQOBJECT_REF_COUNTED,
  OT_CLASS = _RT_CLASS | SQOBJECT_REF_COUNTED,
  OT_INSTANCE = _RT_INSTANCE | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE,
  OT_WEAKREF = _RT_WEAKREF | SQOBJECT_REF_COUNTED,
};

// Which member is valid depends on the object's _type: for OT_FLOAT, sq_arg_int reads fFloat, and
// otherwise nInteger. The 64-bit raw member makes the union at least 8 bytes, while the 32-bit
// integer and float fill only part of it.
union SQObjectValue {
  SQTable* pTable;
  SQArray* pArray;
  SQClosure* pClosure;
  SQGenerator* pGenerator;
  SQNativeClosure* pNativeClosure;
  SQString* pString;
  SQUserData* pUserData;
  SQInteger nInteger;
  SQFloat fFloat;
  SQUserPointer pUserPointer;
  SQFunctionProto* pFunctionProto;
  SQRefCounted* pRefCounted;
  SQVM* pThread;
  SQClass* pClass;
  SQInstance* pInstance;
  SQWeakRef* pWeakRef;
  uint64_t raw;
};

// A type tag paired with its payload. An HSQOBJECT held outside the stack goes through sq_addref
// and sq_release.
struct SQObject {
  SQObjectType _type;
  SQObjectValue _unVal;
};
using HSQOBJECT = SQObject;

// Filled by sq_stackinfos. main's RuntimeError prints a null funcname or source as unknown.
struct SQStackInfos {
  const SQChar* funcname;
  const SQChar* source;
  SQInteger line;
};

using SQFUNCTION = SQInteger (*)(HSQUIRRELVM);
using SQRELEASEHOOK = SQInteger (*)(SQUserPointer, SQInteger size);
using SQCOMPILERERROR = void (*)(HSQUIRRELVM, const SQChar* desc, const SQChar* source, SQInteger line,
                                 SQInteger column);
using SQPRINTFUNCTION = void (*)(HSQUIRRELVM, const SQChar* format, ...);
using SQWRITEFUNC = SQInteger (*)(SQUserPointer, SQUserPointer, SQInteger);
using SQREADFUNC = SQInteger (*)(SQUserPointer, SQUserPointer, SQInteger);
using SQLEXREADFUNC = SQInteger (*)(SQUserPointer);

// The count includes this: class_setattributes has 3 for this, key and value. Tables of these end
// with an all-null entry.
struct SQRegFunction {
  const SQChar* name;
  SQFUNCTION f;
  SQInteger nparamscheck;
  const SQChar* typemask;
};

// VM lifecycle
HSQUIRRELVM sq_open(SQInteger initialstacksize);
void sq_close(HSQUIRRELVM v);
void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p);
SQUserPointer sq_getforeignptr(HSQUIRRELVM v);
// The handler is taken from the stack. main pushes a native closure with sq_newclosure just before
// this call.
void sq_seterrorhandler(HSQUIRRELVM v);
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f);
// The function is variadic. main's PrintFunc reads exactly one const SQChar* after the format.
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc);
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v);
SQInteger sq_getvmstate(HSQUIRRELVM v);

// Threads and suspension
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize);
SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread);
SQRESULT sq_suspendvm(HSQUIRRELVM v);
SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool wakeupret, SQBool retval, SQBool raiseerror);
SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror);

// Compiling and compiled closures
SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar* sourcename,
                    SQBool raiseerror);
// size counts SQChar units, not bytes. main passes the length of its u16string.
SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename,
                          SQBool raiseerror);
// main calls this before compiling, so the setting is in force when Load compiles the source.
void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable);
// For both calls the callback returns the size moved on success and -1 on failure, as main's
// ReadMemory and WriteFile do. sq_writeclosure writes the closure on top of the stack;
// sq_readclosure pushes the closure it reads.
SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC w, SQUserPointer up);
SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC r, SQUserPointer up);

// Stack
SQInteger sq_gettop(HSQUIRRELVM v);
void sq_settop(HSQUIRRELVM v, SQInteger newtop);
void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop);
// main pops the message with this after reading it through sq_getstring at index -1.
void sq_poptop(HSQUIRRELVM v);
void sq_remove(HSQUIRRELVM v, SQInteger idx);
void sq_push(HSQUIRRELVM v, SQInteger idx);
SQInteger sq_cmp(HSQUIRRELVM v);

// Pushing and reading values
void sq_pushnull(HSQUIRRELVM v);
void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len);
void sq_pushinteger(HSQUIRRELVM v, SQInteger n);
void sq_pushbool(HSQUIRRELVM v, SQBool b);
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p);
void sq_pushfloat(HSQUIRRELVM v, SQFloat f);
void sq_pushroottable(HSQUIRRELVM v);
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size);
SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx);
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx);
// A negative index counts from the top, with -1 as the top value. main copies the text before
// popping its value.
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c);
SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i);
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f);
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b);
SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p);
SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag);
// The converted string is pushed. main reads it at -1 and then pops it.
void sq_tostring(HSQUIRRELVM v, SQInteger idx);

// Tables, arrays, slots
void sq_newtable(HSQUIRRELVM v);
void sq_newarray(HSQUIRRELVM v, SQInteger size);
SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
// A shorthand for sq_newslot with bstatic false.
inline SQRESULT sq_createslot(HSQUIRRELVM v, SQInteger idx) { return sq_newslot(v, idx, SQFalse); }
SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx);

// Native closures and calls
void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars);
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask);
SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name);
// params counts this: main pushes the root table as the only parameter and passes 1.
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror);

// Classes, instances, type tags and release hooks
SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase);
SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize);
SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag);
SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p);
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook);
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag);
SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag);
SQRESULT sq_getobjtypetag(const HSQOBJECT* o, SQUserPointer* typetag);
SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx);
SQBool sq_instanceof(HSQUIRRELVM v);
SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx);

// Weak references, delegates, cloning, environments
void sq_weakref(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx);

// Errors
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err);
void sq_getlasterror(HSQUIRRELVM v);
void sq_reseterror(HSQUIRRELVM v);

// Debug
void sq_setdebughook(HSQUIRRELVM v);
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable);
// Level 1 is the innermost reported frame. main walks upward until this call fails.
SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si);
const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger nseq);

// Object handles and references
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po);
void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj);
void sq_addref(HSQUIRRELVM v, HSQOBJECT* po);
// Returns an SQBool rather than an SQRESULT.
SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po);
void sq_resetobject(HSQOBJECT* po);

// Garbage collection
SQInteger sq_collectgarbage(HSQUIRRELVM v);

// Scratch memory
SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize);
