// A customisation that writes nothing: every row stays at 0.
function work() {
    while (true)
        suspend();
}
