#pragma once

namespace dbtl {

// What the program entry runs around the game. The image plug-ins belong to
// the image library, which sits above this one, so the program hands in
// their loading and unloading (either may be null).
struct DProgram {
    int (*appMain)();
    void (*loadImagePlugins)();
    void (*unloadImagePlugins)();
};

// The body of the program's main function: builds the fast-math tables,
// loads the image plug-ins, makes and publishes the application object from
// the executable's path and the arguments (argv[1..], UTF-8, which reach the
// object as Shift-JIS; empty arguments cannot be told apart from none and
// are left out), hands the pack layer the program's directory and runs the
// game's main routine. Then it withdraws the application object, closes the
// debug log and unloads the plug-ins. Returns the game's exit code.
//
// The process locale is left as the C library starts it: the framework
// converts text explicitly, and a user's locale would change how the C
// library prints numbers. Failed allocations already throw std::bad_alloc.
int DProgramMain(int argc, char** argv, const DProgram& program);

} // namespace dbtl
