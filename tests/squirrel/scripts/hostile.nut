// Hostile sources give compile errors, never a crash.
local deep = ""
for (local i = 0; i < 5000; i++) deep += "("
deep += "1"
for (local i = 0; i < 5000; i++) deep += ")"
try { compilestring("return " + deep) } catch (e) { print(e + "\n") }
local blocks = ""
for (local i = 0; i < 5000; i++) blocks += "{"
try { compilestring(blocks) } catch (e) { print(e + "\n") }
local funcs = ""
for (local i = 0; i < 2000; i++) funcs += "function(){ return "
try { compilestring("return " + funcs) } catch (e) { print(e + "\n") }
local many = "local a0 = 0\n"
for (local i = 1; i < 300; i++) many += "local a" + i + " = " + i + "\n"
try { compilestring(many) } catch (e) { print(e + "\n") }
local longstr = "x"
for (local i = 0; i < 17; i++) longstr += longstr
print(compilestring("return \"" + longstr + "\"")().len() + "\n")
try { compilestring("return 1 +") } catch (e) { print(e + "\n") }
local bigNumber = "return 1"
for (local i = 0; i < 300; i++) bigNumber += "0"
print(compilestring(bigNumber)() + "\n")
// Runaway recursion stops with an error instead of exhausting memory.
function forever(n) { return 1 + forever(n + 1) }
try { forever(0) } catch (e) { print(e + "\n") }
function viaNative() { return [2, 1].sort(function(a, b) { return viaNative() }) }
try { viaNative() } catch (e) { print(e + "\n") }
print("still alive\n")
// Freeing a very long chain of objects does not recurse.
local head = null
for (local i = 0; i < 300000; i++) head = { next = head, items = [head] }
head = null
print("chain freed\n")
