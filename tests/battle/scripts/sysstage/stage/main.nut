// The stage of the stage setting tests: start data, boxes and light in
// "init", then one step of fog and shadow settings per frame.
function init() {
    stageSetPlayerStartPos(1, 2.5, 0, -3);
    stageSetPlayerStartRot(0, 540);
    stageSetPlayerStartRot(1, -90);
    stageSetCollMove(Vec3(5, 5, 5), Vec3(-5, -5, -5));
    stageSetCollBullet(Vec3(-1, -2, -3), Vec3(1.5, 0.0005, 3));
    stageSetLightPos(1, 2, 3);
    stageSetLightColor(1, 1, 1);
    stageSetLightAmbient(0.5, 0.25, 0);
    print("names " + playerGetName(0) + " " + playerGetName(1));
}

steps <- [
    function() { stageSetFogColor(1, 0, 0.5); stageSetFogLinear(10, 50); },
    function() { stageSetFogDisable(); },
    function() { stageSetFogLinear(20, 60); },
    function() {
        stageSetShadow({ texName = "shadow", texLeft = 0.25, texTop = 0.5, texRight = 0.75, texBottom = 1,
                         colRed = 0.5, colGreen = 0, colBlue = 2, colAlpha = 0.25, offset = 0.125, scaleBase = 2,
                         scaleRate = 0.5, scaleCut = 0.5 });
    },
    function() { stageSetShadow({}); },
    function() { stageSetShadow({ texLeft = 0.5, colAlpha = 0 }); },
    function() { stageSetShadow({ colRed = "red", offset = 3, scaleBase = null }); },
    function() { stageSetShadow(5); },
];

function work() {
    foreach (step in steps) {
        step();
        suspend(0);
    }
    while (true) suspend(0);
}
