// An actor script without "work".
started <- false;

function init() {
    ::started = true;
}
