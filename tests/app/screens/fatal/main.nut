// A native given an index outside its table inside "work" ends the program.
function work() {
    globalSetIntegerParameterCount(1);
    globalSetIntegerParameterValue(0, 42);
    suspend();
    globalGetIntegerParameterValue(1);
    globalSetIntegerParameterValue(0, 43);
}
