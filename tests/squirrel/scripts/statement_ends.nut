// A `;` ends the statement before it, whatever that statement's last token
// was, and what follows on the same line is the next statement.

// The same sequences written straight into this file, at the top level and in
// blocks, so that they also go through the build-time compiler.
local top = {}; print("top table\n")
local topa = {a = 1}; print("top a " + topa.a + "\n");
local topn = {a = {b = 2}}; local topu = 3; print("top nested " + topn.a.b + topu + "\n")
if (true) { local inner = {}; inner.k <- 4; print("block " + inner.k + "\n") }
function helper() { local t = {}; t.h <- 5; return t.h; }
print("helper " + helper() + "\n")

// Globals the cases call.
c <- true
function f(...) { print("f ") }
function g() { print("g ") }
class Shelf {
  constructor(cap) { items = {}; capacity = cap; log = []; }
  items = null; capacity = 0; log = null
}

local cases = [
  "local t = {}; print(\"x \")",
  "local t = {a=1}; print(\"e \");",
  "local t = {}; local u = 1; print(u + \" \")",
  "local t = {}; t.a <- 1; f()",
  "if (c) { local t = {}; print(\"v \") }",
  "local s = Shelf(3); print(s.capacity + \" \" + typeof s.items + \" \" + s.log.len() + \" \")",
  "switch (2) { case 2: local t = {k = 9}; return t.k; }",
  "local t = [1]; print(\"u \")",
  "local t = {a = {b = 1}}; print(t.a.b + \" \")",
  "f({}); g()",
  "local r = function() { return {r = 5}; }; print(r().r + \" \")",
  "local d = {q = 7}; local t = delegate d : {}; print(t.q + \" \")",
  "class A </ a = 1 /> { x = 1 }; print(A.getattributes(null).a + \" \")",
  "local k = class { y = 2; z = 3 }; print(k().z + \" \")",
  "if (c) { local t = {}; t.x <- 6; print(t.x + \" \"); local u = {} }",
  "{ local t = {a = 1} }; print(\"w \")",
  "local a = 1;; print(a + \" \")",
  "local t = {}; ; print(\"y \")",
]

// The case with a line break after each "; ".
function twin(src) {
  local out = ""
  local from = 0
  local at = src.find("; ")
  while (at != null) {
    out += src.slice(from, at + 1) + "\n"
    from = at + 2
    at = src.find("; ", from)
  }
  return out + src.slice(from)
}

// Each case prints its number (with "n" for its twin), what it printed and
// what it returned.
foreach (i, src in cases) {
  foreach (run in [[i + "", src], [i + "n", twin(src)]]) {
    print(run[0] + ": ")
    try {
      local result = compilestring(run[1])()
      print((result == null ? "" : "returned " + result) + "\n")
    } catch (e) {
      print("error " + e + "\n")
    }
  }
}
