local a = [3, 1, 2]
a.append(4)
a.push(5)
print(a.len() + " " + a.top() + "\n")
print(a.pop() + " " + a.len() + "\n")
a.insert(0, 0)
a.insert(a.len(), 9)
print(a.remove(1) + "\n")
local s = ""
foreach (v in a) s += v + " "
print(s + "\n")
try { a.insert(99, 1) } catch (e) { print(e + "\n") }
try { a.remove(-1) } catch (e) { print(e + "\n") }
try { [].pop() } catch (e) { print(e + "\n") }
try { [].top() } catch (e) { print(e + "\n") }
try { print(a[10] + "\n") } catch (e) { print(e + "\n") }
try { a[10] = 1 } catch (e) { print(e + "\n") }
try { a.x <- 1 } catch (e) { print(e + "\n") }
print(a[1.9] + "\n")
a.resize(2)
print(a.len() + "\n")
a.resize(4, "fill")
print(a[3] + "\n")
try { a.resize(-1) } catch (e) { print(e + "\n") }
a.reverse()
print(a[0] + " " + a[3] + "\n")
a.extend([7, 8])
print(a.len() + "\n")
local b = array(3, "x")
print(b[0] + b[2] + " " + b.len() + "\n")
try { array(-2) } catch (e) { print(e + "\n") }
print(array(2)[1] + "\n")
// Sorting with the built-in order and with a comparator.
local nums = [5, 3.5, 9, -1, 0, 3]
nums.sort()
s = ""
foreach (v in nums) s += v + " "
print(s + "\n")
nums.sort(function(x, y) { return x > y ? -1 : (x < y ? 1 : 0) })
s = ""
foreach (v in nums) s += v + " "
print(s + "\n")
local words = ["pear", "apple", "fig"]
words.sort()
print(words[0] + " " + words[1] + " " + words[2] + "\n")
try { [1, "a"].sort() } catch (e) { print(e + "\n") }
try { [2, 1].sort(function(x, y) { throw "cmp failed" }) } catch (e) { print(e + "\n") }
try { [2, 1].sort(function(x, y) { throw 42 }) } catch (e) { print(e + "\n") }
local big = []
for (local i = 0; i < 2000; i++) big.append(2000 - i)
big.sort()
print(big[0] + " " + big[1999] + "\n")
// slice
local sl = [0, 1, 2, 3, 4].slice(1, -1)
print(sl.len() + " " + sl[0] + " " + sl[2] + "\n")
try { [1, 2].slice(2, 1) } catch (e) { print(e + "\n") }
try { [1, 2].slice(0, 3) } catch (e) { print(e + "\n") }
print([1, 2, 3].slice(-5, 1).len() + "\n")
// Elements keep references.
local inner = { v = 1 }
local holder = [inner, inner]
holder[0].v = 2
print(holder[1].v + "\n")
print([1, 2].tostring().slice(0, 8) + "\n")
holder.clear()
print(holder.len() + "\n")
// A comparator that returns no number counts as "equal".
local odd = [3, 1, 2]
odd.sort(function(a, b) { return "x" })
print(odd[0] + "" + odd[1] + odd[2] + "\n")
// Commas between items are optional.
local spaced = [1 2 "three" 4.5 { five = 5 }]
print(spaced.len() + " " + spaced[2] + " " + spaced[3] + " " + spaced[4].five + "\n")
