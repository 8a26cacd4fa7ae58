// The screen after "first": notes that it ran and leaves without a next one.
globalSetIntegerParameterValue(1, globalGetIntegerParameterValue(0) * 100 + 1);

function work() {
    engineRequestExit();
}
