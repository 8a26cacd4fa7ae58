// The cycle collector frees what only reference cycles keep alive.
print(collectgarbage() + "\n")
function makeCycles(n) {
  for (local i = 0; i < n; i++) {
    local a = {}, b = { other = a }
    a.other <- b
    local arr = []
    arr.append(arr)
  }
}
makeCycles(10)
print(collectgarbage() + "\n")
print(collectgarbage() + "\n")
// Weak references to collected objects are cleared.
class Node { next = null; payload = null }
function ring() {
  local a = Node(), b = Node()
  a.next = b
  b.next = a
  a.payload = function() : (a) { return a }
  return a.weakref()
}
local w = ring()
print(typeof w.ref() + "\n")
print(collectgarbage() + "\n")
print((w.ref() == null) + "\n")
// Objects reachable from the root table, locals and host references stay.
local keep = {}
keep.self <- keep
::global <- []
::global.append(::global)
print(collectgarbage() + "\n")
print(("self" in keep) + " " + (::global[0] == ::global) + "\n")
// A suspended generator and a thread in a cycle.
function cycleGen() {
  local holder = {}
  holder.g <- (function() : (holder) { yield holder })()
  local t = newthread(function() { suspend() })
  t.call()
  holder.t <- t
  return holder.weakref()
}
local hw = cycleGen()
print(typeof hw.ref() + "\n")
print((collectgarbage() > 0) + "\n")
print((hw.ref() == null) + "\n")
