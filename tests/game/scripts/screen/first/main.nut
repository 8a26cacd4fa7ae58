// Prepares the screen named by string parameter 0 and runs two more frames
// before it leaves; frames are counted in integer parameter 0.
function init() {
    globalSetIntegerParameterCount(2);
}

function work() {
    globalPrepareNextSimpleEngine({dir = globalGetStringParameterValue(0)});
    for (local frame = 0; frame < 3; frame += 1) {
        globalSetIntegerParameterValue(0, globalGetIntegerParameterValue(0) + 1);
        suspend();
    }
    engineRequestExit();
}
