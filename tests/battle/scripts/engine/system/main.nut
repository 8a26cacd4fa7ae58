// The system actor of the engine tests: reports its start, draws from the
// battle's generator each frame and, when a test asks for it through the
// system parameter table, fails on purpose.
print("system body");

function init() {
    print("system init");
    systemSetParameterCount(1);
    playerSetParameterCount(1);
    playerSetParameterDefine(0, 10, 0, 100, 0);
}

function work() {
    local frame = 0;
    while (true) {
        print("system work " + frame);
        commonGetRandomRange(0, 1000);
        if (systemGetParameterValue(0) > 0 && frame == systemGetParameterValue(0))
            commonReload();
        frame++;
        suspend(0);
    }
}
