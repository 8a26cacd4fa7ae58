// A player whose motion table holds a null event: the definition fails.
function init() {
    local type = bulletDefineType({ geometryName = "bullet", count = 1 });
    bulletDefineMotion({ type = type, events = [{ frame = 0, move = "1" }, null] });
}

function work() {
    while (true)
        suspend(0);
}
