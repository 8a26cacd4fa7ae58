// Vec3 through its metamethods and methods, called from script code.
class Other {}

function vec(x, y, z) { return Vec3(x, y, z); }
function construct0() { return Vec3(); }
function construct1(a) { return Vec3(a); }
function construct2(a, b) { return Vec3(a, b); }
function other() { return Other(); }

function add(a, b) { return a + b; }
function sub(a, b) { return a - b; }
function mul(a, n) { return a * n; }
function div(a, n) { return a / n; }
function neg(a) { return -a; }

function method0(v, name) { return v[name](); }
function method1(v, name, a) { return v[name](a); }
function set2(v, a, b) { v.set(a, b); return v; }
function member(v, name) { return v[name]; }
function setMember(v, name, value) { v[name] = value; return v; }

// The copy keeps its values when the original changes.
function copyThenChange() {
    local v = Vec3(1, 2, 3);
    local c = Vec3(v);
    v.x = 9;
    return c;
}

// A method of the class called with something else as `this`.
function unboundLength() {
    local f = Vec3.length;
    return f();
}

// New vectors are made while "work"-style code runs after a wake-up.
function afterWakeUp() {
    suspend(1);
    return (Vec3(1, 2, 3) * 2 + Vec3(1, 1, 1)).rotateZ(0);
}

// A thread the script makes itself has no machine behind it.
function inOwnThread() {
    local t = newthread(function() { return Vec3(1, 2, 3) * 2; });
    return t.call();
}
