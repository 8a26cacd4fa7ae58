#pragma once

#include <cstdint>

class Engine;
class System;
struct Config;

// The game's main routine: brings the framework and the game up, runs the
// engines from a first one on the script directory "start", and shuts
// everything down whatever happened. 0 when the last engine ended without a
// next one and the parameter file was saved, 1 otherwise. A stop (a session
// signal) ends the run wherever it lands, in a frame or inside a load that
// it cuts short, with the signal's line and no error's.
int AppMain();

// AppMain with the maker of the first engine; the start-up and shut-down
// are the same. Registers the screen engine's maker first.
using AppFirstEngine = Engine* (*)(System& system);
int appMainWith(AppFirstEngine makeFirstEngine);

// Start-up in its fixed order, on the platform registered with
// kovMswSetPlatform (the program's SDL platform when none is); false when
// the configuration ended the start (bad lounge arguments, launcher
// cancelled). Other failures leave by LExceptGame.
bool appInit();
// Shut-down in order; every step runs even when one before it failed, and
// nothing leaves. The parameter file is saved first, before any kept box
// (of an error that ended the run, of the engine's warnings) is shown.
// False when it could not be saved.
bool appTerm();

// Mounts "res" and the resource set of the screen size: "resL" for a valid
// video setting at least 1024 pixels wide, else "resS", which (when it is
// there) doubles the resource scale. False when "res.dat" is missing.
bool appLoadResources(Config& config);
// Mounts "<name>.dat" and then "<name>0.dat", "<name>1.dat", ... up to the
// first that is missing; false when "<name>.dat" is missing.
bool _loadResource(const char16_t* name);
// Runs "sys/base" once in a temporary machine with setAppDir.
void runBaseScript();
// The report hook of the game: a level-0 report throws LExceptGame.
void gameReportHook(int32_t level);
