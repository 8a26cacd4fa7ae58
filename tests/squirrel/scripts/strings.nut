// Concatenation converts the other side with the to-string rules.
print("a" + 1)
print(1 + "a")
print("f" + 1.5)
print("f" + 1.0)
print("b" + true)
print("n" + null)
print("x" + 1234567.0)
print("" + 0.0001)
print("" + 100000.0)
print("" + -0.0)
local s = "Hello"
s += 1
print(s)
// Escapes and verbatim strings
print("tab\there")
print("quote\" apostrophe\' backslash\\")
print("\x41\x42\x043")
print(@"C:\dir\file")
print(@"say ""hi""")
print(@"two
lines")
// Indexing yields code units as integers; negative indices count from the end.
local h = "hello"
print(h[0])
print(h[-1])
print(h.len())
try { print(h[5]) } catch (e) { print(e) }
try { print(h[-6]) } catch (e) { print(e) }
print(1 in h)
print(5 in h)
print(-5 in h)
foreach (i, c in "ab") print(i + ":" + c)
// Methods
print(h.slice(1, 3))
print(h.slice(-3))
print(h.slice(2, -1))
try { h.slice(3, 1) } catch (e) { print(e) }
try { h.slice(0, 9) } catch (e) { print(e) }
try { h.slice(-9) } catch (e) { print(e) }
print(h.find("l"))
print(h.find("l", 3))
print(h.find("z"))
print(h.find("h", 7))
print("MiXeD".tolower() + "MiXeD".toupper())
print("42".tointeger() + 1)
print(" -17xyz".tointeger())
print("0x1F".tointeger())
print("3.75".tointeger())
print("3.75".tofloat())
print("8".tofloat())
try { "abc".tointeger() } catch (e) { print(e) }
print((65).tochar() + (97).tochar())
print((3.9).tointeger())
print((-3.9).tointeger())
print(true.tointeger())
print((7).tofloat())
print((12).tostring() + "!")
print("x".tostring())
// Comparison is code unit by code unit.
print("abc" < "abd")
print("abc" < "ab")
print("Z" < "a")
print("same" == "same")
print("a" == 97)
print(typeof "s")
try { print("a" < 1) } catch (e) { print(e) }
try { print(null < "a") } catch (e) { print(e) }
try { print({} < 1) } catch (e) { print(e) }
