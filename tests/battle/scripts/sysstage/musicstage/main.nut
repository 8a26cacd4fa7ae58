// The stage of the music tests: starts its music, stops it, then asks for
// files it does not have.
function init() { bgmPlay("intro", "loop", true); }

function work() {
    local frame = 0;
    while (true) {
        if (frame == 2)
            bgmStop();
        if (frame == 4)
            bgmPlay("missing", "", false);
        frame++;
        suspend(0);
    }
}
