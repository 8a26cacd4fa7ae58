// Calls of the natives every battle machine has.
function rolls(a, b, n) {
    local out = [];
    for (local i = 0; i < n; i++)
        out.append(commonGetRandomRange(a, b));
    return out;
}

function values(n) {
    local out = [];
    for (local i = 0; i < n; i++)
        out.append(commonGetRandomValue());
    return out;
}

function store(index, value) {
    systemSetParameterValue(index, value);
    return systemGetParameterValue(index);
}

function read(index) { return systemGetParameterValue(index); }
function reload() { commonReload(0); }
function reloadWithoutArgument() { commonReload(); }
function playSe(index) { systemPlaySe(index); }
