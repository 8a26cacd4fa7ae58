// What the guides of the tests share: the case in system parameter 0 picks
// what a guide reports or asks for. Every guide draws from its generator
// each step.
function report(what, value) {
    print("guide " + guideGetTarget() + " " + what + " " + value);
}

function vec(v) {
    return v.x + " " + v.y + " " + v.z;
}

function readBattle() {
    report("type", guideGetDrawType());
    report("targets", guideGetDrawTarget(0) + " " + guideGetDrawTarget(1));
    report("screen0", vec(guideGetScreenPos(0, Vec3(0, 0, 0))));
    report("screen1", vec(guideGetScreenPos(1, Vec3(0, 0, 0))));
    report("fps", systemGetCurrentFps());
    report("net", systemIsNetSync() + " " + systemGetNetSyncDelay());
    foreach (p in [0, 1]) {
        report("name" + p, playerGetName(p));
        report("value" + p, playerGetParameterValue(p, 0));
        report("rate" + p, playerGetParameterRate(p, 0) + " " + playerGetParameterRate(p, 1));
        report("damage" + p, vec(playerGetDamageTarget(p)));
        report("device" + p, ctrlIsDevice(p) + " " + ctrlGetEvent(p, 0));
    }
    local range = playerGetParameterRange(0);
    report("range", range.min + " " + range.max);
}

function width(image) {
    return spriteGetImageSize(image).width;
}

// The images of the same name in three directories, then a canvas, a font
// and a renderer.
function makeSprites() {
    report("images", width(spriteCreateSystemImage("mark")) + " " + width(spriteCreateStageImage("mark"))
        + " " + width(spriteCreatePlayerImage(1, "mark")));
    report("canvas", width(spriteCreateDynamicImage(32, 8)));
    report("others", (spriteCreateFont(16) != null) + " " + (spriteCreateRenderer(1, 64, 64) != null));
    bgmSetVolume(0.5);
    bgmFadeout(-5);
    bgmPlaySound(0, "missing");
    bgmPlaySound(-1, "missing");
}

function step() {
    commonGetRandomValue();
    switch (systemGetParameterValue(0)) {
    case 5: readBattle(); break;
    case 6: makeSprites(); break;
    case 7: if (guideGetTarget() == 2) guideGetScreenPos(5, Vec3(0, 0, 0)); break;
    case 8: if (guideGetTarget() == 2) guideGetScreenPos(1, Vec3(0, 0, 0)); break;
    case 9: if (guideGetTarget() == 2) guideGetDrawTarget(2); break;
    case 10: if (guideGetTarget() == 2) playerGetName(1); break;
    }
}

function work() {
    while (true) {
        step();
        suspend(0);
    }
}
