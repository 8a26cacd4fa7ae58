// Generators: yield/resume, foreach, errors, traps and varargs across yields.
function gen(n) { for (local i = 0; i < n; i++) yield i * 10; return "done" }
local g = gen(3)
print(typeof g + " " + g.getstatus())
print(resume g); print(resume g); print(resume g); print(resume g)
print(g.getstatus())
try { resume g } catch (e) { print(e) }
foreach (i, v in gen(4)) print(i + ":" + v)
foreach (v in gen(0)) print("never")
// A bare yield gives null.
function bare() { yield; yield }
local bg = bare()
print(resume bg)
// Open try blocks survive a yield.
function guarded() { try { yield 1; throw "x" } catch (e) { yield "caught " + e } yield 3 }
foreach (v in guarded()) print(v)
// An error inside a generator kills it and reaches the resumer.
function failing() { yield 1; throw "boom" }
local f = failing()
resume f
try { resume f } catch (e) { print("error " + e + ", " + f.getstatus()) }
// A generator that resumes itself is running.
function selfish() { yield resume ::sg }
::sg <- selfish()
try { resume sg } catch (e) { print(e) }
function iterself() { foreach (x in ::ig) yield x; yield 0 }
::ig <- iterself()
try { resume ig } catch (e) { print(e) }
try { resume 5 } catch (e) { print(e) }
// Variable arguments and locals are kept across yields.
function va(...) { local keep = vargc * 100; yield vargc; yield vargv[1] + keep }
local h = va(5, 6, 7)
print(resume h); print(resume h)
// Generators nested in calls and in each other.
function inner() { local g = gen(2); return [resume g, resume g] }
local pair = inner()
print(pair[0] + " " + pair[1])
function outer() { foreach (v in gen(3)) yield v + 1 }
local total = 0
foreach (v in outer()) total += v
print(total)
// Calling a generator function through call() also makes a generator.
local viaCall = gen.call(this, 2)
print(typeof viaCall + " " + resume viaCall)
// Default parameters work for generator functions.
function counted(n = 2) { for (local i = 0; i < n; i++) yield i }
local n = 0
foreach (v in counted()) n++
print(n)
