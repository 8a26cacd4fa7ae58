// Members read and called through free variables, and comparisons that
// decide a branch: every kind of container, and the cases that fall back to
// the full rules (delegates, missing keys, weak references, classes).
local base = { inherited = "from the delegate", function hello() { return "hello " + name } }
local t = delegate base : { name = "t", count = 2 }
local arr = [10, 20, 30]
class Point {
  x = 1; y = 2
  static origin = "origin"
  function sum() { return x + y }
  function _get(key) { return "missing " + key }
}
local pt = Point()
local target = { alive = true }
local refs = { weak = target.weakref(), strong = target }

function readAll() : (t, arr, pt, refs, Point) {
  print(t.name + " " + t.count + "\n")
  print(t.inherited + "\n")
  print(t.hello() + "\n")
  print(arr.len() + " " + arr.top() + "\n")
  print(pt.x + pt.y + " " + pt.sum() + " " + pt.nothing + "\n")
  print(Point.origin + " " + Point.sum.call(pt) + "\n")
  print(refs.weak.alive + " " + (refs.weak == refs.strong) + "\n")
  try { print(t.nokey + "\n") } catch (e) { print("caught: " + e + "\n") }
  try { t.nomethod() } catch (e) { print("caught: " + e + "\n") }
}
readAll()

// The free variable still holds what the fast path read through.
function bump() : (t) { t.count = t.count + 1; return t.count }
bump(); print(bump() + "\n")

// A comparison that takes its branch, for each operator and mixed operands.
local values = [1, 2.5, 3, "a", "b"]
foreach (a in values) foreach (b in values) {
  if (typeof a != typeof b && (typeof a == "string" || typeof b == "string")) continue
  local s = ""
  if (a < b) s += "<"
  if (a <= b) s += "<="
  if (a > b) s += ">"
  if (a >= b) s += ">="
  print(a + " " + b + " " + s + "\n")
}
local n = 0
for (local i = 10; i > 0; i -= 3) n += i
while (n >= 20) n -= 7
print(n + "\n")
try { if (1 < "x") print("no\n") } catch (e) { print("caught: " + e + "\n") }

// A comparison result stored over the last reference in a register lets the
// object go at once.
function dropInTemp() {
  local w = null
  {
    local obj = {}
    w = obj.weakref()
    obj = null
  }
  print((w.ref() == null) + "\n")
}
dropInTemp()

// Assignments through free variables, one statement after another and one
// whose value is used; a missing key and a class's _set take the full rules.
class Guarded { v = 0; function _set(key, value) { throw "no " + key } }
local cells = { a = 0, b = 0 }, guarded = Guarded()
function assignAll() : (cells, guarded) {
  cells.a = 1; cells.b = cells.a + 1
  local both = (cells.a = 5) + cells.b
  print(cells.a + " " + cells.b + " " + both + "\n")
  try { cells.c = 3 } catch (e) { print("caught: " + e + "\n") }
  try { guarded.w = 3 } catch (e) { print("caught: " + e + "\n") }
  guarded.v = 4; print(guarded.v + "\n")
}
assignAll()

// The container of an assignment statement goes as soon as the statement
// ends, also when the next one starts by loading a constant over it.
function assignToTemporary() {
  local store = [{ x = 0 }]
  local w = store[0].weakref()
  local take = function() : (store) { return store.pop() }
  take().x = 5
  local after = 1
  print((w.ref() == null) + " " + after + "\n")
}
assignToTemporary()

// Free variables live in the closure itself: one taken from the creator's
// own free variables, one read by a generator across its yields, a closure
// bound to an environment, the listing of a frame's free variables, and an
// object that only a free variable holds, released with the closure.
local shared = { n = 1 }
function makeNested() : (shared) {
  return function(k) : (shared) { return function() : (shared, k) { return shared.n + k } }
}
print(makeNested()(10)() + "\n")
function counter() : (shared) { for (local i = 0; i < 3; i++) { shared.n += i; yield shared.n } }
foreach (v in counter()) print(v + " ")
print("\n")
local adder = function(x) : (shared) { return x + shared.n }
local twin = adder.bindenv({})
shared.n = 100
print(adder(1) + " " + twin(2) + "\n")
function listOuters() : (shared, adder) {
  local locals = getstackinfos(1).locals
  print((locals.shared == shared) + " " + (locals.adder == adder) + "\n")
}
listOuters()
local only = { payload = true }
local seenOnly = only.weakref()
local keeper = function() : (only) { return only.payload }
only = null
print(keeper() + " " + (seenOnly.ref() == null) + "\n")
keeper = null
print((seenOnly.ref() == null) + "\n")
