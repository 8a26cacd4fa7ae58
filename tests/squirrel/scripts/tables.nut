// `<-` creates a slot, `=` only changes an existing one.
local t = {}
t.a <- 1
t.a = 2
print(t.a)
try { t.b = 3 } catch (e) { print(e) }
try { print(t.missing) } catch (e) { print(e) }
try { print(t[5]) } catch (e) { print(e) }
try { t[null] <- 1 } catch (e) { print(e) }
t[1] <- "int"
t[1.0] <- "float"
t[true] <- "bool"
print(t[1] + " " + t[1.0] + " " + t[true])
print(t.len())
print("a" in t)
print("zz" in t)
print(delete t.a)
print("a" in t)
try { delete t.a } catch (e) { print(e) }
// Globals: assignment needs an existing slot; `::` reaches the root table.
try { undefinedGlobal = 1 } catch (e) { print(e) }
::created <- 10
created = 11
print(created)
print(::created)
function setGlobal() { created = 12 }
setGlobal()
print(created)
// Construction order and iteration order follow the node layout.
local order = { one = 1, two = 2, three = 3, four = 4, five = 5 }
local keys = ""
foreach (k, v in order) keys += k + "=" + v + " "
print(keys)
local nums = {}
for (local i = 0; i < 10; i++) nums[i] <- i * i
local line = ""
foreach (k, v in nums) line += k + ":" + v + " "
print(line)
local ctor = { [1] = "one", ["two"] = 2, function f() { return "f" } }
print(ctor[1] + ctor.two + ctor.f())
// Raw access and default delegate methods
print(t.rawget(1))
t.rawset("r", 5)
print(t.rawin("r"))
print(t.rawdelete("r"))
print(t.rawdelete("r"))
try { t.rawget("nope") } catch (e) { print(e) }
local c = clone order
c.one = 100
print(order.one + " " + c.one)
c.clear()
print(c.len())
// Delegates
local base = { greet = function() { return "hi from base" }, shared = 1 }
local child = delegate base : { own = 2 }
print(child.greet())
print(child.shared)
print("shared" in child)
print(child.rawin("shared"))
print(child.parent == base)
child.shared = 5
print(base.shared)
try { delegate child : base } catch (e) { print(e) }
try { delegate 1 : {} } catch (e) { print(e) }
try { delegate {} : [] } catch (e) { print(e) }
try { print([].parent) } catch (e) { print(e) }
// Metamethods live in the delegate.
local meta = {
  _get = function(k) { return "got " + k }
  _set = function(k, v) { ::print("set " + k + " to " + v) }
  _add = function(o) { return "added " + o }
  _typeof = function() { return "custom" }
  _tostring = function() { return "<object>" }
  _call = function(self, x) { return "called with " + x }
  _cmp = function(o) { return 0 }
  _newslot = function(k, v) { ::print("newslot " + k) }
  _delslot = function(k) { return "deleted " + k }
}
local obj = delegate meta : {}
print(obj.anything)
obj.field = 3
print(obj + 1)
print(typeof obj)
print("" + obj)
print(obj(7))
print(obj <= {})
obj.newkey <- 1
print(delete obj.x)
print(obj.len())
// Inside a metamethod `this` is the object, so unqualified names go through
// its _get first: globals need `::`.
local shadow = delegate { _get = function(k) { return 42 } } : {}
shadow.probe <- function() { return print }
print(shadow.probe())
