// Our Squirrel VM beside Lua 5.4 on the same work, in the same run: recursive
// calls, plain and method calls, float arithmetic, table access, table
// insert/lookup, string building, a full garbage collection over 100,000
// live objects, and loading a 0.5 MB compiled script. Each iteration times
// both; the counters give the milliseconds of each and the time ratio (ours /
// Lua: below 1 is faster than the peer).
#include <benchmark/benchmark.h>

#include <cstring>
#include <lua.hpp>
#include <string>
#include <vector>

#include <time.h>

#include "squirrel/squirrel.h"

namespace {

// <chrono> does not compile under the tree's CP932 execution character set,
// so the clock is read directly.
double Seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Report(benchmark::State& state, double ours, double peer) {
  const double n = static_cast<double>(state.iterations());
  state.counters["squirrel_ms"] = ours * 1e3 / n;
  state.counters["lua_ms"] = peer * 1e3 / n;
  state.counters["time_ratio"] = ours / peer;
}

// ---- the two VMs, each with a global function `bench` ----

class SquirrelVm {
 public:
  explicit SquirrelVm(const std::u16string& src) : _v(sq_open(1024)) {
    _ok = SQ_SUCCEEDED(sq_compilebuffer(_v, src.c_str(), static_cast<SQInteger>(src.size()), u"bench", SQFalse));
    if (_ok) {
      sq_pushroottable(_v);
      _ok = SQ_SUCCEEDED(sq_call(_v, 1, SQFalse, SQFalse));
    }
    sq_settop(_v, 0);
    sq_pushroottable(_v);
    sq_pushstring(_v, u"bench", -1);
    _ok = _ok && SQ_SUCCEEDED(sq_get(_v, -2));
  }
  ~SquirrelVm() { sq_close(_v); }
  bool ok() const { return _ok; }
  HSQUIRRELVM vm() const { return _v; }
  bool RunBench() {
    sq_pushroottable(_v);
    if (SQ_FAILED(sq_call(_v, 1, SQTrue, SQFalse))) return false;
    sq_poptop(_v);
    return true;
  }

 private:
  HSQUIRRELVM _v;
  bool _ok;
};

class LuaVm {
 public:
  explicit LuaVm(const char* src) : _L(luaL_newstate()) {
    luaL_openlibs(_L);
    _ok = luaL_dostring(_L, src) == LUA_OK;
  }
  ~LuaVm() { lua_close(_L); }
  bool ok() const { return _ok; }
  lua_State* state() const { return _L; }
  bool RunBench() {
    lua_getglobal(_L, "bench");
    if (lua_pcall(_L, 0, 1, 0) != LUA_OK) return false;
    lua_pop(_L, 1);
    return true;
  }

 private:
  lua_State* _L;
  bool _ok;
};

struct Workload {
  const char16_t* squirrel;
  const char* lua;
};

void Compare(benchmark::State& state, const Workload& w) {
  SquirrelVm sq(w.squirrel);
  LuaVm lua(w.lua);
  if (!sq.ok() || !lua.ok()) {
    state.SkipWithError("a workload does not load");
    return;
  }
  double ours = 0, peer = 0;
  for (auto _ : state) {
    const double start = Seconds();
    bool sqRan = sq.RunBench();
    const double middle = Seconds();
    bool luaRan = lua.RunBench();
    const double end = Seconds();
    if (!sqRan || !luaRan) {
      state.SkipWithError("a workload failed");
      return;
    }
    ours += middle - start;
    peer += end - middle;
  }
  Report(state, ours, peer);
}

const Workload kFib = {
    u"function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) }\n"
    u"function bench() { return fib(24) }",
    "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
    "function bench() return fib(24) end"};

const Workload kCalls = {
    u"function add(a, b) { return a + b }\n"
    u"local counter = { n = 0, function step(d) { n += d; return n } }\n"
    u"function bench() : (counter) { local s = 0\n"
    u"  for (local i = 0; i < 100000; i++) { s = add(s, i); counter.step(1) }\n"
    u"  return s }",
    "function add(a, b) return a + b end\n"
    "local counter = { n = 0 }\n"
    "function counter:step(d) self.n = self.n + d return self.n end\n"
    "function bench() local s = 0\n"
    "  for i = 0, 99999 do s = add(s, i); counter:step(1) end\n"
    "  return s end"};

const Workload kFloatLoop = {
    u"function bench() { local x = 0.0, y = 1.5\n"
    u"  for (local i = 0; i < 200000; i++) { x = x * 0.5 + y; y = y - x * 0.25 }\n"
    u"  return x }",
    "function bench() local x, y = 0.0, 1.5\n"
    "  for i = 0, 199999 do x = x * 0.5 + y; y = y - x * 0.25 end\n"
    "  return x end"};

const Workload kTableAccess = {
    u"local p = { x = 0, y = 0, z = 0, speed = 3 }\n"
    u"local grid = array(64, 0)\n"
    u"function bench() : (p, grid) {\n"
    u"  for (local i = 0; i < 100000; i++) {\n"
    u"    p.x = p.x + p.speed; p.y = p.y + 1; p.z = p.x - p.y\n"
    u"    grid[i & 63] = grid[i & 63] + p.z }\n"
    u"  return p.z }",
    "local p = { x = 0, y = 0, z = 0, speed = 3 }\n"
    "local grid = {} for i = 0, 63 do grid[i] = 0 end\n"
    "function bench()\n"
    "  for i = 0, 99999 do\n"
    "    p.x = p.x + p.speed; p.y = p.y + 1; p.z = p.x - p.y\n"
    "    grid[i & 63] = grid[i & 63] + p.z end\n"
    "  return p.z end"};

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

// 100,000 live objects: 50,000 tables, each holding an array, all reachable
// from the root.
const Workload kGcObjects = {
    u"::objects <- []\n"
    u"for (local i = 0; i < 50000; i++) ::objects.append({ id = i, items = [i] })\n"
    u"function bench() {}",
    "objects = {}\n"
    "for i = 1, 50000 do objects[i] = { id = i, items = { i } } end\n"
    "function bench() end"};

void FullCollection(benchmark::State& state) {
  SquirrelVm sq(kGcObjects.squirrel);
  LuaVm lua(kGcObjects.lua);
  if (!sq.ok() || !lua.ok()) {
    state.SkipWithError("a workload does not load");
    return;
  }
  double ours = 0, peer = 0;
  for (auto _ : state) {
    const double start = Seconds();
    sq_collectgarbage(sq.vm());
    const double middle = Seconds();
    lua_gc(lua.state(), LUA_GCCOLLECT, 0);
    const double end = Seconds();
    ours += middle - start;
    peer += end - middle;
  }
  Report(state, ours, peer);
}

// ---- loading a compiled script of about 0.5 MB ----

// Functions with literals, tables, arrays, defaults and calls, repeated until
// the compiled stream reaches the size.
std::u16string BigSquirrelScript(int functions) {
  std::string src;
  for (int i = 0; i < functions; ++i) {
    std::string n = std::to_string(i);
    src += "function f" + n + "(a, b = " + n + ") {\n  local t = { name = \"function " + n +
           "\", value = " + n + ", list = [1, 2.5, \"three\"] }\n  if (a > t.value) return a - b\n"
           "  return t.list.len() + a * b + t.value\n}\n";
  }
  return std::u16string(src.begin(), src.end());
}

std::string BigLuaScript(int functions) {
  std::string src;
  for (int i = 0; i < functions; ++i) {
    std::string n = std::to_string(i);
    src += "function f" + n + "(a, b)\n  b = b or " + n + "\n  local t = { name = \"function " + n +
           "\", value = " + n + ", list = { 1, 2.5, \"three\" } }\n  if a > t.value then return a - b end\n"
           "  return #t.list + a * b + t.value\nend\n";
  }
  return src;
}

struct ByteReader {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

SQInteger ReadSquirrel(SQUserPointer up, SQUserPointer buffer, SQInteger size) {
  auto* r = static_cast<ByteReader*>(up);
  if (static_cast<size_t>(size) > r->bytes->size() - r->pos) return -1;
  std::memcpy(buffer, r->bytes->data() + r->pos, static_cast<size_t>(size));
  r->pos += static_cast<size_t>(size);
  return size;
}

SQInteger WriteSquirrel(SQUserPointer up, SQUserPointer buffer, SQInteger size) {
  auto* out = static_cast<std::vector<uint8_t>*>(up);
  out->insert(out->end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  return size;
}

int WriteLua(lua_State*, const void* p, size_t size, void* ud) {
  auto* out = static_cast<std::vector<uint8_t>*>(ud);
  out->insert(out->end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
  return 0;
}

const char* ReadLua(lua_State*, void* ud, size_t* size) {
  auto* r = static_cast<ByteReader*>(ud);
  *size = r->bytes->size() - r->pos;
  const char* p = reinterpret_cast<const char*>(r->bytes->data() + r->pos);
  r->pos = r->bytes->size();
  return *size ? p : nullptr;
}

void LoadCompiled(benchmark::State& state) {
  constexpr size_t kTargetBytes = 512 * 1024;
  HSQUIRRELVM v = sq_open(1024);
  lua_State* L = luaL_newstate();
  std::vector<uint8_t> sqBytes, luaBytes;
  for (int functions = 256; sqBytes.size() < kTargetBytes; functions += functions / 2) {
    sqBytes.clear();
    std::u16string src = BigSquirrelScript(functions);
    sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), u"big.nut", SQFalse);
    sq_writeclosure(v, WriteSquirrel, &sqBytes);
    sq_settop(v, 0);
    luaBytes.clear();
    std::string lsrc = BigLuaScript(functions);
    luaL_loadstring(L, lsrc.c_str());
    lua_dump(L, WriteLua, &luaBytes, 0);
    lua_settop(L, 0);
  }
  double ours = 0, peer = 0;
  for (auto _ : state) {
    ByteReader sr{&sqBytes, 0};
    ByteReader lr{&luaBytes, 0};
    const double start = Seconds();
    bool sqLoaded = SQ_SUCCEEDED(sq_readclosure(v, ReadSquirrel, &sr));
    const double middle = Seconds();
    bool luaLoaded = lua_load(L, ReadLua, &lr, "big", "b") == LUA_OK;
    const double end = Seconds();
    sq_settop(v, 0);
    lua_settop(L, 0);
    if (!sqLoaded || !luaLoaded) {
      state.SkipWithError("a compiled script does not load");
      break;
    }
    ours += middle - start;
    peer += end - middle;
  }
  Report(state, ours, peer);
  state.counters["squirrel_KB"] = static_cast<double>(sqBytes.size()) / 1024;
  state.counters["lua_KB"] = static_cast<double>(luaBytes.size()) / 1024;
  lua_close(L);
  sq_close(v);
}

BENCHMARK_CAPTURE(Compare, fib, kFib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, calls, kCalls)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, float_loop, kFloatLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, table_access, kTableAccess)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, tables, kTables)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, strings, kStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(FullCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadCompiled)->Unit(benchmark::kMillisecond);

}  // namespace
