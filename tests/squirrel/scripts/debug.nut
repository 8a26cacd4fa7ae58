// Debug support of the base library: getstackinfos, seterrorhandler,
// setdebughook, enabledebuginfo, compilestring, collectgarbage.
function describe(level) {
  local si = getstackinfos(level)
  if (si == null) return "none"
  local names = []
  foreach (k, v in si.locals) names.append(k + "=" + (typeof v == "table" ? "table" : v))
  names.sort()
  local text = si.func + " " + si.src + ":" + si.line + " ["
  foreach (i, n in names) text += (i ? " " : "") + n
  return text + "]"
}
function inner(a) {
  local b = a * 2
  local text = describe(2)
  return text
}
function outer() {
  local x = "ex"
  local text = inner(5)
  return text
}
print(outer() + "\n")
print(describe(1) + "\n")
print(getstackinfos(0).func + " " + getstackinfos(0).src + " " + getstackinfos(0).line + "\n")
print((getstackinfos(99) == null) + "\n")

// The handler runs before the frames unwind, so it sees the failing one.
local seen = []
seterrorhandler(function(e) : (seen) {
  local si = getstackinfos(2)
  seen.append(e + " in " + si.func + " line " + si.line + " n=" + si.locals.n)
})
function fails(n) {
  return n.nothing
}
try { fails.call(this, 3) } catch (e) { seen.append("caught " + e) }
try { fails.pcall(this, 4) } catch (e) { seen.append("caught " + e) }
foreach (s in seen) print(s + "\n")
seterrorhandler(null)

// Call and return events. The runner compiles without debug information,
// so there are no line events; the lines come from the line table.
local events = []
function traced(x) {
  local y = x + 1
  return y
}
setdebughook(function(type, src, line, func) : (events) {
  events.append(type.tochar() + " " + func + ":" + line)
})
traced(1)
setdebughook(null)
foreach (e in events) print(e + "\n")

// compilestring
local f = compilestring("return 6 * 7")
print(f() + "\n")
print(compilestring("return getstackinfos(1).src")() + "\n")
print(compilestring("return getstackinfos(1).src", "named")() + "\n")
try { compilestring("local = 1") } catch (e) { print("compile error: " + e + "\n") }
enabledebuginfo(null)
events = []
setdebughook(function(type, src, line, func) : (events) { events.append(type.tochar()) })
compilestring("local a = 1\nlocal b = 2\n")()
setdebughook(null)
local text = ""
foreach (e in events) text += e
print(text + " without debug info in the compiled string\n")
enabledebuginfo(true)
local lines = []
setdebughook(function(type, src, line, func) : (lines) { lines.append(type.tochar() + line) })
compilestring("local a = 1\nlocal b = 2\n")()
setdebughook(null)
text = ""
foreach (e in lines) text += e + " "
print(text + "with debug info\n")

// collectgarbage frees cycles and says how many it found.
local a = {}, b = {}
a.other <- b
b.other <- a
a = null
b = null
print("collected " + collectgarbage() + "\n")
print("collected " + collectgarbage() + "\n")
