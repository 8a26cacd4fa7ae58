// Threads: call, suspend, wakeup, status, errors and the suspend rules.
local t = newthread(function(a) {
  print("started with " + a + "\n")
  local x = suspend(a + 1)
  print("woken with " + x + "\n")
  local y = suspend()
  print("woken again with " + y + "\n")
  return "finished"
})
print(typeof t + " " + t.getstatus() + "\n")
print(t.call(1) + "\n")
print(t.getstatus() + "\n")
// suspend() without a value hands out its `this`.
print((t.wakeup("w") == getroottable()) + "\n")
print(t.wakeup() + "\n")
print(t.getstatus() + "\n")
try { t.wakeup() } catch (e) { print(e + "\n") }
// A thread can be called again once idle.
print(t.call(10) + "\n")
print(typeof t.wakeup(1) + "\n")
print(t.wakeup(2) + "\n")
// Errors inside a thread surface in the caller.
local failing = newthread(function() { throw "thread error" })
try { failing.call() } catch (e) { print("caught " + e + ", " + failing.getstatus() + "\n") }
local later = newthread(function() { suspend(1); throw "later error" })
later.call()
try { later.wakeup() } catch (e) { print("caught " + e + ", " + later.getstatus() + "\n") }
// A running thread cannot be woken up.
::self <- null
::self = newthread(function() { return ::self.wakeup() })
try { self.call() } catch (e) { print(e + "\n") }
// Suspension needs script code at the first level of the call.
local deep = newthread(function() {
  local arr = [2, 1]
  arr.sort(function(a, b) { suspend(); return 0 })
})
try { deep.call() } catch (e) { print(e + "\n") }
local twice = newthread(function() {
  local inner = newthread(function() { suspend("inner") })
  print(inner.call() + "\n")
  suspend("outer")
  return "both"
})
print(twice.call() + "\n")
print(twice.wakeup() + "\n")
// Script functions called from the thread body may suspend it.
function helper(v) { return suspend(v) * 2 }
local nested = newthread(function() { return helper(4) + 1 })
print(nested.call() + "\n")
print(nested.wakeup(10) + "\n")
// newthread needs a script function.
try { newthread(print) } catch (e) { print(e + "\n") }
// A thread shares the root table.
::sharedValue <- 5
local reader = newthread(function() { return ::sharedValue + sharedValue })
print(reader.call() + "\n")
