// Names a method's `this` does not have fall back to the root table, after
// everything on `this` that could answer: members, _get, delegates and the
// default delegate of its type.
::counter <- 10
function whoami() { return typeof this }
::getclass <- function() { return "root getclass" }
::len <- function() { return "root len" }
::target <- { v = "through weakref" }
::targetRef <- ::target.weakref()
class Plain {
  field = 1
  function read() { return counter + field }
  function call() { return whoami() }
  function shadowed() { return getclass() == Plain }
  function weak() { return targetRef.v }
  function missing() { return nowhere }
}
local p = Plain()
print(p.read() + " " + p.call() + " " + p.shadowed() + " " + p.weak() + "\n")
try { p.missing() } catch (e) { print(e + "\n") }
class Answering {
  function _get(k) { return "_get " + k }
  function read() { return counter }
}
print(Answering().read() + "\n")
local table = {
  function read() { return counter }
  function call() { return whoami() }
  function shadowed() { return typeof len }
}
print(table.read() + " " + table.call() + " " + table.shadowed() + " " + table.len() + "\n")
local withDelegate = delegate { counter = "from delegate" } : { function read() { return counter } }
print(withDelegate.read() + "\n")
// The same names read again after the root slot changed.
::counter <- 20
print(p.read() + " " + table.read() + "\n")
for (local i = 0; i < 3; i++) ::counter += p.read()
print(::counter + "\n")
