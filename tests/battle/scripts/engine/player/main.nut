// A fighter driven by its controller: input 0 walks forward, input 1 turns
// by 90 degrees, input 2 walks sideways; every frame it also draws from the
// battle's generator, into its first parameter while input 3 is held.
print("player body " + playerGetId());

function init() {
    print("player init " + playerGetId());
    local body = playerLoadGeometry("body");
    playerSetCurrentAnimation(playerGetAnimation(body, "STAND"));
}

function work() {
    while (true) {
        print("player work " + playerGetId());
        if (ctrlGetStatus(0))
            playerMoveForward(0.25);
        else
            playerMoveForwardStop();
        if (ctrlGetStatus(2))
            playerMoveSide(0.125);
        else
            playerMoveSideStop();
        if (ctrlGetEvent(1))
            playerSetRot(playerGetRot() + 90);
        local roll = commonGetRandomRange(-50, 150);
        if (ctrlGetStatus(3))
            playerSetParameterValue(0, roll);
        suspend(0);
    }
}
