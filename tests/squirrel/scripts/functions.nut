function add(a, b = 10, c = 100) { return a + b + c }
print(add(1) + "\n")
print(add(1, 2) + "\n")
print(add(1, 2, 3) + "\n")
try { add() } catch (e) { print(e + "\n") }
try { add(1, 2, 3, 4) } catch (e) { print(e + "\n") }
// Defaults are evaluated when the function expression is evaluated.
::counter <- 0
function makeDefault() { counter++; return counter }
local g = function(x = makeDefault()) { return x }
print(g() + " " + g() + " " + counter + "\n")
// Varargs
function va(first, ...) {
  local s = first + ":" + vargc
  for (local i = 0; i < vargc; i++) s += " " + vargv[i]
  return s
}
print(va(1) + "\n")
print(va(1, 2, 3) + "\n")
try { va() } catch (e) { print(e + "\n") }
function noVarargs() { return vargv[0] }
try { noVarargs() } catch (e) { print(e + "\n") }
function badIndex(...) { return vargv["x"] }
try { badIndex(1) } catch (e) { print(e + "\n") }
function outOfRange(...) { return vargv[3] }
try { outOfRange(1) } catch (e) { print(e + "\n") }
// Free variables are copied when the closure is made.
local x = 1
local captured = function() : (x) { return x }
x = 2
print(captured() + "\n")
function makeCounter(start) {
  local n = start
  return function() : (n) { return n * 2 }
}
print(makeCounter(21)() + "\n")
// Nested closures pass free variables down.
local outer = 5
local level1 = function() : (outer) {
  return function() : (outer) { return outer + 1 }
}
print(level1()() + "\n")
// Without a free-variable list an enclosing local is not visible: the name is
// looked up in `this` (here the root table).
::shadowed <- "global"
local shadowed = "local"
local noCapture = function() { return shadowed }
print(noCapture() + "\n")
// `this` binding
local obj = { v = 7, get = function() { return this.v } }
print(obj.get() + "\n")
local detached = obj.get
::v <- "root v"
print(detached() + "\n")
print(obj.get.call({ v = "explicit" }) + "\n")
print(obj.get.pcall({ v = "pcall" }) + "\n")
print(add.acall([null, 1, 1, 1]) + "\n")
print(add.pacall([null, 2]) + "\n")
try { add.call() } catch (e) { print(e + "\n") }
// Recursion and deep tail calls
function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) }
print(fact(10) + "\n")
function loop(n, acc) { if (n == 0) return acc; return loop(n - 1, acc + 1) }
print(loop(100000, 0) + "\n")
function deep(n) { if (n == 0) return 0; return 1 + deep(n - 1) }
print(deep(5000) + "\n")
// Calling non-functions
try { local n = null; n() } catch (e) { print(e + "\n") }
try { (5)() } catch (e) { print(e + "\n") }
print(typeof add + "\n")
print(typeof print + "\n")
local infos = add.getinfos()
print(infos.name + " " + infos.parameters.len() + " " + infos.native + "\n")
print(va.getinfos().parameters.top() + "\n")
print(print.getinfos().native + "\n")
print(compilestring("return 6 * 7")() + "\n")
function sum(a, b) { return a + b }
print(sum.call(null, 1, 2) + "\n")
print(::sum(3, 4) + "\n")
// Commas between arguments are optional.
print(sum(1 2) + " " + sum(sum(1, 2) 3) + " " + sum("a" + "b", -1) + "\n")
// ++ and -- on a free variable work on the function's copy; the captured
// value stays as it was.
function counterFrom(x) {
  return function() : (x) { local r = x++; local s = --x; return r + " " + s + " " + ++x + " " + x }
}
print(counterFrom(5)() + "\n")
