// The fighter of the player natives test. It runs the snippets the test
// compiled into "snippets", one after another, each starting on a frame of
// its own: the script sets "next" to the snippet's index and waits for the
// next frame, before which the test looks at what the snippet before left and
// prepares the fighter. "next" ends at the count of snippets.
snippets <- [];
next <- -1;

// A value as the lines show it, a vector as (x, y, z).
function text(value) {
    if (typeof value == "instance" && (value instanceof Vec3))
        return "(" + value.x + ", " + value.y + ", " + value.z + ")";
    return "" + value;
}

// Prints the values on one line that the test reads as the snippet's.
function show(...) {
    local line = "=";
    for (local i = 0; i < vargc; ++i)
        line += " " + text(vargv[i]);
    print(line);
}

// Shows how far the fighter moved in each of the next `frames` frames.
function showMoves(frames) {
    local moves = [];
    for (local i = 0; i < frames; ++i) {
        local from = playerGetPos();
        suspend(0);
        local to = playerGetPos();
        moves.append(Vec3(to.x - from.x, to.y - from.y, to.z - from.z));
    }
    local line = "=";
    foreach (move in moves)
        line += " " + text(move);
    print(line);
}

function work() {
    foreach (i, snippet in snippets) {
        next = i;
        suspend(0);
        snippet();
    }
    next = snippets.len();
    while (true)
        suspend(0);
}
