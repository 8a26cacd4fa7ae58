// The system actor of the camera and guide tests. System parameter 0 is the
// case the test runs (the camera and guide scripts read it every step);
// player parameter 0 is bounded 0..100, parameter 1 has min = max.
function init() {
    systemSetParameterCount(1);
    playerSetParameterCount(2);
    playerSetParameterDefine(0, 10, 0, 100, 0);
    playerSetParameterDefine(1, 7, 5, 5, 0);
}

function work() {
    while (true) {
        commonGetRandomRange(0, 1000);
        suspend(0);
    }
}
