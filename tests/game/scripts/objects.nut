// Values for the ScriptObject readers.
values <- {
    i = 7,
    f = 2.75,
    neg = -2.5,
    s = "x",
    n = null,
    p = testPointer(),
    v = Vec3(1, 2, 3),
    list = [1, 2]
}

function dropValues() { ::values = null; }
function readSlot(name) { return ::values[name]; }
