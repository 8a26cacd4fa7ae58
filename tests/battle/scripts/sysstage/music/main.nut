// The system actor of the music tests: fades the stage's music out, then
// asks again once the stage stopped it.
function init() {}

function work() {
    local frame = 0;
    while (true) {
        if (frame == 1)
            bgmFadeout(-5);
        if (frame == 3) {
            bgmFadeout(10);
            bgmStop();
        }
        frame++;
        suspend(0);
    }
}
