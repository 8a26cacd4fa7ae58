// An actor script: body, "init", then a "work" coroutine stepped once a frame.
steps <- ["body"];

function init() {
    steps.append("init");
    return "ready";
}

function work() {
    steps.append("work");
    local woken = suspend(1);
    steps.append(woken == null ? "woken" : "woken with a value");
    suspend(2);
    steps.append("last");
    return 3;
}
