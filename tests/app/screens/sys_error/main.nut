// A script that gives up with sysError ends the program, after keeping a
// result in the parameters.
function work() {
    globalSetIntegerParameterCount(1);
    globalSetIntegerParameterValue(0, 42);
    sysError("broken");
}
