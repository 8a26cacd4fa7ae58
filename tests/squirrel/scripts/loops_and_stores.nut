// Counted loops whose increment jumps straight back into a `<` condition,
// and stores of an arithmetic result into a member or element: the common
// cases and every one that falls back to the full rules.

// Post- and pre-increment, nested loops, a counter that turns into a float
// or a string on the way, and a condition on another variable than the one
// incremented.
local out = ""
for (local i = 0; i < 4; i++) out += i
for (local i = 0; i < 4; ++i) out += i
print(out + "\n")
out = ""
for (local i = 0; i < 3; i++) for (local j = 0; j < i; j++) out += i + "" + j + " "
print(out + "\n")
out = ""
for (local i = 0; i < 3; i++) { out += i + " "; if (i == 1) i = 1.5 }
print(out + "\n")
out = ""
for (local i = 0.25; i < 2; i++) out += i + " "
print(out + "\n")
local j = 0
for (local i = 10; j < 3; i++) { j++; out = i }
print(out + " " + j + "\n")
try {
  for (local i = 0; i < 3; i++) if (i == 2) i = "two"
} catch (e) { print("caught: " + e + "\n") }
local wrapped = 0
for (local i = 2147483646; i < 2147483647; i++) wrapped++
print(wrapped + "\n")

// Every operator on integers and floats stored into a table slot, an array
// element and an instance field, as a statement and as an expression.
class Cell { v = 0 }
local t = { v = 0 }, arr = [0, 0], cell = Cell()
local a = 7, b = 2, x = 7.5, y = 2.0
t.v = a + b; arr[0] = a - b; cell.v = a * b; print(t.v + " " + arr[0] + " " + cell.v + "\n")
t.v = a / b; arr[1] = a % b; cell.v = x / y; print(t.v + " " + arr[1] + " " + cell.v + "\n")
t.v = x + y; arr[0] = x - y; cell.v = x * b; print(t.v + " " + arr[0] + " " + cell.v + "\n")
local r = (t.v = a * b) + (arr[1] = b - a)
print(r + " " + t.v + " " + arr[1] + "\n")
t.v = 2147483647 + a
print(t.v + "\n")

// Operands the arithmetic does not take directly: strings, a float modulo, a
// division by zero, and a metamethod whose result is stored.
class Vec {
  x = 0; constructor(v) { x = v }
  function _add(o) { return Vec(x + o.x) }
}
local holder = { s = "a", f = 0.0, vec = null }
holder.s = holder.s + 1; holder.f = x % y; holder.vec = Vec(1) + Vec(2)
print(holder.s + " " + holder.f + " " + holder.vec.x + "\n")
try { holder.f = a / 0 } catch (e) { print("caught: " + e + "\n") }
print(holder.f + "\n")

// Stores the slot lookup cannot take: a missing key, an index out of range,
// a class's _set, a delegate's slot, and a string's character.
class Guard { function _set(k, v) { print("set " + k + " " + v + "\n"); return v } }
local guard = Guard()
guard.w = a + b
try { t.missing = a + b } catch (e) { print("caught: " + e + "\n") }
try { arr[5] = a + b } catch (e) { print("caught: " + e + "\n") }
local base = { inherited = 1 }
local child = delegate base : {}
child.inherited = a + b
print(child.inherited + " " + base.inherited + " " + child.len() + "\n")
try { local s = "abc"; s[0] = a + b } catch (e) { print("caught: " + e + "\n") }

// The store releases what the slot held: the last reference goes at once.
local victim = { v = {} }
local seen = victim.v.weakref()
victim.v = a + b
print((seen.ref() == null) + " " + victim.v + "\n")

// A constant, the arithmetic that takes it and the store of its result run
// as one: every operator on an integer and a float in a table slot, an array
// element and an instance field, as a statement and as an expression.
local ct = { i = 7, f = 7.5 }, carr = [7, 7.5], ccell = Cell()
ccell.v = 7
ct.i = ct.i + 2; ct.f = ct.f + 2; carr[0] = carr[0] - 2; carr[1] = carr[1] - 2; ccell.v = ccell.v * 3
print(ct.i + " " + ct.f + " " + carr[0] + " " + carr[1] + " " + ccell.v + "\n")
ct.i = ct.i / 2; ct.f = ct.f / 2; carr[0] = carr[0] % 3; carr[1] = carr[1] * 2; ccell.v = ccell.v - 1
print(ct.i + " " + ct.f + " " + carr[0] + " " + carr[1] + " " + ccell.v + "\n")
local cr = (ct.i = ct.i + 1) * 10
print(cr + " " + ct.i + "\n")
ct.i = 2147483647; ct.i = ct.i + 1; ct.f = ct.f % 2; carr[0] = carr[0] / -1
print(ct.i + " " + ct.f + " " + carr[0] + "\n")

// What the full rules decide: a division by zero, a string, metamethods of
// an instance and of a delegate (one that throws, one that grows the stack),
// a missing key, an index out of range and a class's _get and _set.
try { ct.i = ct.i / 0 } catch (e) { print("caught: " + e + "\n") }
try { ct.i = ct.i % 0 } catch (e) { print("caught: " + e + "\n") }
print(ct.i + "\n")
ct.s <- "a"; ct.s = ct.s + 1
print(ct.s + "\n")
function depth(n) { return n == 0 ? 0 : 1 + depth(n - 1) }
class Num {
  n = 0; constructor(v) { n = v }
  function _add(o) { return Num(n + o) }
  function _sub(o) { return Num(n - o - depth(300)) }
  function _mul(o) { throw "no product" }
}
local box = { num = Num(4), d = delegate { function _add(o) { return "added " + o } } : {} }
box.num = box.num + 3; print(box.num.n + "\n")
box.num = box.num - 3; print(box.num.n + "\n")
try { box.num = box.num * 2 } catch (e) { print("caught: " + e + "\n") }
box.d = box.d + 5; print(box.d + "\n")
try { ct.nokey = ct.i + 1 } catch (e) { print("caught: " + e + "\n") }
try { carr[5] = carr[0] + 1 } catch (e) { print("caught: " + e + "\n") }
class Proxy {
  function _get(k) { return 10 }
  function _set(k, v) { ::print("set " + k + " " + v + "\n"); return v }
}
local proxy = Proxy()
proxy.q = proxy.q + 5

// The store releases what the slot held at once.
local victim2 = { v = {} }, n2 = 3
local seen2 = victim2.v.weakref()
victim2.v = n2 + 1
print((seen2.ref() == null) + " " + victim2.v + "\n")

// A constant that the operation's result goes over at once (an argument, a
// condition) still reaches the full rules whole: metamethods, strings, a
// division by zero, a float bitwise operand, comparisons that fail.
class Meter {
  v = 0; constructor(x) { v = x }
  function _sub(o) { return "sub " + o }
  function _mul(o) { return "mul " + o }
}
function show(x) { print(x + "\n") }
local meter = Meter(3), seven = 7, half = 0.5, word = "w"
show(meter - 1); show(meter * 2.5); show(word + 1); show(seven & 6)
for (local i = 0; i < 2; i++) show(meter - i)
try { show(word - 1) } catch (e) { print("caught: " + e + "\n") }
try { show(seven / 0) } catch (e) { print("caught: " + e + "\n") }
try { show(half & 1) } catch (e) { print("caught: " + e + "\n") }
try { if (word < 3) show("wrong") } catch (e) { print("caught: " + e + "\n") }
try { if (meter < 5) show("wrong") } catch (e) { print("caught: " + e + "\n") }
