// Concatenation converts the other side with the to-string rules.
print("a" + 1 + "\n")
print(1 + "a\n")
print("f" + 1.5 + "\n")
print("f" + 1.0 + "\n")
print("b" + true + "\n")
print("n" + null + "\n")
print("x" + 1234567.0 + "\n")
print("" + 0.0001 + "\n")
print("" + 100000.0 + "\n")
print("" + -0.0 + "\n")
local s = "Hello"
s += 1
print(s + "\n")
// Escapes and verbatim strings
print("tab\there\n")
print("quote\" apostrophe\' backslash\\\n")
print("\x41\x42\x043\n")
print(@"C:\dir\file" + "\n")
print(@"say ""hi""" + "\n")
print(@"two
lines" + "\n")
// Indexing yields code units as integers; negative indices count from the end.
local h = "hello"
print(h[0] + "\n")
print(h[-1] + "\n")
print(h.len() + "\n")
try { print(h[5] + "\n") } catch (e) { print(e + "\n") }
try { print(h[-6] + "\n") } catch (e) { print(e + "\n") }
print((1 in h) + "\n")
print((5 in h) + "\n")
print((-5 in h) + "\n")
foreach (i, c in "ab") print(i + ":" + c + "\n")
// Methods
print(h.slice(1, 3) + "\n")
print(h.slice(-3) + "\n")
print(h.slice(2, -1) + "\n")
try { h.slice(3, 1) } catch (e) { print(e + "\n") }
try { h.slice(0, 9) } catch (e) { print(e + "\n") }
try { h.slice(-9) } catch (e) { print(e + "\n") }
print(h.find("l") + "\n")
print(h.find("l", 3) + "\n")
print(h.find("z") + "\n")
print(h.find("h", 7) + "\n")
// find at the last position, with needles longer than the rest, with empty
// needles, and with a U+0000, which ends the search in either string.
local nul = "ab\0cd"
local finds = [h.find("lo"), h.find("o", 4), h.find("hello!"), h.find(""), h.find("", 2),
  nul.find("b"), nul.find("c"), nul.find("c", 3), "abc".find("c\0x"), nul.find("", 1)]
local found = ""
foreach (f in finds) found += (f == null ? "-" : f) + " "
print(found + "\n")
print("MiXeD".tolower() + "MiXeD".toupper() + "\n")
print("42".tointeger() + 1 + "\n")
print(" -17xyz".tointeger() + "\n")
print("0x1F".tointeger() + "\n")
print("3.75".tointeger() + "\n")
print("3.75".tofloat() + "\n")
print("8".tofloat() + "\n")
try { "abc".tointeger() } catch (e) { print(e + "\n") }
print((65).tochar() + (97).tochar() + "\n")
print((3.9).tointeger() + "\n")
print((-3.9).tointeger() + "\n")
print(true.tointeger() + "\n")
print((7).tofloat() + "\n")
print((12).tostring() + "!\n")
print("x".tostring() + "\n")
// Comparison is code unit by code unit.
print(("abc" < "abd") + "\n")
print(("abc" < "ab") + "\n")
print(("Z" < "a") + "\n")
print(("same" == "same") + "\n")
print(("a" == 97) + "\n")
print(typeof "s" + "\n")
try { print(("a" < 1) + "\n") } catch (e) { print(e + "\n") }
try { print((null < "a") + "\n") } catch (e) { print(e + "\n") }
try { print(({} < 1) + "\n") } catch (e) { print(e + "\n") }
