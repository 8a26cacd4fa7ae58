// The controllers of a screen on the headless program: player 0 always has
// one. Answers go into the integer parameters, which the program saves.
function work() {
    globalSetIntegerParameterCount(4);
    globalSetIntegerParameterValue(0, ctrlIsExist(-3) ? 1 : 0);
    globalSetIntegerParameterValue(1, ctrlIsExist(0) ? 1 : 0);
    globalSetIntegerParameterValue(2, ctrlIsExist(4) ? 1 : 0);
    globalSetIntegerParameterValue(3, ctrlGetStatus(0, 16) || ctrlGetEvent(0, -1) ? 1 : 0);
    suspend();
    engineRequestExit();
}
