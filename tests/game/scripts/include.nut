// sysRun as an include: names resolve against this script's directory, and
// the included script's natives see its own directory.
seen <- [];
seen.append(sysRun("lib/helper"));
seen.append(contextDirectory());
missing <- sysRun("lib/nothing");

function init() {
    seen.append(sysRun("lib/helper"));
}

function work() {
    seen.append(sysRun("lib/helper"));
    suspend(0);
    sysRun("lib/helper");
}
