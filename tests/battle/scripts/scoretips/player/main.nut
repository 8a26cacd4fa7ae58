// A fighter of the scoretip and action tests: walks forward while input 0 is
// held, reports each frame whether it owns the quiescence, and runs the
// order the test put into the global "command" (0 for none).
command <- 0;
attack <- 0;
foreign <- 0;

function init() {
    local body = playerLoadGeometry("body");
    playerSetCurrentAnimation(playerGetAnimation(body, "STAND"));
}

orders <- {
    [1] = function() { playerShowEffect(3, {}); },
    [2] = function() {
        playerShowEffect(1, {system = true, life = 30, pos = Vec3(1, 2, 0.5), rot = " 0 2 0 450", scale = Vec3(2, 3, 4)});
    },
    [3] = function() { playerShowEffect(0, {rot = "0 1 0 -90"}); },
    [4] = function() { playerShowEffect(0, {rots = ["1 0 0 90", "0 1 0 90"]}); },
    [5] = function() { playerShowEffect(0, {rot = "0 0 0 90"}); },
    [10] = function() {
        attack = playerDefineAttack({notifyPlayers = [0, -3], eraseScoretips = [2, 1]});
        print("pending " + playerGetAttackDefine());
        playerSetAttackDefine(attack);
        print("set " + (playerGetAttackDefine() == attack));
        playerClearAttackDefine();
        print("cleared " + playerGetAttackDefine());
        playerSetAttackDefine(attack);
    },
    [11] = function() { playerDefineAttack({notifyPlayers = [0, -1], eraseScoretips = 5}); },
    [12] = function() { playerSetAttackDefine(foreign); },
    [13] = function() { playerSetAttackDefine(1); },
    [20] = function() { systemRequestQuiescenceMode(30); systemRequestQuiescenceMode(10); },
    [21] = function() { systemRequestQuiescenceMode(0); },
    [22] = function() { systemRequestQuiescenceMode(1); }
};

function work() {
    while (true) {
        if (command in orders) {
            local order = orders[command];
            command = 0;
            order();
        }
        print("owner " + playerGetId() + " " + systemIsQuiesceneceOwner());
        if (ctrlGetStatus(0))
            playerMoveForward(0.25);
        else
            playerMoveForwardStop();
        suspend(0);
    }
}
