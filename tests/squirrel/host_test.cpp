// The VM as a game host drives it: a "work" coroutine suspended and woken once
// per frame, a native class with instance data built from inside natives
// (also while the VM is woken), host exceptions thrown through sq_call and
// sq_wakeupvm before sq_close, and release hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "squirrel/squirrel.h"
#include "tests/squirrel/ignore_print.h"

namespace {

// The host's fatal error, thrown from natives.
struct HostAbort {
  int code;
};

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    v = sq_open(1024);
    sq_setprintfunc(v, IgnorePrint);
  }
  void TearDown() override {
    if (v) sq_close(v);
  }

  void Load(const std::u16string& src) {
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), u"host", SQTrue)));
    sq_pushroottable(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
    sq_poptop(v);
  }
  void Register(const SQChar* name, SQFUNCTION f) {
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    sq_newclosure(v, f, 0);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse)));
    sq_poptop(v);
  }
  // The host's call primitive: callee and root table pushed, one call that
  // raises errors; a suspension keeps the frames until the wake-up that
  // ends them restores the saved top.
  std::u16string CallGlobal(const SQChar* name) {
    savedTop = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    sq_remove(v, -2);
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQTrue))) {
      sq_settop(v, savedTop);
      return u"(failed)";
    }
    return TakeResult();
  }
  std::u16string WakeUp() {
    if (SQ_FAILED(sq_wakeupvm(v, SQFalse, SQTrue, SQTrue))) {
      sq_settop(v, savedTop);
      return u"(failed)";
    }
    return TakeResult();
  }
  std::u16string TakeResult() {
    sq_tostring(v, -1);
    const SQChar* s = u"";
    sq_getstring(v, -1, &s);
    std::u16string text = s;
    sq_pop(v, 2);
    if (sq_getvmstate(v) != SQ_VMSTATE_SUSPENDED) sq_settop(v, savedTop);
    return text;
  }

  HSQUIRRELVM v = nullptr;
  SQInteger savedTop = 0;
};

TEST_F(Host, WorkSuspendsEachFrameAndGoesIdleWhenItReturns) {
  Load(u"function work() {\n"
       u"  local n = 0\n"
       u"  while (n < 3) { n++; suspend(n * 10) }\n"
       u"  return \"done\"\n"
       u"}\n"
       u"function helper(x) { return x + 1 }\n"
       u"function greedy() { suspend(5) }");
  sq_pushinteger(v, 77);  // something of the host's below the call
  EXPECT_EQ(CallGlobal(u"work"), u"10");
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_SUSPENDED);

  // A call on top of the suspended frames runs to its end but cannot
  // suspend in turn.
  SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, u"helper", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_pushroottable(v);
  sq_pushinteger(v, 1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQTrue)));
  SQInteger n = 0;
  sq_getinteger(v, -1, &n);
  EXPECT_EQ(n, 2);
  sq_settop(v, top);
  sq_pushroottable(v);
  sq_pushstring(v, u"greedy", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_pushroottable(v);
  EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse)));
  sq_getlasterror(v);
  const SQChar* err = u"";
  sq_getstring(v, -1, &err);
  EXPECT_EQ(std::u16string(err), u"cannot suspend an already suspended vm");
  sq_settop(v, top);
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_SUSPENDED);

  EXPECT_EQ(WakeUp(), u"20");
  EXPECT_EQ(WakeUp(), u"30");
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_SUSPENDED);
  EXPECT_EQ(WakeUp(), u"done");
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_IDLE);
  EXPECT_EQ(sq_gettop(v), 1);
  sq_getinteger(v, 1, &n);
  EXPECT_EQ(n, 77);
  EXPECT_TRUE(SQ_FAILED(sq_wakeupvm(v, SQFalse, SQTrue, SQTrue)));
  // The next frame starts work again from its beginning.
  EXPECT_EQ(CallGlobal(u"work"), u"10");
}

// ---- a native three-float vector class, as the game's Vec3 ----

HSQOBJECT g_vec3;  // the class, held by the host
int g_released = 0;

float* VecData(HSQUIRRELVM v, SQInteger idx) {
  SQUserPointer p = nullptr;
  return SQ_SUCCEEDED(sq_getinstanceup(v, idx, &p, nullptr)) ? static_cast<float*>(p) : nullptr;
}

// Builds a new instance by calling the class from inside a native.
SQInteger PushVec(HSQUIRRELVM v, float x, float y, float z) {
  sq_pushobject(v, g_vec3);
  sq_pushroottable(v);
  sq_pushfloat(v, x);
  sq_pushfloat(v, y);
  sq_pushfloat(v, z);
  if (SQ_FAILED(sq_call(v, 4, SQTrue, SQTrue))) return SQ_ERROR;
  sq_remove(v, -2);
  return 1;
}

SQInteger VecConstructor(HSQUIRRELVM v) {
  float* d = VecData(v, 1);
  for (SQInteger i = 0; i < 3; ++i) {
    SQFloat f = 0;
    if (sq_gettop(v) >= 2 + i) sq_getfloat(v, 2 + i, &f);
    d[i] = f;
  }
  return 0;
}

SQInteger VecAdd(HSQUIRRELVM v) {
  float* a = VecData(v, 1);
  float* b = VecData(v, 2);
  if (!b) return sq_throwerror(v, u"Vec3 expected");
  return PushVec(v, a[0] + b[0], a[1] + b[1], a[2] + b[2]);
}

SQInteger VecGet(HSQUIRRELVM v) {
  const SQChar* name = nullptr;
  sq_getstring(v, 2, &name);
  std::u16string key = name;
  if (key != u"x" && key != u"y" && key != u"z") return sq_throwerror(v, u"no such member");
  sq_pushfloat(v, VecData(v, 1)[key[0] - u'x']);
  return 1;
}

SQInteger VecRelease(SQUserPointer, SQInteger) {
  ++g_released;
  return 0;
}

void DefineVec3(HSQUIRRELVM v) {
  sq_pushroottable(v);
  sq_pushstring(v, u"Vec3", -1);
  sq_newclass(v, SQFalse);
  sq_setclassudsize(v, -1, 12);
  const std::pair<const char16_t*, SQFUNCTION> methods[] = {
      {u"constructor", VecConstructor}, {u"_add", VecAdd}, {u"_get", VecGet}};
  for (const auto& [name, f] : methods) {
    sq_pushstring(v, name, -1);
    sq_newclosure(v, f, 0);
    sq_newslot(v, -3, SQFalse);
  }
  sq_getstackobj(v, -1, &g_vec3);
  sq_addref(v, &g_vec3);
  sq_newslot(v, -3, SQFalse);
  sq_poptop(v);
}

SQInteger MakeVec(HSQUIRRELVM v) {
  SQFloat x = 0;
  sq_getfloat(v, 2, &x);
  return PushVec(v, x, x * 2, x * 3);
}

SQInteger HookInstances(HSQUIRRELVM v) {
  sq_setreleasehook(v, 2, VecRelease);
  return 0;
}

TEST_F(Host, NativeClassInstancesAreBuiltByNativesAlsoWhileWoken) {
  DefineVec3(v);
  Register(u"makeVec", MakeVec);
  Load(u"function work() {\n"
       u"  local a = makeVec(1.0)\n"
       u"  suspend(a.x + a.y + a.z)\n"
       u"  local b = makeVec(10.0) + Vec3(0.5, 0.25, 0.125)\n"
       u"  suspend(b.x + \" \" + b.y + \" \" + b.z)\n"
       u"  local c = Vec3(1, 2, 3) + makeVec(2.0)\n"
       u"  return (c instanceof Vec3) + \" \" + c.z\n"
       u"}");
  EXPECT_EQ(CallGlobal(u"work"), u"6");
  EXPECT_EQ(WakeUp(), u"10.5 20.25 30.125");
  EXPECT_EQ(WakeUp(), u"true 9");
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_IDLE);
  EXPECT_EQ(sq_gettop(v), 0);
  sq_release(v, &g_vec3);
}

TEST_F(Host, ReleaseHooksRunWhenTheLastReferenceGoes) {
  DefineVec3(v);
  Register(u"hook", HookInstances);
  g_released = 0;
  Load(u"local a = Vec3(1, 2, 3)\n"
       u"hook(a)\n"
       u"a = null\n"
       u"::afterFirst <- 0\n"
       u"::kept <- Vec3()\n"
       u"hook(::kept)\n"
       u"local cycle = { v = Vec3() }\n"
       u"cycle.self <- cycle\n"
       u"hook(cycle.v)\n"
       u"cycle = null");
  EXPECT_EQ(g_released, 1);  // the first at once; the cycle's waits for a collection
  EXPECT_EQ(sq_collectgarbage(v), 2);  // the table and the instance
  EXPECT_EQ(g_released, 2);
  sq_release(v, &g_vec3);

  static std::vector<std::pair<SQUserPointer, SQInteger>> calls;
  calls.clear();
  SQUserPointer block = sq_newuserdata(v, 24);
  sq_setreleasehook(v, -1, [](SQUserPointer p, SQInteger size) -> SQInteger {
    calls.emplace_back(p, size);
    return 0;
  });
  sq_poptop(v);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, block);
  EXPECT_EQ(calls[0].second, 24);

  sq_close(v);
  v = nullptr;
  EXPECT_EQ(g_released, 3);  // ::kept, at close
}

SQInteger Explode(HSQUIRRELVM) { throw HostAbort{7}; }

TEST_F(Host, HostExceptionsPassThroughCallAndWakeUpAndTheVmStillCloses) {
  Register(u"explode", Explode);
  Load(u"function early() {\n"
       u"  local held = [{}, [1, 2]]\n"
       u"  local t = [3, 1, 2]\n"
       u"  t.sort(function(a, b) { explode(); return 0 })\n"
       u"}\n"
       u"function work() {\n"
       u"  local held = { list = [1, 2, 3] }\n"
       u"  held.self <- held\n"
       u"  suspend(1)\n"
       u"  try { explode() } catch (e) { return \"caught\" }\n"
       u"}");
  SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, u"early", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_pushroottable(v);
  EXPECT_THROW(sq_call(v, 1, SQFalse, SQTrue), HostAbort);
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_IDLE);
  sq_settop(v, top);

  EXPECT_EQ(CallGlobal(u"work"), u"1");
  try {
    sq_wakeupvm(v, SQFalse, SQTrue, SQTrue);
    ADD_FAILURE() << "the host exception did not arrive";
  } catch (const HostAbort& e) {
    EXPECT_EQ(e.code, 7);
  }
  EXPECT_NE(sq_getvmstate(v), SQ_VMSTATE_RUNNING);
  // Closing now frees everything, the cycle of `held` included (the
  // sanitizer build checks for leaks).
  sq_close(v);
  v = nullptr;
}

TEST_F(Host, ClosingASuspendedVmFreesItsFrames) {
  DefineVec3(v);
  Register(u"hook", HookInstances);
  g_released = 0;
  Load(u"function work() { local mine = Vec3(); hook(mine); suspend(0); return mine }");
  EXPECT_EQ(CallGlobal(u"work"), u"0");
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_SUSPENDED);
  sq_release(v, &g_vec3);
  sq_close(v);
  v = nullptr;
  EXPECT_EQ(g_released, 1);
}

}  // namespace
