// Compiled with debug information, every statement that starts a new line
// reports a line event to the debug hook, besides the call and return events.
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
