#pragma once

// The run's globals: set by the start-up (appInit), cleared by the shut-down
// (appTerm), read by the folders that load from the resource pack. A header
// of their own, so that reading them does not pull in the start-up.

struct Config;

// The configuration of the run.
extern Config* gConfig;
// The one resource pack of the game.
extern int packNumber;
