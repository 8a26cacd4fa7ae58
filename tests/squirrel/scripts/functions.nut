function add(a, b = 10, c = 100) { return a + b + c }
print(add(1))
print(add(1, 2))
print(add(1, 2, 3))
try { add() } catch (e) { print(e) }
try { add(1, 2, 3, 4) } catch (e) { print(e) }
// Defaults are evaluated when the function expression is evaluated.
::counter <- 0
function makeDefault() { counter++; return counter }
local g = function(x = makeDefault()) { return x }
print(g() + " " + g() + " " + counter)
// Varargs
function va(first, ...) {
  local s = first + ":" + vargc
  for (local i = 0; i < vargc; i++) s += " " + vargv[i]
  return s
}
print(va(1))
print(va(1, 2, 3))
try { va() } catch (e) { print(e) }
function noVarargs() { return vargv[0] }
try { noVarargs() } catch (e) { print(e) }
function badIndex(...) { return vargv["x"] }
try { badIndex(1) } catch (e) { print(e) }
function outOfRange(...) { return vargv[3] }
try { outOfRange(1) } catch (e) { print(e) }
// Free variables are copied when the closure is made.
local x = 1
local captured = function() : (x) { return x }
x = 2
print(captured())
function makeCounter(start) {
  local n = start
  return function() : (n) { return n * 2 }
}
print(makeCounter(21)())
// Nested closures pass free variables down.
local outer = 5
local level1 = function() : (outer) {
  return function() : (outer) { return outer + 1 }
}
print(level1()())
// Without a free-variable list an enclosing local is not visible: the name is
// looked up in `this` (here the root table).
::shadowed <- "global"
local shadowed = "local"
local noCapture = function() { return shadowed }
print(noCapture())
// `this` binding
local obj = { v = 7, get = function() { return this.v } }
print(obj.get())
local detached = obj.get
::v <- "root v"
print(detached())
print(obj.get.call({ v = "explicit" }))
print(obj.get.pcall({ v = "pcall" }))
print(add.acall([null, 1, 1, 1]))
print(add.pacall([null, 2]))
try { add.call() } catch (e) { print(e) }
// Recursion and deep tail calls
function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) }
print(fact(10))
function loop(n, acc) { if (n == 0) return acc; return loop(n - 1, acc + 1) }
print(loop(100000, 0))
function deep(n) { if (n == 0) return 0; return 1 + deep(n - 1) }
print(deep(5000))
// Calling non-functions
try { local n = null; n() } catch (e) { print(e) }
try { (5)() } catch (e) { print(e) }
print(typeof add)
print(typeof print)
local infos = add.getinfos()
print(infos.name + " " + infos.parameters.len() + " " + infos.native)
print(va.getinfos().parameters.top())
print(print.getinfos().native)
print(compilestring("return 6 * 7")())
function sum(a, b) { return a + b }
print(sum.call(null, 1, 2))
print(::sum(3, 4))
