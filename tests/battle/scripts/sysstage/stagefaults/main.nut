// The stage of the fault tests: the case the system script handed over in
// system parameter 0.
function init() {
    switch (systemGetParameterValue(0)) {
    case 10: stageSetPlayerStartPos(2, 0, 0, 0); break;
    case 11: stageSetPlayerStartRot(-1, 0); break;
    case 12: stageSetCollMove(5, Vec3(1, 1, 1)); break;
    case 13: stageSetCollBullet(Vec3(0, 0, 0), { x = 1, y = 2, z = 3 }); break;
    case 14: playerGetName(1); break;
    case 15: playerGetName(2); break;
    case 16: stageSetPlayerStartPos(0, 0, 0); break;
    }
    print("stage survived");
}

function work() { while (true) suspend(0); }
