// C API: stack discipline, values, slots, calls, natives and errors.
#include <gtest/gtest.h>

#include <cstdarg>
#include <stdexcept>
#include <string>

#include "squirrel/squirrel.h"
#include "tests/squirrel/ignore_print.h"

namespace {

// Each print call that reaches RecordPrint adds "format|argument;" here;
// PrintGoesToThePrintFunction clears it first, so only its own calls show.
std::u16string g_printed;
// Reads exactly one string argument after the format, which matches the "%s" format the test
// expects for every print, including numbers and bools.
void RecordPrint(HSQUIRRELVM, const SQChar* format, ...) {
  va_list args;
  va_start(args, format);
  g_printed += std::u16string(format) + u"|" + va_arg(args, const SQChar*) + u";";
  va_end(args);
}

// Each test gets a fresh VM with an initial stack size of 16; script output is discarded through
// IgnorePrint unless a test installs its own print function.
class SquirrelApi : public ::testing::Test {
 protected:
  void SetUp() override {
    v = sq_open(16);
    sq_setprintfunc(v, IgnorePrint);
  }
  void TearDown() override { sq_close(v); }

  // Compiles and runs source with the root table as `this`; leaves nothing.
  SQRESULT Run(const std::u16string& src) {
    // Run resets the top to this value whatever happens, so the compiled closure and the root
    // table it pushes never stay on the stack, even on failure.
    SQInteger top = sq_gettop(v);
    SQRESULT r = sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), u"test", SQFalse);
    if (SQ_SUCCEEDED(r)) {
      sq_pushroottable(v);
      // One parameter, the root table as `this`; no return value is kept.
      r = sq_call(v, 1, SQFalse, SQFalse);
    }
    sq_settop(v, top);
    return r;
  }
  // Pushes the last error, reads it as a string (s stays empty if it is not one) and pops it
  // again, so the stack is left as it was.
  std::u16string LastError() {
    sq_getlasterror(v);
    const SQChar* s = u"";
    sq_getstring(v, -1, &s);
    std::u16string out = s;
    sq_poptop(v);
    return out;
  }
  SQInteger RootInteger(const SQChar* name) {
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    // The value returned when the slot cannot be read.
    SQInteger n = -12345;
    if (SQ_SUCCEEDED(sq_get(v, -2))) sq_getinteger(v, -1, &n);
    // Clears the whole stack, not just what this method pushed, so callers must not keep values on
    // the stack across it.
    sq_settop(v, 0);
    return n;
  }
  // The nfree free variables are the integers 100, 101 and so on, pushed in that order before the
  // closure is made.
  void RegisterGlobal(const SQChar* name, SQFUNCTION f, SQInteger nfree = 0) {
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    for (SQInteger i = 0; i < nfree; ++i) sq_pushinteger(v, 100 + i);
    sq_newclosure(v, f, static_cast<SQUnsignedInteger>(nfree));
    // Pops the key and the closure, leaving the root table, which the next line removes; a failed
    // assertion returns early and leaves all three.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse)));
    sq_poptop(v);
  }

  HSQUIRRELVM v = nullptr;
};

TEST_F(SquirrelApi, StackPushPopRemoveAndSetTop) {
  EXPECT_EQ(sq_gettop(v), 0);
  sq_pushinteger(v, 1);
  sq_pushfloat(v, 2.5f);
  sq_pushbool(v, SQTrue);
  sq_pushstring(v, u"text", -1);
  sq_pushnull(v);
  sq_pushuserpointer(v, nullptr);
  EXPECT_EQ(sq_gettop(v), 6);
  EXPECT_EQ(sq_gettype(v, 1), OT_INTEGER);
  EXPECT_EQ(sq_gettype(v, 2), OT_FLOAT);
  EXPECT_EQ(sq_gettype(v, 3), OT_BOOL);
  EXPECT_EQ(sq_gettype(v, -3), OT_STRING);
  EXPECT_EQ(sq_gettype(v, -2), OT_NULL);
  EXPECT_EQ(sq_gettype(v, -1), OT_USERPOINTER);
  // Removing index 2 shifts the values above it down, so the bool moves from 3 to 2.
  sq_remove(v, 2);
  EXPECT_EQ(sq_gettop(v), 5);
  EXPECT_EQ(sq_gettype(v, 2), OT_BOOL);
  sq_push(v, 1);
  EXPECT_EQ(sq_gettype(v, -1), OT_INTEGER);
  sq_pop(v, 2);
  EXPECT_EQ(sq_gettop(v), 4);
  // Raising the top from 4 to 7 fills the new slots with null.
  sq_settop(v, 7);
  EXPECT_EQ(sq_gettype(v, 7), OT_NULL);
  sq_settop(v, 1);
  sq_poptop(v);
  EXPECT_EQ(sq_gettop(v), 0);
}

TEST_F(SquirrelApi, StackGrowsBeyondItsInitialSizeAndBadIndexesReadNull) {
  // 5000 pushes go far past the initial size of 16; values start at 0 and indexes at 1, so index
  // 4321 holds 4320.
  for (SQInteger i = 0; i < 5000; ++i) sq_pushinteger(v, i);
  EXPECT_EQ(sq_gettop(v), 5000);
  SQInteger n = 0;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, 4321, &n)));
  EXPECT_EQ(n, 4320);
  EXPECT_EQ(sq_gettype(v, 9999), OT_NULL);
  EXPECT_EQ(sq_gettype(v, -9999), OT_NULL);
  EXPECT_EQ(sq_gettype(v, 0), OT_NULL);
  // Popping more than the top empties the stack instead of failing.
  sq_pop(v, 100000);
  EXPECT_EQ(sq_gettop(v), 0);
}

TEST_F(SquirrelApi, GettersConvertOnlyWhatTheyShould) {
  sq_pushfloat(v, -2.9f);
  sq_pushinteger(v, 7);
  sq_pushstring(v, u"abc", 2);
  sq_pushbool(v, SQTrue);
  SQInteger i = 0;
  SQFloat f = 0;
  SQBool b = SQFalse;
  const SQChar* s = nullptr;
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, 1, &i)));
  // The float -2.9 is truncated toward zero to -2.
  EXPECT_EQ(i, -2);
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getfloat(v, 2, &f)));
  EXPECT_EQ(f, 7.0f);
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getstring(v, 3, &s)));
  EXPECT_EQ(std::u16string(s), u"ab");
  EXPECT_EQ(sq_getsize(v, 3), 2);
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getbool(v, 4, &b)));
  EXPECT_EQ(b, SQTrue);
  // No implicit truthiness: an integer is not read as a bool, and a string is not read as an
  // integer.
  EXPECT_TRUE(SQ_FAILED(sq_getbool(v, 2, &b)));
  EXPECT_TRUE(SQ_FAILED(sq_getinteger(v, 3, &i)));
  EXPECT_TRUE(SQ_FAILED(sq_getstring(v, 2, &s)));
  // The error names the offending value itself, here '7'.
  EXPECT_EQ(LastError(), u"wrong argument type, expected 'string' got '7'");
  EXPECT_EQ(sq_getsize(v, 2), -1);
  EXPECT_EQ(LastError(), u"unexpected type integer");
  // A null string pointer pushes null, not an empty string.
  sq_pushstring(v, nullptr, 0);
  EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
}

TEST_F(SquirrelApi, TablesArraysAndSlots) {
  sq_newtable(v);
  sq_pushstring(v, u"k", -1);
  sq_pushinteger(v, 5);
  // Pops the key and the value, leaving only the table.
  ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v, 1, SQFalse)));
  EXPECT_EQ(sq_gettop(v), 1);
  EXPECT_EQ(sq_getsize(v, 1), 1);
  sq_pushstring(v, u"k", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, 1)));
  SQInteger n = 0;
  sq_getinteger(v, -1, &n);
  EXPECT_EQ(n, 5);
  sq_poptop(v);
  // sq_set changes existing slots only and pops nothing on failure.
  sq_pushstring(v, u"absent", -1);
  sq_pushinteger(v, 1);
  EXPECT_TRUE(SQ_FAILED(sq_set(v, 1)));
  EXPECT_EQ(LastError(), u"the index 'absent' does not exist");
  // Key and value are still on the stack, so the top is 3.
  EXPECT_EQ(sq_gettop(v), 3);
  sq_settop(v, 1);
  sq_pushstring(v, u"absent", -1);
  EXPECT_TRUE(SQ_FAILED(sq_get(v, 1)));
  EXPECT_EQ(sq_gettop(v), 1);
  EXPECT_EQ(LastError(), u"the index doesn't exist");
  // The default delegate answers sq_get but not sq_rawget.
  sq_pushstring(v, u"len", -1);
  EXPECT_TRUE(SQ_SUCCEEDED(sq_get(v, 1)));
  EXPECT_EQ(sq_gettype(v, -1), OT_NATIVECLOSURE);
  sq_poptop(v);
  sq_pushstring(v, u"len", -1);
  EXPECT_TRUE(SQ_FAILED(sq_rawget(v, 1)));
  sq_pushnull(v);
  sq_pushinteger(v, 1);
  EXPECT_TRUE(SQ_FAILED(sq_newslot(v, 1, SQFalse)));
  EXPECT_EQ(LastError(), u"null is not a valid key");
  sq_settop(v, 1);
  // Arrays
  sq_newarray(v, 2);
  sq_pushstring(v, u"x", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayappend(v, 2)));
  EXPECT_EQ(sq_getsize(v, 2), 3);
  sq_pushinteger(v, 2);
  sq_pushinteger(v, 9);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_rawset(v, 2)));
  sq_pushinteger(v, 3);
  sq_pushinteger(v, 9);
  // Index 3 is past the end; rawset fails and leaves key and value, giving a top of 4.
  EXPECT_TRUE(SQ_FAILED(sq_rawset(v, 2)));
  EXPECT_EQ(sq_gettop(v), 4);
  sq_settop(v, 2);
  sq_pushinteger(v, 2);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_rawget(v, 2)));
  sq_getinteger(v, -1, &n);
  EXPECT_EQ(n, 9);
  sq_settop(v, 0);
}

TEST_F(SquirrelApi, NextIteratesInNodeOrder) {
  ASSERT_EQ(Run(u"::t <- { a = 1, b = 2, c = 3 }"), SQ_OK);
  sq_pushroottable(v);
  sq_pushstring(v, u"t", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_pushnull(v);
  SQInteger sum = 0, count = 0;
  // The null at -1 is the iterator and the table is at -2; each success pushes a key and a value,
  // which the loop pops.
  while (SQ_SUCCEEDED(sq_next(v, -2))) {
    SQInteger n = 0;
    sq_getinteger(v, -1, &n);
    sum += n;
    ++count;
    sq_pop(v, 2);
  }
  // Left are the root table, the table and the iterator.
  sq_pop(v, 3);
  EXPECT_EQ(sum, 6);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(sq_gettop(v), 0);
}

TEST_F(SquirrelApi, CallPopsParametersButKeepsTheCallee) {
  ASSERT_EQ(Run(u"function add(a, b) { return a + b }"), SQ_OK);
  sq_pushroottable(v);
  sq_pushstring(v, u"add", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_pushroottable(v);
  sq_pushinteger(v, 40);
  sq_pushinteger(v, 2);
  // Three parameters: `this`, 40 and 2. They are popped and the result pushed, leaving root table,
  // function and 42.
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 3, SQTrue, SQFalse)));
  EXPECT_EQ(sq_gettop(v), 3);
  SQInteger n = 0;
  sq_getinteger(v, -1, &n);
  EXPECT_EQ(n, 42);
  sq_poptop(v);
  sq_pushroottable(v);
  sq_pushinteger(v, 1);
  EXPECT_TRUE(SQ_FAILED(sq_call(v, 2, SQTrue, SQFalse)));
  EXPECT_EQ(LastError(), u"wrong number of parameters");
  // Even a failing call pops its parameters, leaving the root table and the function.
  EXPECT_EQ(sq_gettop(v), 2);
  sq_pushinteger(v, 3);
  sq_pushroottable(v);
  EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse)));
  EXPECT_EQ(LastError(), u"attempt to call 'integer'");
  sq_settop(v, 0);
}

TEST_F(SquirrelApi, NativeSeesArgumentsThenFreeVariables) {
  // Inside the native, index 1 is `this`, 2 and 3 are 7 and 8, and 4 and 5 are the free variables,
  // so the top is 5.
  RegisterGlobal(u"probe", [](HSQUIRRELVM vm) -> SQInteger {
    // this, 2 arguments, then free variables (the topmost pushed is first).
    SQInteger top = sq_gettop(vm);
    SQInteger a = 0, fv0 = 0, fv1 = 0;
    sq_getinteger(vm, 2, &a);
    sq_getinteger(vm, 4, &fv0);
    sq_getinteger(vm, 5, &fv1);
    sq_pushinteger(vm, top * 1000000 + a * 10000 + fv0 * 10 + fv1 % 10);
    return 1;
  }, 2);
  ASSERT_EQ(Run(u"::r <- probe(7, 8)"), SQ_OK);
  // The free variables come in reverse push order: fv0 is 101 and fv1 is 100, so the packed value
  // is 5071010.
  EXPECT_EQ(RootInteger(u"r"), 5 * 1000000 + 7 * 10000 + 101 * 10 + 0);
}

TEST_F(SquirrelApi, ParameterChecksRaiseTheLanguageMessages) {
  sq_pushroottable(v);
  sq_pushstring(v, u"typed", -1);
  sq_newclosure(v, [](HSQUIRRELVM) -> SQInteger { return 0; }, 0);
  // The mask gives three parameters: '.' takes any `this`, 'n' takes integer or float, and "s|b"
  // takes string or bool.
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setparamscheck(v, 3, u".n s|b")));
  // An invalid mask fails but leaves the closure on top, so the next call sets the check on the
  // same closure.
  EXPECT_TRUE(SQ_FAILED(sq_setparamscheck(v, 2, u"q")));
  EXPECT_EQ(LastError(), u"invalid typemask");
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setparamscheck(v, 3, u".n s|b")));
  // Stack here is root table, "typed", closure; the slot is created in the root table.
  sq_newslot(v, -3, SQFalse);
  sq_settop(v, 0);
  ASSERT_EQ(Run(u"::ok <- 0; typed(1, true); typed(1.5, \"s\"); ::ok <- 1"), SQ_OK);
  EXPECT_EQ(RootInteger(u"ok"), 1);
  EXPECT_EQ(Run(u"typed(1)"), SQ_ERROR);
  EXPECT_EQ(LastError(), u"wrong number of parameters");
  EXPECT_EQ(Run(u"typed(\"x\", true)"), SQ_ERROR);
  EXPECT_EQ(LastError(), u"parameter 1 has an invalid type 'string' ; expected: 'integer|float'");
  EXPECT_EQ(Run(u"typed(1, null)"), SQ_ERROR);
  EXPECT_EQ(LastError(), u"parameter 2 has an invalid type 'null' ; expected: 'bool|string'");
}

TEST_F(SquirrelApi, NativeErrorsBecomeScriptErrors) {
  RegisterGlobal(u"fail", [](HSQUIRRELVM vm) -> SQInteger { return sq_throwerror(vm, u"native says no"); });
  RegisterGlobal(u"failSilently", [](HSQUIRRELVM) -> SQInteger { return SQ_ERROR; });
  // A thrown native error can be caught by a script try/catch like any script error.
  ASSERT_EQ(Run(u"try { fail() } catch (e) { ::msg <- e }"), SQ_OK);
  EXPECT_EQ(Run(u"fail()"), SQ_ERROR);
  EXPECT_EQ(LastError(), u"native says no");
  // A native that returns SQ_ERROR without a message still leaves some non-empty last error.
  EXPECT_EQ(Run(u"failSilently()"), SQ_ERROR);
  EXPECT_FALSE(LastError().empty());
}

TEST_F(SquirrelApi, CppExceptionPassesThroughAndLeavesTheVmUsable) {
  // The C++ exception is meant to pass through both the script's try/catch and the sort
  // comparator, up through sq_call.
  RegisterGlobal(u"explode", [](HSQUIRRELVM) -> SQInteger { throw std::runtime_error("host failure"); });
  SQInteger top = sq_gettop(v);
  const std::u16string src = u"function deep(n) { if (n == 0) { try { explode() } catch (e) {} } return deep(n - 1) + 1 }"
                             u" local t = [1, 2]; t.sort(function(a, b) { return deep(3) })";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), u"x", SQFalse)));
  sq_pushroottable(v);
  EXPECT_THROW(sq_call(v, 1, SQFalse, SQFalse), std::runtime_error);
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_IDLE);
  // Run is not used here, so the top is restored by hand after the exception skipped sq_call's own
  // cleanup.
  sq_settop(v, top);
  ASSERT_EQ(Run(u"::after <- 3 * 4"), SQ_OK);
  EXPECT_EQ(RootInteger(u"after"), 12);
}

TEST_F(SquirrelApi, ErrorHandlerRunsBeforeUnwindingWithTheFailingFrames) {
  static std::u16string seenFunc;
  static SQInteger seenLine;
  sq_newclosure(v, [](HSQUIRRELVM vm) -> SQInteger {
    SQStackInfos si;
    if (SQ_SUCCEEDED(sq_stackinfos(vm, 1, &si))) {
      seenFunc = si.funcname ? si.funcname : u"?";
      seenLine = si.line;
    }
    return 0;
  }, 0);
  // Installing the handler pops the closure, so the stack is empty again.
  sq_seterrorhandler(v);
  EXPECT_EQ(sq_gettop(v), 0);
  const std::u16string src = u"function f() {\n  local x = 1\n  throw \"boom\"\n}\nf()";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), u"h", SQFalse)));
  sq_pushroottable(v);
  EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue)));
  EXPECT_EQ(seenFunc, u"f");
  EXPECT_EQ(seenLine, 3);
  EXPECT_EQ(LastError(), u"boom");
  sq_settop(v, 0);
}

TEST_F(SquirrelApi, GetLocalListsVisibleLocals) {
  static std::u16string names;
  RegisterGlobal(u"listLocals", [](HSQUIRRELVM vm) -> SQInteger {
    names.clear();
    // Each successful sq_getlocal pushes the local's value, which must be popped; level 1 is the
    // script function that called the native.
    for (SQUnsignedInteger i = 0; const SQChar* name = sq_getlocal(vm, 1, i); ++i) {
      names += name;
      names += u",";
      sq_poptop(vm);
    }
    return 0;
  });
  ASSERT_EQ(Run(u"function f(a) { local b = 2; { local c = 3; listLocals() } }\nf(1)"), SQ_OK);
  // Locals come innermost first, ending with the implicit `this`.
  EXPECT_EQ(names, u"c,b,a,this,");
}

TEST_F(SquirrelApi, CompileErrorsReachTheHookWithPosition) {
  static std::u16string desc, source;
  static SQInteger line;
  sq_setcompilererrorhandler(v, [](HSQUIRRELVM, const SQChar* d, const SQChar* s, SQInteger l, SQInteger) {
    desc = d;
    source = s;
    line = l;
  });
  const std::u16string src = u"local a = 1\nlocal b = \n";
  EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), u"file.nut", SQTrue)));
  EXPECT_EQ(desc, u"expression expected");
  EXPECT_EQ(source, u"file.nut");
  EXPECT_EQ(line, 3);
  EXPECT_EQ(LastError(), u"expression expected");
  EXPECT_EQ(sq_gettop(v), 0);
}

TEST_F(SquirrelApi, PrintGoesToThePrintFunction) {
  g_printed.clear();
  sq_setprintfunc(v, RecordPrint);
  ASSERT_EQ(Run(u"print(\"a %d\"); print(1.25); print(true)"), SQ_OK);
  // Each print hands the host "%s" with the value already turned into a string.
  EXPECT_EQ(g_printed, u"%s|a %d;%s|1.25;%s|true;");
  sq_setprintfunc(v, nullptr);
  // With no print function set, print still succeeds.
  EXPECT_EQ(Run(u"print(\"nowhere\")"), SQ_OK);
}

TEST_F(SquirrelApi, ReferencesKeepObjectsAliveUntilReleased) {
  sq_newarray(v, 0);
  HSQOBJECT obj;
  sq_getstackobj(v, -1, &obj);
  sq_addref(v, &obj);
  sq_addref(v, &obj);
  sq_poptop(v);
  // Two references were added, so the first release returns SQFalse while one remains.
  EXPECT_EQ(sq_release(v, &obj), SQFalse);
  sq_pushobject(v, obj);
  EXPECT_EQ(sq_gettype(v, -1), OT_ARRAY);
  sq_poptop(v);
  EXPECT_EQ(sq_release(v, &obj), SQTrue);
  // A release with no references left returns SQFalse.
  EXPECT_EQ(sq_release(v, &obj), SQFalse);
  HSQOBJECT scalar;
  sq_pushinteger(v, 3);
  sq_getstackobj(v, -1, &scalar);
  // A scalar carries no reference count, so releasing it returns SQTrue at once.
  EXPECT_EQ(sq_release(v, &scalar), SQTrue);
  sq_resetobject(&scalar);
  EXPECT_EQ(scalar._type, OT_NULL);
  sq_settop(v, 0);
}

TEST_F(SquirrelApi, CompareAndToString) {
  sq_pushinteger(v, 1);
  sq_pushfloat(v, 2.5f);
  // With 1 below and 2.5 on top, the result is positive.
  EXPECT_GT(sq_cmp(v), 0);
  sq_pushstring(v, u"s", -1);
  // A string against a float returns 0 and sets the error, whose message quotes both values.
  EXPECT_EQ(sq_cmp(v), 0);
  EXPECT_EQ(LastError(), u"comparsion between 's' and '2.5'");
  sq_tostring(v, 2);
  const SQChar* s = nullptr;
  sq_getstring(v, -1, &s);
  EXPECT_EQ(std::u16string(s), u"2.5");
  sq_settop(v, 0);
}

TEST_F(SquirrelApi, UserDataIsZeroedAndSized) {
  auto* block = static_cast<unsigned char*>(sq_newuserdata(v, 12));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(block[i], 0);
  EXPECT_EQ(sq_getsize(v, -1), 12);
  // The tag starts non-null so the check below shows that sq_getuserdata writes null for untagged
  // user data.
  SQUserPointer p = nullptr, tag = reinterpret_cast<SQUserPointer>(1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getuserdata(v, -1, &p, &tag)));
  EXPECT_EQ(p, block);
  EXPECT_EQ(tag, nullptr);
  sq_settop(v, 0);
}

TEST_F(SquirrelApi, ClosingFreesReferenceCycles) {
  // Only Run's success is checked; the table cycle and the self-containing array are left for
  // sq_close in TearDown.
  ASSERT_EQ(Run(u"::a <- {}\n::b <- { other = ::a }\n::a.other <- ::b; local arr = []; arr.append(arr)"), SQ_OK);
}

}  // namespace
