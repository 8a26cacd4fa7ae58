// Any value can be thrown; runtime errors throw their message.
try { throw { code = 7 } } catch (e) { print(e.code + "\n") }
try { throw null } catch (e) { print(e + "\n") }
try { local t = {}, y = t.x.y } catch (e) { print(e + "\n") }
// Errors cross script frames to the nearest try.
function inner() { throw "from inner" }
function middle() { inner(); print("not reached\n") }
try { middle() } catch (e) { print("caught: " + e + "\n") }
// Nested try blocks and rethrow
try {
  try { throw "first" } catch (e) { print("inner " + e + "\n"); throw e + " again" }
} catch (e) { print("outer " + e + "\n") }
// Locals stay usable after a caught error inside a loop.
local results = []
foreach (d in [1, 0, 2]) {
  try { results.append(10 / d) } catch (e) { results.append(e) }
}
print(results[0] + "," + results[1] + "," + results[2] + "\n")
// Errors inside natives that call back into script (sort comparator, call).
try { [3, 1, 2].sort(function(a, b) { return a.nothing }) } catch (e) { print(e + "\n") }
try { (function() { throw "via call" }).call(this) } catch (e) { print(e + "\n") }
// return from inside try leaves the trap stack clean.
function early() { try { return "returned" } catch (e) {} }
for (local n = 0; n < 3; n++) early()
print(early() + "\n")
try { throw "still works" } catch (e) { print(e + "\n") }
// Errors in arguments and in assignments
function two(a, b) { return a + b }
try { two(1, undefinedName) } catch (e) { print(e + "\n") }
try { assert(1 == 2) } catch (e) { print(e + "\n") }
assert(true)
// The error handler sees uncaught errors only; a caught error is not reported.
seterrorhandler(function(e) { ::print("handler: " + e + "\n") })
try { throw "quiet" } catch (e) { print("caught quietly\n") }
print(getstackinfos(1).func + " " + getstackinfos(1).line + "\n")
function withLocals(p) { local q = p * 2; return getstackinfos(1).locals.q }
print(withLocals(21) + "\n")
print(getstackinfos(99) + "\n")
// A null root table becomes an empty one instead of breaking global lookups.
local keepPrint = print
setroottable(null)
try { undefinedAfterReset } catch (e) { keepPrint(e + "\n") }
