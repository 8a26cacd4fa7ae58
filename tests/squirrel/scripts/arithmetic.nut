// Integer arithmetic wraps at 32 bits; division truncates; % follows the dividend.
print(2147483647 + 1 + "\n")
print(-2147483647 - 2 + "\n")
print(65536 * 65536 + "\n")
print(65537 * 65537 + "\n")
print(-(-2147483647 - 1) + "\n")
print(7 / 2 + "\n")
print(-7 / 2 + "\n")
print(7 % 3 + "\n")
print(-7 % 3 + "\n")
print(7 % -3 + "\n")
print(-7 % -3 + "\n")
print((-2147483647 - 1) / -1 + "\n")
print((-2147483647 - 1) % -1 + "\n")
foreach (op in ["1 / 0", "1 % 0"]) {
  try { compilestring("return " + op)() } catch (e) { print(op + " -> " + e + "\n") }
}
// Floats are 32-bit; mixed operands give floats.
print(1 + 0.5 + "\n")
print(3 / 2.0 + "\n")
print(10 % 3.5 + "\n")
print(-10 % 3.0 + "\n")
print(0.1 + 0.2 + "\n")
print(1.0 / 3 + "\n")
print(16777216.0 + 1 + "\n")
print(1.0 / 0.0 + "\n")
print(-1.0 / 0.0 + "\n")
print((1.0e10 == 1) + "\n")
print(2.5 * 2 + "\n")
print(typeof (2.5 * 2) + "\n")
print(typeof (5 / 2) + "\n")
// Bitwise operators take integers only; shift counts use their low 5 bits.
print((0xF0 | 0x0F) + "\n")
print((0xF0 & 0x3C) + "\n")
print((0xF0 ^ 0xFF) + "\n")
print(~0 + "\n")
print((1 << 31) + "\n")
print((1 << 33) + "\n")
print((-16 >> 2) + "\n")
print((-16 >>> 28) + "\n")
try { print((1.0 | 2) + "\n") } catch (e) { print(e + "\n") }
try { print(~1.5 + "\n") } catch (e) { print(e + "\n") }
try { print(-"a" + "\n") } catch (e) { print(e + "\n") }
try { print({} * 2 + "\n") } catch (e) { print(e + "\n") }
try { print(null + 1 + "\n") } catch (e) { print(e + "\n") }
// Literals
print(0x7FFFFFFF + "\n")
print(0xFFFFFFFF + "\n")
print(017 + "\n")
print('A' + "\n")
print('\n' + "\n")
print(4294967296 + "\n")
print(1.e2 + "\n")
print(2.5e-1 + "\n")
// Increment operators
local i = 5
print(i++ + "\n")
print(i + "\n")
print(++i + "\n")
print(i-- + "\n")
print(--i + "\n")
local f = 1.5
f++
print(f + "\n")
i += 10
print(i + "\n")
i -= 3.5
print(i + "\n")
i *= 2
print(i + "\n")
i /= 3
print(i + "\n")
local m = 17
m %= 5
print(m + "\n")
// Integers beside floats compute in float, in every operator and order.
local ints = [7, -3, 0, 2147483647], floats = [2.5, -0.5, 0.0, 12345.75]
foreach (i in ints) foreach (f in floats) {
  local line = i + " " + f + ":"
  foreach (pair in [[i, f], [f, i]]) {
    local a = pair[0], b = pair[1]
    line += " " + (a + b) + " " + (a - b) + " " + (a * b) + " " + (a / b)
    try { line += " " + (a % b) } catch (e) { line += " " + e }
    local c = a
    c += b
    c *= b
    line += " " + c
  }
  print(line + "\n")
}
// A constant right operand after a value of every kind: the loop takes the
// constant's load and the operation together, and falls back to the full
// rules for anything but two integers or two floats.
foreach (v in [7, -2147483647 - 1, 2.5, "s", null]) {
  ::operand <- v
  local line = "" + v + ":"
  foreach (op in ["+ 1", "- 1", "* 3", "/ 2", "% 4", "/ -1", "% -1", "/ 0", "% 0", "* 0.5", "- 0.25", "< 8",
                  ">= 2.5", "& 6", "| 5"]) {
    try { line += " " + compilestring("return ::operand " + op)() } catch (e) { line += " [" + e + "]" }
  }
  print(line + "\n")
}
local count = 0
for (local n = 0; n < 5; n++) count += n
for (local n = 10; n > 0; n--) count += n
print(count + "\n")
// Instructions that run together with the one after them: a jump may land on
// the second of such a pair, a constant loaded into a local stays there, an
// operand with a metamethod or a non-number falls back to the full rules.
function pick(c, x) { return x - (c ? 1 : 2) }
print(pick(true, 10) + " " + pick(false, 10) + "\n")
local k = 3
local z = count - k
print(z + " " + k + "\n")
class Meter {
  n = 0
  constructor(v) { n = v }
  function _sub(o) { return Meter(n - o * 10) }
  function _mul(o) { return Meter(n * o) }
}
local m = Meter(100) - 1
local h = Meter(3) * 0.5
print(m.n + " " + h.n + "\n")
local words = 0
foreach (w in ["apple", "pear", "fig"]) if (w < "g") words++
print(words + "\n")
local steps = ""
for (local f = 0.5; f < 3; f++) steps += f + ";"
for (local s = "a"; s.len() < 4; s += "a") steps += s + ";"
print(steps + "\n")
local t = { n = 1 }
for (local i = 0; i < 3; i++) t.n = t.n * 2 + i
print(t.n + "\n")
// A comparison with an integer constant that decides a branch, after a value
// of every kind: both ways of the branch, and the full rules for anything but
// an integer.
foreach (v in [1, 3, -2147483647 - 1, 2.5, 3.0, "s", null]) {
  local r = "none"
  try { if (v < 3) { r = "below" } else { r = "not below" } } catch (e) { r = "[" + e + "]" }
  print(v + " " + r + "\n")
}
