// Conditions use truthiness: null, false, 0 and 0.0 are false; "" and [] are true.
foreach (v in [null, false, 0, 0.0, -0.0, "", [], {}, 1, "0"]) {
  if (v) print("T\n") else print("F\n")
}
print((null || "default") + "\n")
print((0 && "never") + "\n")
print((1 && "second") + "\n")
print(!0 + "\n")
print(!"" + "\n")
print((1 ? "yes" : "no") + "\n")
// Loops
local i = 0
while (i < 3) { i++; if (i == 2) continue; print("while " + i + "\n") }
do { print("do " + i + "\n"); i-- } while (i > 1)
for (local j = 0; j < 10; j++) {
  if (j == 1) continue
  if (j == 4) break
  print("for " + j + "\n")
}
local k = 0
for (;;) { if (++k > 2) break }
print("k " + k + "\n")
local s = ""
foreach (idx, v in ["a", "b", "c"]) s += idx + v
print(s + "\n")
foreach (c in "xy") print(c + "\n")
for (local a = 0, b = 10; a < b; a += 4, b -= 1) print(a + "," + b + "\n")
// Nested loops: break leaves the innermost only.
for (local x = 0; x < 3; x++) {
  foreach (y in [10, 20, 30]) {
    if (y == 20) break
    print(x + y + "\n")
  }
}
// switch: cases compared with ==, fall-through until break, default last.
function sw(v) {
  local out = ""
  switch (v) {
    case 1:
      out += "one "
    case 2:
      out += "two "
      break
    case "s":
      out += "string "
      break
    case 3.0:
      out += "three "
      break
    default:
      out += "default "
  }
  return out
}
print(sw(1) + "|" + sw(2) + "|" + sw("s") + "|" + sw(3) + "|" + sw(null) + "\n")
for (local n = 0; n < 3; n++) {
  switch (n) {
    case 1: continue
    default: print("switch in loop " + n + "\n")
  }
}
// break and continue leave try blocks properly.
for (local n = 0; n < 4; n++) {
  try {
    if (n == 1) continue
    if (n == 3) break
    print("try " + n + "\n")
  } catch (e) {}
}
try { throw "after loop" } catch (e) { print(e + "\n") }
// const and enum are compile-time.
const LIMIT = 5
const NAME = "const name"
const RATIO = 0.5
enum Color { Red, Green = 10, Blue }
print(LIMIT + " " + NAME + " " + RATIO + "\n")
print(Color.Red + " " + Color.Green + " " + Color.Blue + "\n")
// The const table is filled while compiling: a compiled file never needs it.
compilestring("const LIMIT2 = 5")
print(getconsttable().LIMIT2 + "\n")
::LIMIT <- "root"
print(LIMIT + " " + ::LIMIT + "\n")
// typeof, in, clone
print(typeof null + " " + typeof 1 + " " + typeof 1.0 + " " + typeof true + " " + typeof [] + " " + typeof {} + "\n")
print(type(1) + " " + type("s") + "\n")
local arr = [1, [2]]
local copy = clone arr
copy[0] = 9
copy[1][0] = 8
print(arr[0] + " " + arr[1][0] + " " + copy[0] + "\n")
try { clone 1 } catch (e) { print(e + "\n") }
print((0 in arr) + "\n")
print((2 in arr) + "\n")
print((1.5 in arr) + "\n")
// Comparisons
print((1 < 2.5) + "\n")
print((2 == 2.0) + "\n")
print((null == false) + "\n")
print((0 == false) + "\n")
print((1 == "1") + "\n")
print((null < 1) + "\n")
print(([] == []) + "\n")
local same = []
print((same == same) + "\n")
print((-2147483647 - 1 < 1) + "\n")
print((0.0 == -0.0) + "\n")
