// Returning releases what the frame's registers hold: an object that only
// one register of the returning frame holds dies before the caller goes on,
// whatever the frame's size and whichever register holds it, and an object
// the caller still holds lives on.
local refs = []
function report(name) : (refs) {
  local alive = 0
  // Arrays hand out the object a weak reference points to, or null.
  foreach (o in refs) if (o != null) alive++
  print(name + ": " + alive + " of " + refs.len() + " alive\n")
  refs.clear()
}
// A function with n parameters and nothing else in its frame, given a new
// table as its k-th argument: frames of every size modulo four, the table
// in every register and the only reference among them.
::frameRefs <- refs
function made() : (refs) {
  local t = {}
  refs.append(t.weakref())
  return t
}
::made <- made
for (local n = 1; n <= 9; n++) {
  for (local k = 0; k < n; k++) {
    local params = "p0", args = k == 0 ? "::made()" : "0"
    for (local i = 1; i < n; i++) {
      params += ", p" + i
      args += ", " + (i == k ? "::made()" : i)
    }
    compilestring("local f = function(" + params + ") {}\nf(" + args + ")\n")()
  }
}
report("arguments")
// The same from a method call, whose frame starts with its own `this`.
local keeper = { function hold(n) { local a = [], b = n, c = {}, d = b + 1; ::frameRefs.append(c.weakref()); return d } }
local sum = 0
for (local i = 0; i < 6; i++) sum += keeper.hold(i)
print("sum " + sum + "\n")
report("method")
// A table that a local of the caller holds survives the callee's return.
local survivor = {}
local w = survivor.weakref()
function touch(x) { return x }
touch(1)
print("caller's table " + (w.ref() == survivor) + "\n")
// Deep recursion: the innermost frame ends at every slot up to where the
// stack grows, and each return clears it.
function depth(n) { if (n == 0) return 0; return 1 + depth(n - 1) }
print("depth " + depth(3000) + "\n")
// Fresh threads, whose stacks start small: the innermost frame ends at
// every slot up to the end of the stack, before and after it grows.
local total = 0
for (local n = 0; n < 24; n++) total += newthread(depth).call(n)
print("threads " + total + "\n")
