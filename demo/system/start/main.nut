// The first screen: waits, frame after frame, for the player to leave.
function work() {
    while (true)
        suspend();
}
