#pragma once

class Engine;
class System;

// The screen engine lives above the engine base in the game library, yet the
// base's natives make it when a script prepares the next screen. So the
// screen engine registers its maker here at start-up and the base calls
// only what is registered.

// Makes a screen engine of the System on a script directory (copied); the
// engine is the caller's.
using ScreenEngineMaker = Engine* (*)(System& system, const char16_t* directory);

// Null takes the maker back.
void registerScreenEngineMaker(ScreenEngineMaker maker);
// Null while none is registered.
ScreenEngineMaker screenEngineMaker();
