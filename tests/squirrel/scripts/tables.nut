// `<-` creates a slot, `=` only changes an existing one.
local t = {}
t.a <- 1
t.a = 2
print(t.a + "\n")
try { t.b = 3 } catch (e) { print(e + "\n") }
try { print(t.missing + "\n") } catch (e) { print(e + "\n") }
try { print(t[5] + "\n") } catch (e) { print(e + "\n") }
try { t[null] <- 1 } catch (e) { print(e + "\n") }
t[1] <- "int"
t[1.0] <- "float"
t[true] <- "bool"
print(t[1] + " " + t[1.0] + " " + t[true] + "\n")
print(t.len() + "\n")
print(("a" in t) + "\n")
print(("zz" in t) + "\n")
print(delete t.a + "\n")
print(("a" in t) + "\n")
try { delete t.a } catch (e) { print(e + "\n") }
// Globals: assignment needs an existing slot; `::` reaches the root table.
try { undefinedGlobal = 1 } catch (e) { print(e + "\n") }
::created <- 10
created = 11
print(created + "\n")
print(::created + "\n")
function setGlobal() { created = 12 }
setGlobal()
print(created + "\n")
// Construction order and iteration order follow the node layout.
local order = { one = 1, two = 2, three = 3, four = 4, five = 5 }
local keys = ""
foreach (k, v in order) keys += k + "=" + v + " "
print(keys + "\n")
local nums = {}
for (local i = 0; i < 10; i++) nums[i] <- i * i
local line = ""
foreach (k, v in nums) line += k + ":" + v + " "
print(line + "\n")
local ctor = { [1] = "one", ["two"] = 2, function f() { return "f" } }
print(ctor[1] + ctor.two + ctor.f() + "\n")
// Raw access and default delegate methods
print(t.rawget(1) + "\n")
t.rawset("r", 5)
print(t.rawin("r") + "\n")
print(t.rawdelete("r") + "\n")
print(t.rawdelete("r") + "\n")
try { t.rawget("nope") } catch (e) { print(e + "\n") }
local c = clone order
c.one = 100
print(order.one + " " + c.one + "\n")
c.clear()
print(c.len() + "\n")
// Delegates
local base = { greet = function() { return "hi from base" }, shared = 1 }
local child = delegate base : { own = 2 }
print(child.greet() + "\n")
print(child.shared + "\n")
print(("shared" in child) + "\n")
print(child.rawin("shared") + "\n")
print((child.parent == base) + "\n")
child.shared = 5
print(base.shared + "\n")
try { delegate child : base } catch (e) { print(e + "\n") }
try { delegate 1 : {} } catch (e) { print(e + "\n") }
try { delegate {} : [] } catch (e) { print(e + "\n") }
try { print([].parent + "\n") } catch (e) { print(e + "\n") }
// Metamethods live in the delegate.
local meta = {
  _get = function(k) { return "got " + k }
  _set = function(k, v) { ::print("set " + k + " to " + v + "\n") }
  _add = function(o) { return "added " + o }
  _typeof = function() { return "custom" }
  _tostring = function() { return "<object>" }
  _call = function(self, x) { return "called with " + x }
  _cmp = function(o) { return 0 }
  _newslot = function(k, v) { ::print("newslot " + k + "\n") }
  _delslot = function(k) { return "deleted " + k }
}
local obj = delegate meta : {}
print(obj.anything + "\n")
obj.field = 3
print(obj + 1 + "\n")
print(typeof obj + "\n")
print("" + obj + "\n")
print(obj(7) + "\n")
print((obj <= {}) + "\n")
obj.newkey <- 1
print(delete obj.x + "\n")
print(obj.len() + "\n")
// Inside a metamethod `this` is the object, so unqualified names go through
// its _get first: globals need `::`.
local shadow = delegate { _get = function(k) { return 42 } } : {}
shadow.probe <- function() { return print }
print(shadow.probe() + "\n")
// Commas between slots are optional.
local spacedTable = { a = 1 b = 2 c = "three" function f() { return a + b } [4] = "four" }
print(spacedTable.a + spacedTable.b + " " + spacedTable.c + " " + spacedTable.f() + " " + spacedTable[4] + "\n")
// Compound assignments to members of `this`: numbers of a table and of an
// instance, a string that takes the full rules, a missing member, and the
// value of the assignment used at once.
class Counter { n = 0; function add(d) { n += d; n *= 2; return n } }
local tally = { n = 1, s = "a", function step(d) { n += d; s += d; return (n -= 1) + " " + s } }
local counter = Counter()
print(tally.step(2) + " " + tally.step(0.5) + " " + counter.add(3) + " " + counter.add(1) + "\n")
try { ({ function bad() { missing += 1 } }).bad() } catch (e) { print("caught: " + e + "\n") }
