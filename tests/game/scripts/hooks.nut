// Texts of the print hook and of the runtime error dump.
function talk() { print("100%s done, あ"); }

function fail(count) {
    local text = "abc";
    local ratio = 0.5;
    local flag = true;
    local nothing = null;
    local list = [1];
    local point = Vec3(1);
    return count + nothing.missing;
}

function outer() {
    local depth = 2;
    local result = fail(3);
    return result;
}

function throwTable() { throw { code = 1 }; }
