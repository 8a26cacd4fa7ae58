// Weak references: shared per object, cleared when the object dies, and
// dereferenced when read from containers.
local t = { name = "target" }
local w = t.weakref()
print(typeof w + " " + (w == t.weakref()) + " " + w.ref().name + "\n")
print(typeof w.weakref() + "\n")
// Values and numbers are their own weak references.
local i = 5, fl = 1.5, bo = true
print(i.weakref() + " " + fl.weakref() + " " + bo.weakref() + "\n")
// Containers hand out the object, locals keep the weak reference.
local holder = { ref = w }, list = [w], local_copy = w
print(holder.ref.name + " " + list[0].name + " " + typeof local_copy + "\n")
foreach (v in list) print("foreach " + v.name + "\n")
class Keeper { slot = null; static shared = null }
local k = Keeper()
k.slot = w
print(k.slot.name + "\n")
t = null
print(w.ref() + " " + holder.ref + " " + list[0] + " " + k.slot + "\n")
// Strings, arrays, closures, classes and instances have weak references too.
local kinds = ["text", [1], function() {}, Keeper, k, newthread(function() {})]
foreach (o in kinds) print(typeof o.weakref().ref() + "\n")
// bindenv keeps its environment weakly.
local env = { v = "from env" }
function getv() { return this.v }
local bound = getv.bindenv(env)
print(bound() + "\n")
print(getv.call({ v = "plain" }) + " " + bound.call({ v = "ignored" }) + "\n")
env = null
try { print(bound() + "\n") } catch (e) { print(e + "\n") }
local instEnv = Keeper()
instEnv.slot = "in instance"
print(function() { return slot }.bindenv(instEnv)() + "\n")
try { getv.bindenv(5) } catch (e) { print(e + "\n") }
// An object goes when its last variable lets it go, also when a finished
// expression left it in a register above the live ones (here the loop value
// and the container of a foreach in a block with locals).
local held = {}, heldRef = held.weakref()
local slot = { v = {} }, slotRef = slot.v.weakref()
if (true) {
  local a, b, c, d
  foreach (v in [held, slot.v]) {}
}
held = null
print((heldRef.ref() == null) + "\n")
slot.v = null
print((slotRef.ref() == null) + "\n")
// The same when the assignment is a loop's step, which runs after the body.
local stepRef = null
for (local obj = {}, n = 0; n < 1; n++, obj = null) {
  if (obj) stepRef = obj.weakref()
  local a, b, c
  foreach (v in [obj]) {}
}
print((stepRef.ref() == null) + "\n")
