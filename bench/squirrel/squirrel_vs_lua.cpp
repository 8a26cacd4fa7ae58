// Our Squirrel VM beside Lua 5.4 on the same work, in the same run: recursive
// calls, plain and method calls, float arithmetic, table access, table
// insert/lookup, string building, string search and slicing, class instances,
// generators and coroutines, a full garbage collection over 100,000 live
// objects, and loading a 0.5 MB compiled script. Each iteration times both,
// one after the other. Some processors of the machines we measure on are
// slowed now and then, so the counters give the fastest iteration of each
// (milliseconds) and the ratio of the two (ours / Lua: below 1 is faster than
// the peer).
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
  // Reads CLOCK_MONOTONIC, which wall-clock changes do not move, and joins seconds and nanoseconds
  // into one double in seconds. Only the difference of two reads is used, so the clock's starting
  // point does not matter.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The fastest time of each VM over the iterations.
struct Fastest {
  // 1e30 is larger than any real time, so the first Add always replaces it. If no iteration ever
  // records a time, both stay 1e30 and Report gives a ratio of exactly 1.
  double ours = 1e30;
  double peer = 1e30;
  // Each minimum is kept on its own, so the two fastest times may come from different iterations.
  // For example, ours 5, 3, 4 and peer 2, 6, 1 give 3 and 1.
  void Add(double oursTime, double peerTime) {
    if (oursTime < ours) ours = oursTime;
    if (peerTime < peer) peer = peerTime;
  }
};

// Turns seconds into milliseconds; the ratio is taken in seconds, which gives the same value. For
// example, ours 0.003 s and Lua 0.001 s report 3 ms, 1 ms and a ratio of 3.0, meaning ours took
// three times as long.
void Report(benchmark::State& state, const Fastest& f) {
  state.counters["squirrel_ms"] = f.ours * 1e3;
  state.counters["lua_ms"] = f.peer * 1e3;
  state.counters["time_ratio"] = f.ours / f.peer;
}

// ---- the two VMs, each with a global function `bench` ----

class SquirrelVm {
 public:
  // Compiles the source into a closure and calls it once with the root table as `this`, so its
  // top-level statements run and define the globals. The stack is then cleared of the closure, or
  // of whatever a failure left. Next it pushes the root table and looks up "bench", leaving [root,
  // bench]. `_ok` is chained with &&, so a failure at any step stays false.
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
  // Pushes the root table as the single argument, giving [root, bench, root]. sq_call with a
  // return value pops the argument and pushes the result; popping that result restores [root,
  // bench]. Every run therefore reuses the function found in the constructor. On failure, false is
  // returned and nothing is popped.
  bool RunBench() {
    sq_pushroottable(_v);
    if (SQ_FAILED(sq_call(_v, 1, SQTrue, SQFalse))) return false;
    sq_poptop(_v);
    return true;
  }

 private:
  // Opened in the constructor and closed only in the destructor.
  HSQUIRRELVM _v;
  bool _ok;
};

class LuaVm {
 public:
  // The standard libraries are opened because the workloads use string, coroutine and
  // setmetatable. Running the source once defines its global `bench`.
  explicit LuaVm(const char* src) : _L(luaL_newstate()) {
    luaL_openlibs(_L);
    _ok = luaL_dostring(_L, src) == LUA_OK;
  }
  ~LuaVm() { lua_close(_L); }
  bool ok() const { return _ok; }
  lua_State* state() const { return _L; }
  // Unlike the Squirrel side, the global is looked up again on every call. The call takes no
  // arguments and asks for one result; popping that result leaves the stack empty between
  // successful runs.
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

// The same work written once for each VM. Each text must define a global function `bench`. The
// Squirrel text is UTF-16 because SquirrelVm compiles a std::u16string.
struct Workload {
  const char16_t* squirrel;
  const char* lua;
};

// Both VMs are built once, outside the timed loop, so compiling and top-level setup (such as the
// key array of kTables) are never timed. The VMs are reused across iterations, so state kept by a
// workload carries over from one run to the next. The middle clock read ends the Squirrel interval
// and starts the Lua one. A failure skips the whole benchmark without reporting.
void Compare(benchmark::State& state, const Workload& w) {
  SquirrelVm sq(w.squirrel);
  LuaVm lua(w.lua);
  if (!sq.ok() || !lua.ok()) {
    state.SkipWithError("a workload does not load");
    return;
  }
  Fastest fastest;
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
    fastest.Add(middle - start, end - middle);
  }
  Report(state, fastest);
}

// Plain recursion; both sides return fib(24) = 46368, and RunBench discards the result.
const Workload kFib = {
    u"function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) }\n"
    u"function bench() { return fib(24) }",
    "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
    "function bench() return fib(24) end"};

// `: (counter)` binds the outer local into bench. In Squirrel, `n += d` reaches counter's slot
// through `this`; Lua uses colon syntax and `self`. Both loops run 100000 times, so s =
// 4999950000. counter.n is never reset and grows by 100000 per run.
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

// Both variables start as floats (0.0 and 1.5), so every step stays in float arithmetic: 200000
// rounds of two multiply-adds.
const Workload kFloatLoop = {
    u"function bench() { local x = 0.0, y = 1.5\n"
    u"  for (local i = 0; i < 200000; i++) { x = x * 0.5 + y; y = y - x * 0.25 }\n"
    u"  return x }",
    "function bench() local x, y = 0.0, 1.5\n"
    "  for i = 0, 199999 do x = x * 0.5 + y; y = y - x * 0.25 end\n"
    "  return x end"};

// `i & 63` keeps the index within 0..63, so i = 100 updates grid[36]. Squirrel uses a 64-slot
// array. The Lua table is filled from key 0, so key 0 lies outside Lua's array-style 1..n range. p
// keeps its values across runs.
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

// keys is built at load time, outside the timing. Each run makes 1000 new string-keyed slots with
// `<-`, does 20 passes of 1000 lookups, then makes and reads 5000 integer-keyed slots. Lua stores
// `i - 1` so that its sums match Squirrel's 0-based indices.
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

// s grows by one character per round and reaches 3000 characters, each step building a new string.
// n adds the length of each "item" + i text.
const Workload kStrings = {
    u"function bench() { local s = \"\", n = 0\n"
    u"  for (local i = 0; i < 3000; i++) { local item = \"item\" + i; n += item.len(); s += \"x\" }\n"
    u"  return s.len() + n }",
    "function bench() local s, n = \"\", 0\n"
    "  for i = 0, 2999 do local item = \"item\" .. i; n = n + #item; s = s .. \"x\" end\n"
    "  return #s + n end"};

// Searching, slicing, and text built from strings and integers.
const Workload kStringSearch = {
    u"function bench() { local text = \"the quick brown fox jumps over the lazy dog\", n = 0\n"
    u"  for (local i = 0; i < 20000; i++) {\n"
    u"    local s = \"item\" + i + \":\" + (i * 3)\n"
    u"    local p = s.find(\":\")\n"
    u"    n += s.slice(p + 1).len() + p\n"
    u"    if (text.find(\"lazy\") != null) n++ }\n"
    u"  return n }",
    "function bench() local text, n = \"the quick brown fox jumps over the lazy dog\", 0\n"
    "  for i = 0, 19999 do\n"
    "    local s = \"item\" .. i .. \":\" .. (i * 3)\n"
    "    local p = string.find(s, \":\", 1, true) - 1\n"
    "    n = n + #string.sub(s, p + 2) + p\n"
    "    if string.find(text, \"lazy\", 1, true) ~= nil then n = n + 1 end end\n"
    "  return n end"};

// Instances: construction, field reads and writes, method calls and an
// arithmetic metamethod.
const Workload kClasses = {
    u"class Vec {\n"
    u"  x = 0.0; y = 0.0\n"
    u"  constructor(a, b) { x = a; y = b }\n"
    u"  function dot(o) { return x * o.x + y * o.y }\n"
    u"  function scale(k) { x *= k; y *= k; return this }\n"
    u"  function _add(o) { return Vec(x + o.x, y + o.y) } }\n"
    u"function bench() { local acc = Vec(0.0, 0.0), d = 0.0\n"
    u"  for (local i = 0; i < 20000; i++) {\n"
    u"    local v = Vec(i * 0.5, 1.0)\n"
    u"    acc = acc + v\n"
    u"    d += acc.dot(v) + v.scale(0.5).x }\n"
    u"  return d }",
    "local Vec = {}\n"
    "Vec.__index = Vec\n"
    "local function new(a, b) return setmetatable({ x = a, y = b }, Vec) end\n"
    "function Vec:dot(o) return self.x * o.x + self.y * o.y end\n"
    "function Vec:scale(k) self.x = self.x * k; self.y = self.y * k; return self end\n"
    "Vec.__add = function(a, o) return new(a.x + o.x, a.y + o.y) end\n"
    "function bench() local acc, d = new(0.0, 0.0), 0.0\n"
    "  for i = 0, 19999 do\n"
    "    local v = new(i * 0.5, 1.0)\n"
    "    acc = acc + v\n"
    "    d = d + acc:dot(v) + v:scale(0.5).x end\n"
    "  return d end"};

// A generator drained by foreach and resume, and a coroutine woken once per
// value.
const Workload kCoroutines = {
    u"function count(n) { for (local i = 0; i < n; i++) yield i }\n"
    u"function worker(n) { for (local i = 0; i < n; i++) suspend(i); return -1 }\n"
    u"function bench() { local s = 0\n"
    u"  foreach (v in count(10000)) s += v\n"
    u"  local g = count(10000)\n"
    u"  for (local i = 0; i < 10000; i++) s += resume g\n"
    u"  local t = newthread(worker)\n"
    u"  s += t.call(10000)\n"
    u"  for (local i = 1; i < 10000; i++) s += t.wakeup()\n"
    u"  return s }",
    "local function count(n) return coroutine.wrap(function() for i = 0, n - 1 do coroutine.yield(i) end end) end\n"
    "local function worker(n) for i = 0, n - 1 do coroutine.yield(i) end return -1 end\n"
    "function bench() local s = 0\n"
    "  for v in count(10000) do s = s + v end\n"
    "  local g = count(10000)\n"
    "  for i = 0, 9999 do s = s + g() end\n"
    "  local t = coroutine.create(worker)\n"
    "  local _, v = coroutine.resume(t, 10000)\n"
    "  s = s + v\n"
    "  for i = 1, 9999 do _, v = coroutine.resume(t); s = s + v end\n"
    "  return s end"};

// 100,000 live objects: 50,000 tables, each holding an array, all reachable
// from the root.
const Workload kGcObjects = {
    u"::objects <- []\n"
    u"for (local i = 0; i < 50000; i++) ::objects.append({ id = i, items = [i] })\n"
    u"function bench() {}",
    "objects = {}\n"
    "for i = 1, 50000 do objects[i] = { id = i, items = { i } } end\n"
    "function bench() end"};

// The heap is built once when kGcObjects loads; its `bench` does nothing. Each iteration times one
// full collection in each VM over the same 100,000 reachable objects, held by the global
// `objects`. Nothing is freed, so the timing covers tracing the live set.
void FullCollection(benchmark::State& state) {
  SquirrelVm sq(kGcObjects.squirrel);
  LuaVm lua(kGcObjects.lua);
  if (!sq.ok() || !lua.ok()) {
    state.SkipWithError("a workload does not load");
    return;
  }
  Fastest fastest;
  for (auto _ : state) {
    const double start = Seconds();
    sq_collectgarbage(sq.vm());
    const double middle = Seconds();
    lua_gc(lua.state(), LUA_GCCOLLECT, 0);
    const double end = Seconds();
    fastest.Add(middle - start, end - middle);
  }
  Report(state, fastest);
}

// ---- loading a compiled script of about 0.5 MB ----

// Functions with literals, tables, arrays, defaults and calls, repeated until
// the compiled stream reaches the size.
std::u16string BigSquirrelScript(int functions) {
  // The text is ASCII only, so widening each char to one char16_t unit is exact. Each function
  // gets a default `b` equal to its own index.
  std::string src;
  for (int i = 0; i < functions; ++i) {
    std::string n = std::to_string(i);
    src += "function f" + n + "(a, b = " + n + ") {\n  local t = { name = \"function " + n +
           "\", value = " + n + ", list = [1, 2.5, \"three\"] }\n  if (a > t.value) return a - b\n"
           "  return t.list.len() + a * b + t.value\n}\n";
  }
  return std::u16string(src.begin(), src.end());
}

// Lua has no default-parameter syntax, so `b = b or n` gives the same default as the Squirrel
// version.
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

// A read cursor over one compiled stream; pos never goes past the vector's size.
struct ByteReader {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

// Reads exactly `size` bytes. If fewer remain, it returns -1 and copies nothing; the subtraction
// cannot wrap because pos never exceeds the size.
SQInteger ReadSquirrel(SQUserPointer up, SQUserPointer buffer, SQInteger size) {
  auto* r = static_cast<ByteReader*>(up);
  if (static_cast<size_t>(size) > r->bytes->size() - r->pos) return -1;
  std::memcpy(buffer, r->bytes->data() + r->pos, static_cast<size_t>(size));
  r->pos += static_cast<size_t>(size);
  return size;
}

// Appends each chunk and returns its full size to report that all of it was written.
SQInteger WriteSquirrel(SQUserPointer up, SQUserPointer buffer, SQInteger size) {
  auto* out = static_cast<std::vector<uint8_t>*>(up);
  out->insert(out->end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  return size;
}

// Returns 0 to tell lua_dump the chunk was taken; a nonzero value would stop the dump.
int WriteLua(lua_State*, const void* p, size_t size, void* ud) {
  auto* out = static_cast<std::vector<uint8_t>*>(ud);
  out->insert(out->end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
  return 0;
}

// Hands over the whole remainder as one block without copying, then moves pos to the end. The next
// call therefore reports size 0 and returns nullptr, which ends the load.
const char* ReadLua(lua_State*, void* ud, size_t* size) {
  auto* r = static_cast<ByteReader*>(ud);
  *size = r->bytes->size() - r->pos;
  const char* p = reinterpret_cast<const char*>(r->bytes->data() + r->pos);
  r->pos = r->bytes->size();
  return *size ? p : nullptr;
}

// Only the loading of the already serialized streams is timed. Compiling and dumping happen once,
// before the loop.
void LoadCompiled(benchmark::State& state) {
  constexpr size_t kTargetBytes = 512 * 1024;
  HSQUIRRELVM v = sq_open(1024);
  lua_State* L = luaL_newstate();
  std::vector<uint8_t> sqBytes, luaBytes;
  // The function count grows by half each round (256, 384, 576, 864, …), and both scripts are
  // rebuilt until the Squirrel stream reaches 512 KiB. Lua gets the same count, so its stream size
  // differs and is reported separately.
  for (int functions = 256; sqBytes.size() < kTargetBytes; functions += functions / 2) {
    sqBytes.clear();
    std::u16string src = BigSquirrelScript(functions);
    sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), u"big.nut", SQFalse);
    sq_writeclosure(v, WriteSquirrel, &sqBytes);
    // Drops the compiled closure so the stack does not grow from round to round.
    sq_settop(v, 0);
    luaBytes.clear();
    std::string lsrc = BigLuaScript(functions);
    luaL_loadstring(L, lsrc.c_str());
    lua_dump(L, WriteLua, &luaBytes, 0);
    // Drops the function that luaL_loadstring pushed.
    lua_settop(L, 0);
  }
  Fastest fastest;
  for (auto _ : state) {
    // Fresh readers make every load start at byte 0.
    ByteReader sr{&sqBytes, 0};
    ByteReader lr{&luaBytes, 0};
    const double start = Seconds();
    bool sqLoaded = SQ_SUCCEEDED(sq_readclosure(v, ReadSquirrel, &sr));
    const double middle = Seconds();
    bool luaLoaded = lua_load(L, ReadLua, &lr, "big", "b") == LUA_OK;
    const double end = Seconds();
    // The loaded closures are dropped after the clock reads, so their removal is not timed.
    sq_settop(v, 0);
    lua_settop(L, 0);
    if (!sqLoaded || !luaLoaded) {
      state.SkipWithError("a compiled script does not load");
      // break rather than return, so the counters are still set and both VMs are closed. If the
      // first load fails, both times stay 1e30.
      break;
    }
    fastest.Add(middle - start, end - middle);
  }
  Report(state, fastest);
  // Stream sizes in KiB; for example, 524288 bytes shows as 512.
  state.counters["squirrel_KB"] = static_cast<double>(sqBytes.size()) / 1024;
  state.counters["lua_KB"] = static_cast<double>(luaBytes.size()) / 1024;
  lua_close(L);
  sq_close(v);
}

// Each capture registers Compare with one workload under a name such as Compare/fib.
BENCHMARK_CAPTURE(Compare, fib, kFib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, calls, kCalls)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, float_loop, kFloatLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, table_access, kTableAccess)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, tables, kTables)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, strings, kStrings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, string_search, kStringSearch)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, classes, kClasses)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, coroutines, kCoroutines)->Unit(benchmark::kMillisecond);
BENCHMARK(FullCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadCompiled)->Unit(benchmark::kMillisecond);

}  // namespace
