// The system actor of the fault tests: the test picks a case through global
// integer 0; cases from 10 on are the stage's, handed over in system
// parameter 0. Each case makes one call that must be refused.
function init() {
    systemSetParameterCount(1);
    systemSetParameterValue(0, globalGetIntegerParameterValue(0));
    playerSetParameterCount(1);
}

function work() {
    switch (systemGetParameterValue(0)) {
    case 1: ctrlGetEvent(2, 0); break;
    case 2: ctrlGetEvent(-1, 0); break;
    case 3: ctrlGetEvent(1, 0); break;
    case 4: playerGetParameterValue(0, 5); break;
    case 5: playerGetParameterValue(1, 0); break;
    case 6: systemSetParameterDefine(3, 0, 1, 0); break;
    case 7: playerSetParameterDefine(-1, 0, 0, 0, 0); break;
    case 8: globalGetIntegerParameterValue(9); break;
    case 9: globalSetStringParameterValue(4, "x"); break;
    }
    while (true) {
        print("system survived");
        suspend(0);
    }
}
