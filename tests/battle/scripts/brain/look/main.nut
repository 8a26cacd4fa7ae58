// A brain that only looks: at its start it reports what it drives and the
// players it sees; tests call its natives between frames.
print("brain body " + brainGetPlayerId());

function init() {
    print("brain init " + brainGetPlayerId() + " level " + brainGetLevel());
    print("brain sees " + playerGetName(0) + " and " + playerGetName(1));
}

function rolls(n) {
    local out = [];
    for (local i = 0; i < n; i++)
        out.append(commonGetRandomRange(0, 1000000));
    return out;
}
