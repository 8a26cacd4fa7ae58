// Classes: members, statics, constructors, inheritance, attributes, locking.
class Animal {
  name = null
  legs = 4
  tags = []
  static kingdom = "animalia"
  constructor(n) { name = n }
  function speak() { return name + " makes a sound" }
  function describe() { return name + " has " + legs + " legs" }
}
class Bird extends Animal {
  legs = 2
  constructor(n) { Animal.constructor(n + " the bird") }
  function speak() { return name + " sings; " + Animal.speak() }
}
local a = Animal("cat"), b = Bird("tweety")
print(a.speak() + "\n")
print(b.speak() + "\n")
print(b.describe() + "\n")
print((b instanceof Animal) + "\n")
print((a instanceof Bird) + "\n")
print(typeof a + " " + typeof Animal + "\n")
print((Bird.parent == Animal) + "\n")
print(Animal.parent + "\n")
print(b.kingdom + " " + Bird.kingdom + "\n")
// Field defaults are shallow copies: a table or array default is shared.
a.tags.append("shared")
print(b.tags.len() + "\n")
// Statics and methods cannot be assigned through an instance.
try { a.kingdom = "x" } catch (e) { print(e + "\n") }
try { a.speak = null } catch (e) { print(e + "\n") }
try { a.unknown = 1 } catch (e) { print(e + "\n") }
try { print(a.unknown + "\n") } catch (e) { print(e + "\n") }
// Once instantiated a class and its bases are locked.
try { Animal.extra <- 1 } catch (e) { print(e + "\n") }
try { Bird.extra <- 1 } catch (e) { print(e + "\n") }
class Open { x = 1 }
Open.y <- 2
Open.x <- 10
Open.f <- function() { return x + y }
print(Open().f() + "\n")
// A plain value for a method key turns it into a field.
class Kinds { function m() { return 1 } }
Kinds.m <- 5
print(Kinds().m + "\n")
// Without a constructor the arguments are ignored.
class NoCtor { v = 3 }
print(NoCtor(1, 2, 3).v + "\n")
try { Animal() } catch (e) { print(e + "\n") }
// Class objects and iteration over members (metamethods are not members).
class Listed { a = 1; static b = 2; function c() {} function _tostring() { return "L" } }
local names = []
foreach (k, v in Listed) names.append(k + ":" + typeof v)
names.sort()
foreach (n in names) print(n + "\n")
print(("_tostring" in Listed) + " " + ("a" in Listed) + " " + ("a" in Listed()) + "\n")
print(Listed.rawin("b") + " " + Listed().rawin("zz") + "\n")
print(Listed.a + " " + Listed.b + "\n")
print((Listed().getclass() == Listed) + "\n")
local inst = Listed.instance()
print(inst.a + " " + inst + "\n")
// Attributes of the class and of members.
class Attr </ version = 2 /> {
  </ doc = "the value" /> value = 5
  </ doc = "a method", n = [1, 2] /> function m() { return value }
  </ shared = true /> static s = 1
}
print(Attr.getattributes(null).version + "\n")
print(Attr.getattributes("value").doc + "\n")
print(Attr.getattributes("m").n[1] + "\n")
print(Attr.getattributes("s").shared + "\n")
try { Attr.getattributes("nothing") } catch (e) { print(e + "\n") }
print(Attr.setattributes("value", { doc = "changed" }).doc + "\n")
print(Attr.getattributes("value").doc + "\n")
// Dotted class names, class expressions and computed member keys.
::space <- {}
class space.Inner { function who() { return "inner" } }
print(space.Inner().who() + "\n")
local Anon = class { ["computed" + 1] = 7 }
print(Anon().computed1 + "\n")
// Errors of class declarations.
try { class Bad extends 5 {} } catch (e) { print(e + "\n") }
try { print((1 instanceof Animal) + "\n") } catch (e) { print(e + "\n") }
try { print((a instanceof a) + "\n") } catch (e) { print(e + "\n") }
try { print(Animal.parent.x + "\n") } catch (e) { print(e + "\n") }
try { delete a.name } catch (e) { print(e + "\n") }
try { a.newslot <- 1 } catch (e) { print(e + "\n") }
// Clone copies field values without running the constructor.
local c = clone b
c.name = "copy"
print(b.name + " / " + c.name + "\n")
print((c instanceof Bird) + "\n")
