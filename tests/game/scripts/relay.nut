// Calls a function of the root table from script code, so that natives see
// an ordinary script call.
function call0(name) { return ::getroottable()[name](); }
function call1(name, a) { return ::getroottable()[name](a); }
function call2(name, a, b) { return ::getroottable()[name](a, b); }
function call3(name, a, b, c) { return ::getroottable()[name](a, b, c); }
function call4(name, a, b, c, d) { return ::getroottable()[name](a, b, c, d); }
