// Generators: yield/resume, foreach, errors, traps and varargs across yields.
function gen(n) { for (local i = 0; i < n; i++) yield i * 10; return "done" }
local g = gen(3)
print(typeof g + " " + g.getstatus() + "\n")
print(resume g + "\n"); print(resume g + "\n"); print(resume g + "\n"); print(resume g + "\n")
print(g.getstatus() + "\n")
try { resume g } catch (e) { print(e + "\n") }
foreach (i, v in gen(4)) print(i + ":" + v + "\n")
foreach (v in gen(0)) print("never\n")
// A bare yield gives null.
function bare() { yield; yield }
local bg = bare()
print(resume bg + "\n")
// Open try blocks survive a yield.
function guarded() { try { yield 1; throw "x" } catch (e) { yield "caught " + e } yield 3 }
foreach (v in guarded()) print(v + "\n")
// An error inside a generator kills it and reaches the resumer.
function failing() { yield 1; throw "boom" }
local f = failing()
resume f
try { resume f } catch (e) { print("error " + e + ", " + f.getstatus() + "\n") }
// A generator that resumes itself is running.
function selfish() { yield resume ::sg }
::sg <- selfish()
try { resume sg } catch (e) { print(e + "\n") }
function iterself() { foreach (x in ::ig) yield x; yield 0 }
::ig <- iterself()
try { resume ig } catch (e) { print(e + "\n") }
try { resume 5 } catch (e) { print(e + "\n") }
// Variable arguments and locals are kept across yields.
function va(...) { local keep = vargc * 100; yield vargc; yield vargv[1] + keep }
local h = va(5, 6, 7)
print(resume h + "\n"); print(resume h + "\n")
// Generators nested in calls and in each other.
function inner() { local g = gen(2); return [resume g, resume g] }
local pair = inner()
print(pair[0] + " " + pair[1] + "\n")
function outer() { foreach (v in gen(3)) yield v + 1 }
local total = 0
foreach (v in outer()) total += v
print(total + "\n")
// Calling a generator function through call() also makes a generator.
local viaCall = gen.call(this, 2)
print(typeof viaCall + " " + resume viaCall + "\n")
// Default parameters work for generator functions.
function counted(n = 2) { for (local i = 0; i < n; i++) yield i }
local n = 0
foreach (v in counted()) n++
print(n + "\n")
