// The system actor of the global and battle parameter tests: runs its
// cases in "init" (after the test filled the System's parameters) and
// prints what each left.
function integers() {
    local out = "integers";
    for (local i = 0; i < globalGetIntegerParameterCount(); i++)
        out += " " + globalGetIntegerParameterValue(i);
    print(out);
}

function strings(count) {
    local out = "strings";
    for (local i = 0; i < count; i++)
        out += " [" + globalGetStringParameterValue(i) + "]";
    print(out);
}

function init() {
    // Counts only grow; a negative count changes nothing.
    integers();
    globalSetIntegerParameterCount(5);
    integers();
    globalSetIntegerParameterCount(-3);
    integers();
    globalSetIntegerParameterCount(2);
    integers();
    globalSetIntegerParameterValue(4, -7);
    globalSetIntegerParameterValue(0, 1);
    globalSetIntegerParameterFlag(0, 6);
    integers();
    globalUnsetIntegerParameterFlag(0, 2);
    integers();

    globalSetStringParameterCount(-3);
    globalSetStringParameterCount(3);
    globalSetStringParameterCount(1);
    globalSetStringParameterValue(0, "");
    local long = "";
    for (local i = 0; i < 200; i++)
        long += (i % 10).tostring();
    globalSetStringParameterValue(1, long);
    strings(3);
    print("long " + globalGetStringParameterValue(1).len() + " " + (globalGetStringParameterValue(1) == long));
    globalSetStringParameterValue(1, "short");
    strings(3);

    print("net " + globalIsNetSync() + " " + globalGetNetSyncId() + " version " + globalGetGameVersion());

    // The battle's own tables: equal bounds switch clamping off, a define
    // clamps the value already there, and counts only grow.
    systemSetParameterCount(2);
    systemSetParameterCount(-3);
    systemSetParameterCount(1);
    systemSetParameterDefine(0, 10, 10, 0);
    systemSetParameterValue(0, 99);
    print("equal bounds " + systemGetParameterValue(0));
    systemSetParameterValue(1, 150);
    systemSetParameterDefine(1, 0, 100, 0);
    print("clamped " + systemGetParameterValue(1));
    systemSetParameterValue(1, 500);
    print("above " + systemGetParameterValue(1));
    systemSetParameterValue(1, -5);
    print("below " + systemGetParameterValue(1));
    playerSetParameterCount(3);
    playerSetParameterCount(1);
    playerSetParameterDefine(2, 70, 0, 50, 3);

    systemSetDrawTypeNormal(true);
    local picture = spriteCreateImage("pic");
    local size = spriteGetImageSize(picture);
    print("picture " + size.width + "x" + size.height);
    size = spriteGetImageSize(spriteCreateDynamicImage(4, 8));
    print("canvas " + size.width + "x" + size.height);
    size = spriteGetRendererSize(spriteCreateRenderer(2, 16, 8));
    print("renderer " + size.width + "x" + size.height);
}

function work() {
    print("players " + playerGetParameterValue(0, 2) + " " + playerGetParameterValue(1, 2));
    systemSetDrawTypeNormal(false);
    systemSetDrawTypeNormal(true);
    suspend(0);
}
