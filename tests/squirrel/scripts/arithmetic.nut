// Integer arithmetic wraps at 32 bits; division truncates; % follows the dividend.
print(2147483647 + 1)
print(-2147483647 - 2)
print(65536 * 65536)
print(65537 * 65537)
print(-(-2147483647 - 1))
print(7 / 2)
print(-7 / 2)
print(7 % 3)
print(-7 % 3)
print(7 % -3)
print(-7 % -3)
print((-2147483647 - 1) / -1)
print((-2147483647 - 1) % -1)
foreach (op in ["1 / 0", "1 % 0"]) {
  try { compilestring("return " + op)() } catch (e) { print(op + " -> " + e) }
}
// Floats are 32-bit; mixed operands give floats.
print(1 + 0.5)
print(3 / 2.0)
print(10 % 3.5)
print(-10 % 3.0)
print(0.1 + 0.2)
print(1.0 / 3)
print(16777216.0 + 1)
print(1.0 / 0.0)
print(-1.0 / 0.0)
print(1.0e10 == 1)
print(2.5 * 2)
print(typeof (2.5 * 2))
print(typeof (5 / 2))
// Bitwise operators take integers only; shift counts use their low 5 bits.
print(0xF0 | 0x0F)
print(0xF0 & 0x3C)
print(0xF0 ^ 0xFF)
print(~0)
print(1 << 31)
print(1 << 33)
print(-16 >> 2)
print(-16 >>> 28)
try { print(1.0 | 2) } catch (e) { print(e) }
try { print(~1.5) } catch (e) { print(e) }
try { print(-"a") } catch (e) { print(e) }
try { print({} * 2) } catch (e) { print(e) }
try { print(null + 1) } catch (e) { print(e) }
// Literals
print(0x7FFFFFFF)
print(0xFFFFFFFF)
print(017)
print('A')
print('\n')
print(4294967296)
print(1.e2)
print(2.5e-1)
// Increment operators
local i = 5
print(i++)
print(i)
print(++i)
print(i--)
print(--i)
local f = 1.5
f++
print(f)
i += 10
print(i)
i -= 3.5
print(i)
i *= 2
print(i)
i /= 3
print(i)
local m = 17
m %= 5
print(m)
