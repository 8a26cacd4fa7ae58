// Conditions use truthiness: null, false, 0 and 0.0 are false; "" and [] are true.
foreach (v in [null, false, 0, 0.0, -0.0, "", [], {}, 1, "0"]) {
  if (v) print("T") else print("F")
}
print(null || "default")
print(0 && "never")
print(1 && "second")
print(!0)
print(!"")
print(1 ? "yes" : "no")
// Loops
local i = 0
while (i < 3) { i++; if (i == 2) continue; print("while " + i) }
do { print("do " + i); i-- } while (i > 1)
for (local j = 0; j < 10; j++) {
  if (j == 1) continue
  if (j == 4) break
  print("for " + j)
}
local k = 0
for (;;) { if (++k > 2) break }
print("k " + k)
local s = ""
foreach (idx, v in ["a", "b", "c"]) s += idx + v
print(s)
foreach (c in "xy") print(c)
for (local a = 0, b = 10; a < b; a += 4, b -= 1) print(a + "," + b)
// Nested loops: break leaves the innermost only.
for (local x = 0; x < 3; x++) {
  foreach (y in [10, 20, 30]) {
    if (y == 20) break
    print(x + y)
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
print(sw(1) + "|" + sw(2) + "|" + sw("s") + "|" + sw(3) + "|" + sw(null))
for (local n = 0; n < 3; n++) {
  switch (n) {
    case 1: continue
    default: print("switch in loop " + n)
  }
}
// break and continue leave try blocks properly.
for (local n = 0; n < 4; n++) {
  try {
    if (n == 1) continue
    if (n == 3) break
    print("try " + n)
  } catch (e) {}
}
try { throw "after loop" } catch (e) { print(e) }
// const and enum are compile-time.
const LIMIT = 5
const NAME = "const name"
const RATIO = 0.5
enum Color { Red, Green = 10, Blue }
print(LIMIT + " " + NAME + " " + RATIO)
print(Color.Red + " " + Color.Green + " " + Color.Blue)
// The const table is filled while compiling: a compiled file never needs it.
compilestring("const LIMIT2 = 5")
print(getconsttable().LIMIT2)
::LIMIT <- "root"
print(LIMIT + " " + ::LIMIT)
// typeof, in, clone
print(typeof null + " " + typeof 1 + " " + typeof 1.0 + " " + typeof true + " " + typeof [] + " " + typeof {})
print(type(1) + " " + type("s"))
local arr = [1, [2]]
local copy = clone arr
copy[0] = 9
copy[1][0] = 8
print(arr[0] + " " + arr[1][0] + " " + copy[0])
try { clone 1 } catch (e) { print(e) }
print(0 in arr)
print(2 in arr)
print(1.5 in arr)
// Comparisons
print(1 < 2.5)
print(2 == 2.0)
print(null == false)
print(0 == false)
print(1 == "1")
print(null < 1)
print([] == [])
local same = []
print(same == same)
print(-2147483647 - 1 < 1)
print(0.0 == -0.0)
