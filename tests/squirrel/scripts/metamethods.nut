// Every metamethod of classes, plus table and delegate metamethods.
class Vec {
  x = 0; y = 0
  constructor(a, b) { x = a; y = b }
  function _add(o) { return Vec(x + o.x, y + o.y) }
  function _sub(o) { return Vec(x - o.x, y - o.y) }
  function _mul(s) { return Vec(x * s, y * s) }
  function _div(s) { return Vec(x / s, y / s) }
  function _modulo(s) { return Vec(x % s, y % s) }
  function _unm() { return Vec(-x, -y) }
  function _cmp(o) { return x - o.x }
  function _tostring() { return "(" + x + "," + y + ")" }
  function _typeof() { return "Vec" }
}
local p = Vec(1, 2), q = Vec(3, 4)
print(p + q + "\n"); print(p - q + "\n"); print(p * 3 + "\n"); print(q / 2 + "\n"); print(q % 2 + "\n"); print(-p + "\n")
print((p < q) + "\n"); print((p >= q) + "\n"); print(typeof p + "\n"); print("text " + p + "\n")
local sorted = [q, p, Vec(2, 0)]
sorted.sort()
print(sorted[0] + " " + sorted[1] + " " + sorted[2] + "\n")
// Only the left operand's metamethod is used.
try { print(2 * p + "\n") } catch (e) { print(e + "\n") }
// _get/_set/_newslot/_delslot/_nexti/_call/_cloned on a class.
class Bag {
  data = null
  constructor() { data = {} }
  function _get(k) { if (k in data) return data[k]; throw "no " + k }
  function _set(k, v) { if (!(k in data)) throw "cannot set"; data[k] = v }
  function _newslot(k, v) { data[k] <- v }
  function _delslot(k) { local v = data[k]; delete data[k]; return "deleted " + v }
  function _nexti(prev) {
    if (prev == null) return "a"
    if (prev == "a") return "b"
    return null
  }
  function _call(self, x) { return "called with " + x + " this " + typeof self }
  function _cloned(orig) { data = clone orig.data; data.cloned <- true }
}
local b = Bag()
b.a <- 1
b.b <- 2
print(b.a + b.b + "\n")
b.a = 10
print(b.a + "\n")
try { b.zz = 1 } catch (e) { print(e + "\n") }
try { print(b.missing + "\n") } catch (e) { print(e + "\n") }
print(delete b.b + "\n")
b.b <- 3
foreach (k, v in b) print(k + "=" + v + "\n")
print(b(5) + "\n")
local c = clone b
print(c.cloned + " " + ("cloned" in b.data) + "\n")
// A _nexti key that cannot be read.
class BadIter { function _nexti(prev) { return prev == null ? "nothing" : null } }
try { foreach (k, v in BadIter()) print(k + "\n") } catch (e) { print(e + "\n") }
class ThrowingIter { function _nexti(prev) { throw "x" } }
try { foreach (k in ThrowingIter()) {} } catch (e) { print(e + "\n") }
// A failing metamethod falls back to the plain behaviour.
class Failing {
  function _tostring() { throw "no text" }
  function _cmp(o) { return "not a number" }
  function _add(o) { throw "no add" }
  function _unm() { throw "no unm" }
  function _typeof() { throw "no typeof" }
}
local f = Failing()
print(typeof f + "\n")
try { print(f + 1 + "\n") } catch (e) { print(e + "\n") }
try { print(-f + "\n") } catch (e) { print(e + "\n") }
try { print((f < Failing()) + "\n") } catch (e) { print(e + "\n") }
print(typeof f.tostring() + "\n")
// _newmember and _inherited on classes.
class Tracker {
  static log = []
  function _inherited(attrs) { log.append("inherited " + (attrs ? attrs.tag : "null")) }
  function _newmember(k, v, attrs) { log.append(k + (attrs ? " with attributes" : "")) }
}
class Sub extends Tracker </ tag = "sub" /> {
  </ hidden = true /> x = 1
  function f() {}
}
class Plain extends Tracker {}
foreach (l in Tracker.log) print(l + "\n")
print(("x" in Sub) + " " + ("f" in Sub) + "\n")
// _newmember that fails lets the member through.
class Picky {
  function _newmember(k, v, attrs) { if (k == "keep") throw "refuse" }
  keep = 1
  drop = 2
}
print(("keep" in Picky) + " " + ("drop" in Picky) + "\n")
// Table delegates: metamethods are raw slots of the immediate delegate.
local proto = {
  function _get(k) { return "default " + k }
  function _set(k, v) { ::setlog <- k + "=" + v }
  function _newslot(k, v) { ::newslotlog <- k }
  function _delslot(k) { return "del " + k }
  function _add(o) { return "added " + o }
  function _call(self, a, b) { return a + b }
  function _tostring() { return "a table" }
  function _cloned(orig) { ::clonedlog <- "cloned" }
  function _typeof() { return "special" }
  known = 1
}
local t = delegate proto : { own = 2 }
print(t.own + " " + t.known + " " + t.missing + "\n")
t.missing = 5
print(setlog + "\n")
t.fresh <- 1
print(newslotlog + " " + ("fresh" in t) + "\n")
print(delete t.own + "\n")
print(t + 1 + "\n")
print(t(3, 4) + "\n")
print(t + "\n")
print(typeof t + "\n")
local t2 = clone t
print(clonedlog + " " + (t2.parent == proto) + "\n")
print(t.len() + "\n")
// Arithmetic metamethods behave as calls of their own: an error that leaves
// one fails the operator, they nest at most 100 deep and cannot suspend, and
// their result lands where the operator's would.
class Deep { function _add(n) { return n > 0 ? this + (n - 1) : "bottom" } }
print(Deep() + 50 + "\n")
try { print(Deep() + 200 + "\n") } catch (e) { print(e + "\n") }
function fails(o) { throw "deep failure" }
function half(o) { return o / 2 }
class Ops {
  function _sub(o) { try { throw "inner" } catch (e) { return "caught " + e + " " + o } }
  function _mul(o) { return fails(o) }
  function _div(o) { return half(o) }
  function _modulo() { return "never" }
}
local ops = Ops()
print((ops - 1) + " " + (ops / 10) + "\n")
try { ops * 3 } catch (e) { print(e + "\n") }
try { ops % 3 } catch (e) { print(e + "\n") }
class Where {
  function _add(o) {
    local si = getstackinfos(1), caller = getstackinfos(2)
    return si.func + " " + si.locals.o + " from " + caller.func
  }
}
function callsAdd() { return Where() + 7 }
print(callsAdd() + "\n")
class Sleepy { function _add(o) { suspend("asleep"); return o } }
local sleeper = newthread(function() { local r = Sleepy() + 1; return r })
try { print(sleeper.call() + "\n") } catch (e) { print(e + "\n") }
print(sleeper.getstatus() + "\n")
class Maker {
  function _add(o) {
    local scratch = {}, made = { v = o }
    return made
  }
}
local made = Maker() + 4, madeRef = made.weakref()
print(made.v + "\n")
made = null
print((madeRef.ref() == null) + "\n")
local total = 0
for (local i = 0; i < 5; i++) total += (Ops() / i) == i / 2 ? 1 : 0
print(total + "\n")
