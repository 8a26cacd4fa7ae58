// The same small workloads in our Squirrel VM and in Lua 5.4: recursive
// calls, float arithmetic, table insert/lookup and string building.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <string>

#include "squirrel/squirrel.h"

namespace {

struct Workload {
  const char16_t* squirrel;
  const char* lua;
};

const Workload kFib = {
    u"function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) }\n"
    u"function bench() { return fib(24) }",
    "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
    "function bench() return fib(24) end"};

const Workload kFloatLoop = {
    u"function bench() { local x = 0.0, y = 1.5\n"
    u"  for (local i = 0; i < 200000; i++) { x = x * 0.5 + y; y = y - x * 0.25 }\n"
    u"  return x }",
    "function bench() local x, y = 0.0, 1.5\n"
    "  for i = 0, 199999 do x = x * 0.5 + y; y = y - x * 0.25 end\n"
    "  return x end"};

const Workload kTables = {
    u"local keys = []\n"
    u"for (local i = 0; i < 1000; i++) keys.append(\"key\" + i)\n"
    u"function bench() : (keys) { local t = {}, sum = 0\n"
    u"  foreach (i, k in keys) t[k] <- i\n"
    u"  for (local n = 0; n < 20; n++) foreach (k in keys) sum += t[k]\n"
    u"  local ints = {}\n"
    u"  for (local i = 0; i < 5000; i++) ints[i] <- i\n"
    u"  for (local i = 0; i < 5000; i++) sum += ints[i]\n"
    u"  return sum }",
    "local keys = {}\n"
    "for i = 0, 999 do keys[#keys + 1] = \"key\" .. i end\n"
    "function bench() local t, sum = {}, 0\n"
    "  for i, k in ipairs(keys) do t[k] = i - 1 end\n"
    "  for n = 0, 19 do for _, k in ipairs(keys) do sum = sum + t[k] end end\n"
    "  local ints = {}\n"
    "  for i = 0, 4999 do ints[i] = i end\n"
    "  for i = 0, 4999 do sum = sum + ints[i] end\n"
    "  return sum end"};

const Workload kStrings = {
    u"function bench() { local s = \"\", n = 0\n"
    u"  for (local i = 0; i < 3000; i++) { local item = \"item\" + i; n += item.len(); s += \"x\" }\n"
    u"  return s.len() + n }",
    "function bench() local s, n = \"\", 0\n"
    "  for i = 0, 2999 do local item = \"item\" .. i; n = n + #item; s = s .. \"x\" end\n"
    "  return #s + n end"};

void RunSquirrel(benchmark::State& state, const Workload& w) {
  HSQUIRRELVM v = sq_open(1024);
  std::u16string src = w.squirrel;
  if (SQ_FAILED(sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), u"bench", SQFalse))) {
    state.SkipWithError("compile failed");
    sq_close(v);
    return;
  }
  sq_pushroottable(v);
  sq_call(v, 1, SQFalse, SQFalse);
  sq_settop(v, 0);
  sq_pushroottable(v);
  sq_pushstring(v, u"bench", -1);
  sq_get(v, -2);
  for (auto _ : state) {
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse))) {
      state.SkipWithError("run failed");
      break;
    }
    sq_poptop(v);
  }
  sq_close(v);
}

void RunLua(benchmark::State& state, const Workload& w) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_dostring(L, w.lua) != LUA_OK) {
    state.SkipWithError("lua load failed");
    lua_close(L);
    return;
  }
  for (auto _ : state) {
    lua_getglobal(L, "bench");
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
      state.SkipWithError("lua run failed");
      break;
    }
    lua_pop(L, 1);
  }
  lua_close(L);
}

BENCHMARK_CAPTURE(RunSquirrel, fib, kFib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLua, fib, kFib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunSquirrel, float_loop, kFloatLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLua, float_loop, kFloatLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunSquirrel, tables, kTables)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLua, tables, kTables)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunSquirrel, strings, kStrings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunLua, strings, kStrings)->Unit(benchmark::kMillisecond);

}  // namespace
