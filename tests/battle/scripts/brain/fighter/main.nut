// A brain that fights at random: it walks forward while its roll says so,
// turns now and then, steps sideways and holds input 3 (which makes the
// fighter draw from the battle's generator) on its own rolls.
function work() {
    while (true) {
        print("brain work " + brainGetPlayerId());
        ctrlSetValue(0, commonGetRandomValue());
        ctrlSetValue(1, commonGetRandomRange(0, 9) == 0 ? 1.0 : 0.0);
        local other = playerGetPos(1 - brainGetPlayerId());
        local self = playerGetPos(brainGetPlayerId());
        ctrlSetValue(2, other.x > self.x ? 1.0 : 0.0);
        ctrlSetValue(3, commonGetRandomRange(0, 3) != 0 ? 1.0 : 0.0);
        suspend(0);
    }
}
