// Threads: call, suspend, wakeup, status, errors and the suspend rules.
local t = newthread(function(a) {
  print("started with " + a)
  local x = suspend(a + 1)
  print("woken with " + x)
  local y = suspend()
  print("woken again with " + y)
  return "finished"
})
print(typeof t + " " + t.getstatus())
print(t.call(1))
print(t.getstatus())
// suspend() without a value hands out its `this`.
print(t.wakeup("w") == getroottable())
print(t.wakeup())
print(t.getstatus())
try { t.wakeup() } catch (e) { print(e) }
// A thread can be called again once idle.
print(t.call(10))
print(typeof t.wakeup(1))
print(t.wakeup(2))
// Errors inside a thread surface in the caller.
local failing = newthread(function() { throw "thread error" })
try { failing.call() } catch (e) { print("caught " + e + ", " + failing.getstatus()) }
local later = newthread(function() { suspend(1); throw "later error" })
later.call()
try { later.wakeup() } catch (e) { print("caught " + e + ", " + later.getstatus()) }
// A running thread cannot be woken up.
::self <- null
::self = newthread(function() { return ::self.wakeup() })
try { self.call() } catch (e) { print(e) }
// Suspension needs script code at the first level of the call.
local deep = newthread(function() {
  local arr = [2, 1]
  arr.sort(function(a, b) { suspend(); return 0 })
})
try { deep.call() } catch (e) { print(e) }
local twice = newthread(function() {
  local inner = newthread(function() { suspend("inner") })
  print(inner.call())
  suspend("outer")
  return "both"
})
print(twice.call())
print(twice.wakeup())
// Script functions called from the thread body may suspend it.
function helper(v) { return suspend(v) * 2 }
local nested = newthread(function() { return helper(4) + 1 })
print(nested.call())
print(nested.wakeup(10))
// newthread needs a script function.
try { newthread(print) } catch (e) { print(e) }
// A thread shares the root table.
::sharedValue <- 5
local reader = newthread(function() { return ::sharedValue + sharedValue })
print(reader.call())
