// The arena: a 16-unit square floor inside walls. The players start 8 units
// apart facing each other; they may not leave a box a little inside the
// walls, bullets one at the walls. A light from above and in front, a thin
// fog toward the sky's colour far out, and a soft round shadow under each
// player that shrinks as the player rises. The stage's tune plays from
// the start and loops.
function init() {
    bgmPlay("", "music", true);
    stageSetPlayerStartPos(0, 0, 0, -4);
    stageSetPlayerStartRot(0, 0);
    stageSetPlayerStartPos(1, 0, 0, 4);
    stageSetPlayerStartRot(1, 180);
    stageSetCollMove(Vec3(-7.4, 0, -7.4), Vec3(7.4, 6, 7.4));
    stageSetCollBullet(Vec3(-8, 0, -8), Vec3(8, 8, 8));
    stageSetLightPos(0.3, 1.0, -0.6);
    stageSetLightColor(0.75, 0.75, 0.7);
    stageSetLightAmbient(0.35, 0.35, 0.4);
    stageSetFogColor(0.55, 0.65, 0.85);
    stageSetFogLinear(30, 90);
    stageSetShadow({
        texName = "shadow",
        colRed = 0, colGreen = 0, colBlue = 0, colAlpha = 0.55,
        offset = 0.02,
        scaleBase = 1.1, scaleRate = 0.2, scaleCut = 0.5
    });
}

function work() {
    while (true)
        suspend();
}
