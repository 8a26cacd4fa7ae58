// Weak references: shared per object, cleared when the object dies, and
// dereferenced when read from containers.
local t = { name = "target" }
local w = t.weakref()
print(typeof w + " " + (w == t.weakref()) + " " + w.ref().name)
print(typeof w.weakref())
// Values and numbers are their own weak references.
local i = 5, fl = 1.5, bo = true
print(i.weakref() + " " + fl.weakref() + " " + bo.weakref())
// Containers hand out the object, locals keep the weak reference.
local holder = { ref = w }, list = [w], local_copy = w
print(holder.ref.name + " " + list[0].name + " " + typeof local_copy)
foreach (v in list) print("foreach " + v.name)
class Keeper { slot = null; static shared = null }
local k = Keeper()
k.slot = w
print(k.slot.name)
t = null
print(w.ref() + " " + holder.ref + " " + list[0] + " " + k.slot)
// Strings, arrays, closures, classes and instances have weak references too.
local kinds = ["text", [1], function() {}, Keeper, k, newthread(function() {})]
foreach (o in kinds) print(typeof o.weakref().ref())
// bindenv keeps its environment weakly.
local env = { v = "from env" }
function getv() { return this.v }
local bound = getv.bindenv(env)
print(bound())
print(getv.call({ v = "plain" }) + " " + bound.call({ v = "ignored" }))
env = null
try { print(bound()) } catch (e) { print(e) }
local instEnv = Keeper()
instEnv.slot = "in instance"
print(function() { return slot }.bindenv(instEnv)())
try { getv.bindenv(5) } catch (e) { print(e) }
